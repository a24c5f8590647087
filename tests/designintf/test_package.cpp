// A small package for the design host's tests, built in three forms: a good one (a component
// on page "Samples", an editor for its Caption, and unit funcself), one whose Register fails,
// and one without the package entry.
#include <iterator>

#include "platform/designintf/designintf.h"
#include "platform/designintf/package_entry.h"
#include "platform/designintf/propeditors.h"
#ifdef PKG_WITH_FUNCSELF
#include "util/funcself.h"
#endif

namespace scribpak {
namespace {

class TPkgGadget : public TComponent {
public:
    using TComponent::TComponent;
    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    const AnsiString& Caption() const { return caption_; }
    void setCaption(const AnsiString& v) { caption_ = v; }
    int Count() const { return count_; }
    void setCount(int v) { count_ = v; }

private:
    AnsiString caption_;
    int count_ = 1;
};

const TClassInfo& TPkgGadget::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TPkgGadget, TComponent>(PKG_CLASS_NAME)
        .Property("Caption", &TPkgGadget::Caption, &TPkgGadget::setCaption)
        .Property("Count", &TPkgGadget::Count, &TPkgGadget::setCount).Default(1);
    return info;
}

// A dialog editor: Edit appends " (edited)".
class TPkgCaptionProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override { return {paDialog, paMultiSelect}; }
    void Edit() override { SetValue(GetValue() + " (edited)"); }
};

void Register() {
    RegisterComponents("Samples", {&TPkgGadget::ClassInfo()});
    RegisterPropertyEditor(TypeInfo<AnsiString>(), &TPkgGadget::ClassInfo(), "Caption",
                           TPropertyEditorClass::Of<TPkgCaptionProperty>("TPkgCaptionProperty"));
#ifdef PKG_REGISTER_FAILS
    throw EInvalidOperation::Utf8("broken on purpose");
#endif
}

const ScribpakPackageUnit units[] = {
    {"pkgunit", &Register},
    {"nounit", nullptr},
#ifdef PKG_WITH_FUNCSELF
    {"funcself", &funcself::Register},
#endif
};
const ScribpakPackageInfo info = {SCRIBPAK_PACKAGE_VERSION, "testpackage", units, std::size(units)};

}  // namespace
}  // namespace scribpak

#ifndef PKG_NO_ENTRY
extern "C" __attribute__((visibility("default"))) const ScribpakPackageInfo* scribpak_package_info() {
    return &scribpak::info;
}
#else
extern "C" __attribute__((visibility("default"))) std::size_t not_a_package() { return scribpak::info.UnitCount; }
#endif
