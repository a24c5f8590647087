// The root of a form file. A form file usually describes a form of the application's own class
// ("object Form1: TForm1"), which no program here declares; a TForm stands in for it.
#pragma once

#include <memory>
#include <string_view>

#include "platform/rtl/typinfo.h"
#include "platform/vcl/forms.h"

namespace scribpak {

// A form of a class known only by the name a form file gives it: a TForm whose class is that
// name, derived from TForm, so that the form is written back under the name it was read with.
class TOwnClassForm : public TForm {
public:
    TOwnClassForm(TComponent* owner, const AnsiString& className);
    const TClassInfo& ClassType() const override { return class_; }

private:
    TClassInfo class_;
};

// Reads a form file as ReadComponentText does, with no owner, except that a root of a class
// that is not registered becomes a TOwnClassForm of that class. With designing, the root and its
// components are in design mode while they are read (so a form is not shown, nor its events run)
// and afterwards. Raises what ReadComponentText raises; nothing made is left behind.
std::unique_ptr<TComponent> ReadFormText(std::string_view text, bool designing);

}  // namespace scribpak
