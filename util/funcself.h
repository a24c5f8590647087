// Unit funcself: Tfuncself, a small non-visual component with three conveniences: the running
// program's directory, a file name's extension, and today's date split into its parts.
#pragma once

#include <cstdint>

#include "platform/rtl/classes.h"

namespace scribpak {

class Tfuncself : public TComponent {
public:
    using TComponent::TComponent;

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    // The directory of the running executable (the application's, or the host's at design
    // time), ending in its separator.
    AnsiString curdir();
    // The extension of s, its dot included; "" when it has none.
    AnsiString fileexe(const AnsiString& s);
    // Stores today's local date in year, month and day.
    void date();

    // The date that date() took last; 0 until it first runs.
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
};

namespace funcself {
// Puts Tfuncself on the palette page "Tamrek"; only a design host calls it.
void Register();
}  // namespace funcself

}  // namespace scribpak
