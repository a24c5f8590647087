// What a form shows, as plain data: the caption, and each control with its place, caption and
// what it holds (a gauge's percentage). Back ends record and print these.
#pragma once

#include <vector>

#include "platform/vcl/forms.h"

namespace scribpak {

struct ScreenControl {
    AnsiString Name;
    AnsiString ClassName;
    AnsiString Caption;
    int Left, Top, Width, Height;  // within the parent
    int Depth;                     // 0 for the form's own controls, 1 for theirs, ...
    bool Visible;
    bool Enabled;
    int Percent;      // a gauge's PercentDone; -1 for other controls
    AnsiString Text;  // a gauge's text ("30%")
    int Progress;     // a gauge's RequestedProgress and MaxValue; 0 for other controls
    int MaxValue;
};

struct ScreenForm {
    AnsiString Name;  // the form's name, or its class name when it has none
    AnsiString Caption;
    int Left, Top, Width, Height;
    bool Modal;
    std::vector<ScreenControl> Controls;  // depth first, in each parent's order

    // The control of that name (case-insensitive); nullptr when there is none.
    const ScreenControl* Find(const AnsiString& name) const;
};

ScreenForm Snapshot(const TForm& form);
// Whether both show a person the same: everything but the gauges' raw counts (Progress and
// MaxValue), which are seen only through Percent and Text.
bool ShowsTheSame(const ScreenForm& a, const ScreenForm& b);
// The name a back end shows for a form.
AnsiString FormName(const TForm& form);
// The control of that name inside form (by parent, at any depth; case-insensitive); nullptr when there is none.
TControl* FindControl(const TWinControl& form, const AnsiString& name);

}  // namespace scribpak
