#include "platform/widgetset/headless.h"

#include <algorithm>

#include "platform/rtl/sysutils.h"
#include "platform/vcl/dialogs.h"

namespace scribpak {

HeadlessWidgetset::HeadlessWidgetset(TScreenSize screen) : screen_(screen) {}

void HeadlessWidgetset::ClickOnPass(int pass, const AnsiString& control) {
    if (pass < 1)
        throw EInvalidOperation::Utf8("a click is scripted for pass 1 or later, not " +
                                      std::to_string(pass));
    clicks_.push_back({Application->PassCount() + pass, control});
}

void HeadlessWidgetset::CloseNextModal(TModalResult result) {
    if (result == mrNone)
        throw EInvalidOperation::Utf8("a modal form cannot be closed with mrNone");
    modalAnswers_.push_back({ModalAnswer::GiveResult, result, {}});
}

void HeadlessWidgetset::CloseNextModalByCloseBox() { modalAnswers_.push_back({ModalAnswer::CloseBox, mrNone, {}}); }

void HeadlessWidgetset::ClickInNextModal(const AnsiString& control) {
    modalAnswers_.push_back({ModalAnswer::Click, mrNone, control});
}

void HeadlessWidgetset::ChooseFile(const AnsiString& name) {
    if (name.IsEmpty())
        throw EInvalidOperation::Utf8("a file dialog cannot be answered with an empty name");
    fileAnswers_.emplace_back(name);
}

void HeadlessWidgetset::CancelFileDialog() { fileAnswers_.emplace_back(std::nullopt); }

std::vector<AnsiString> HeadlessWidgetset::Messages() const {
    std::vector<AnsiString> texts;
    for (const HeadlessEvent& e : events_)
        if (e.Kind == HeadlessEventKind::Message) texts.push_back(e.Text);
    return texts;
}

std::vector<ScreenForm> HeadlessWidgetset::Paints(const AnsiString& form) const {
    std::vector<ScreenForm> paints;
    for (const HeadlessEvent& e : events_)
        if (e.Kind == HeadlessEventKind::Paint && AnsiSameText(e.Form, form)) paints.push_back(*e.Snapshot);
    return paints;
}

std::vector<ScreenForm> HeadlessWidgetset::Screen() const {
    std::vector<ScreenForm> forms;
    for (const TForm* f : visible_) forms.push_back(Snapshot(*f));
    return forms;
}

TForm* HeadlessWidgetset::VisibleForm(const AnsiString& name) const {
    for (auto it = visible_.rbegin(); it != visible_.rend(); ++it)
        if (AnsiSameText(FormName(**it), name)) return *it;
    return nullptr;
}

void HeadlessWidgetset::ShowForm(TForm& form) {
    if (std::find(visible_.begin(), visible_.end(), &form) == visible_.end()) visible_.push_back(&form);
    Record(HeadlessEventKind::Show, FormName(form), form.Caption());
}

void HeadlessWidgetset::HideForm(TForm& form) {
    visible_.erase(std::remove(visible_.begin(), visible_.end(), &form), visible_.end());
    Record(HeadlessEventKind::Hide, FormName(form), form.Caption());
}

void HeadlessWidgetset::PaintForm(TForm& form) {
    ScreenForm shown = Snapshot(form);
    if (!events_.empty()) {
        HeadlessEvent& last = events_.back();
        if (last.Kind == HeadlessEventKind::Paint && last.Form == shown.Name && ShowsTheSame(*last.Snapshot, shown)) {
            last.Snapshot = std::move(shown);
            last.Pass = Application->PassCount();
            return;
        }
    }
    Record(HeadlessEventKind::Paint, FormName(form), form.Caption(), std::move(shown));
}

// Answers the form from the script until something has given it a result; the messages the
// answers post (and any paint waiting) are handled as a modal loop would.
void HeadlessWidgetset::RunModal(TForm& form) {
    Record(HeadlessEventKind::Modal, FormName(form), form.Caption());
    while (form.ModalResult() == mrNone) {
        if (modalAnswers_.empty()) {
            form.setModalResult(mrOk);
            break;
        }
        ModalAnswer answer = modalAnswers_.front();
        modalAnswers_.pop_front();
        switch (answer.Kind) {
            case ModalAnswer::GiveResult: form.setModalResult(answer.Result); break;
            case ModalAnswer::CloseBox:
                if (!form.HasCloseBox())
                    throw EInvalidOperation::Utf8("form " + FormName(form).ToUtf8() +
                                                  " has no close box");
                form.Close();
                break;
            case ModalAnswer::Click: PostClick(answer.Control, &form); break;
        }
        while (form.ModalResult() == mrNone && Application->HandleMessage()) {
        }
    }
}

void HeadlessWidgetset::MessageBox(const AnsiString& text) { Record(HeadlessEventKind::Message, {}, text); }

std::optional<AnsiString> HeadlessWidgetset::AskFileName(const TOpenDialog& dialog) {
    Record(HeadlessEventKind::FileDialog, {}, dialog.FileName());
    if (fileAnswers_.empty()) return std::nullopt;
    std::optional<AnsiString> answer = fileAnswers_.front();
    fileAnswers_.pop_front();
    return answer;
}

void HeadlessWidgetset::NameRefused(const TOpenDialog&, const AnsiString& reason) {
    Record(HeadlessEventKind::NameRefused, {}, reason);
}

void HeadlessWidgetset::PumpInput() {
    const int pass = Application->PassCount();
    std::vector<ScheduledClick> due;
    std::erase_if(clicks_, [&](const ScheduledClick& c) {
        if (c.Pass != pass) return false;
        due.push_back(c);
        return true;
    });
    for (const ScheduledClick& c : due) PostClick(c.Control, nullptr);
}

bool HeadlessWidgetset::PostClick(const AnsiString& control, const TForm* within) {
    const std::string_view path = control.bytes();
    std::size_t dot = path.find('.');
    AnsiString formName = dot == std::string::npos
                              ? AnsiString()
                              : AnsiString::FromAnsiBytes(std::string(path.substr(0, dot)));
    AnsiString controlName = dot == std::string::npos
                                 ? control
                                 : AnsiString::FromAnsiBytes(std::string(path.substr(dot + 1)));
    TControl* target = nullptr;
    for (auto it = visible_.rbegin(); it != visible_.rend() && !target; ++it) {
        if (within && *it != within) continue;
        if (!formName.IsEmpty() && !AnsiSameText(FormName(**it), formName)) continue;
        target = FindControl(**it, controlName);
    }
    if (!target || !target->Showing() || !target->Enabled()) {
        Record(HeadlessEventKind::ClickMissed, formName,
               control + (target ? AnsiString(" is hidden or disabled")
                                 : AnsiString(" is not on the screen")));
        return false;
    }
    Record(HeadlessEventKind::Click, FormName(*GetParentForm(target)), controlName);
    Application->PostMessage([c = Tracked<TControl>(target)] {
        if (c.IsAlive() && c->Showing() && c->Enabled()) c->Click();
    });
    return true;
}

void HeadlessWidgetset::Record(HeadlessEventKind kind, const AnsiString& form, const AnsiString& text,
                               std::optional<ScreenForm> snapshot) {
    if (events_.size() == 2 * kKeptEvents) events_.erase(events_.begin(), events_.begin() + kKeptEvents);
    events_.push_back({kind, form, text, std::move(snapshot), Application->PassCount()});
}

HeadlessWidgetset& UseHeadlessWidgetset(TScreenSize screen) {
    auto widgetset = std::make_unique<HeadlessWidgetset>(screen);
    HeadlessWidgetset& result = *widgetset;
    SetWidgetset(std::move(widgetset));
    return result;
}

}  // namespace scribpak
