#include "platform/widgetset/screen.h"

#include <algorithm>
#include <tuple>

#include "platform/rtl/sysutils.h"
#include "platform/vcl/gauges.h"

namespace scribpak {

namespace {

void AddControls(const TWinControl& parent, int depth, std::vector<ScreenControl>& out) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        const TControl* c = parent.Controls(i);
        ScreenControl s{c->Name(), c->ClassName(), c->Caption(), c->Left(), c->Top(), c->Width(),
                        c->Height(), depth, c->Visible(), c->Enabled(), -1, {}, 0, 0};
        if (auto gauge = dynamic_cast<const TGauge*>(c)) {
            s.Percent = gauge->PercentDone();
            s.Text = gauge->Text();
            s.Progress = gauge->RequestedProgress();
            s.MaxValue = gauge->MaxValue();
        }
        out.push_back(std::move(s));
        if (auto container = dynamic_cast<const TWinControl*>(c)) AddControls(*container, depth + 1, out);
    }
}

}  // namespace

const ScreenControl* ScreenForm::Find(const AnsiString& name) const {
    for (const ScreenControl& c : Controls)
        if (AnsiSameText(c.Name, name)) return &c;
    return nullptr;
}

AnsiString FormName(const TForm& form) { return form.Name().IsEmpty() ? form.ClassName() : form.Name(); }

ScreenForm Snapshot(const TForm& form) {
    ScreenForm s{FormName(form), form.Caption(), form.Left(), form.Top(), form.Width(), form.Height(),
                 form.Modal(), {}};
    AddControls(form, 0, s.Controls);
    return s;
}

namespace {

auto Shown(const ScreenControl& c) {
    return std::tie(c.Name, c.ClassName, c.Caption, c.Left, c.Top, c.Width, c.Height, c.Depth, c.Visible,
                    c.Enabled, c.Percent, c.Text);
}

}  // namespace

bool ShowsTheSame(const ScreenForm& a, const ScreenForm& b) {
    return std::tie(a.Name, a.Caption, a.Left, a.Top, a.Width, a.Height, a.Modal) ==
               std::tie(b.Name, b.Caption, b.Left, b.Top, b.Width, b.Height, b.Modal) &&
           std::equal(a.Controls.begin(), a.Controls.end(), b.Controls.begin(), b.Controls.end(),
                      [](const ScreenControl& x, const ScreenControl& y) { return Shown(x) == Shown(y); });
}

TControl* FindControl(const TWinControl& form, const AnsiString& name) {
    for (int i = 0; i < form.ControlCount(); ++i) {
        TControl* c = form.Controls(i);
        if (AnsiSameText(c->Name(), name)) return c;
        if (auto container = dynamic_cast<const TWinControl*>(c))
            if (TControl* inner = FindControl(*container, name)) return inner;
    }
    return nullptr;
}

}  // namespace scribpak
