#include "platform/designintf/propedit.h"

#include <string>

#include "platform/rtl/sysutils.h"

namespace scribpak {

std::vector<const char*> AttributeNames(std::uint16_t value) {
    static constexpr const char* kNames[] = {
        "paValueList", "paSubProperties", "paDialog",   "paMultiSelect",   "paAutoUpdate",
        "paSortList",  "paReadOnly",      "paRevertable", "paFullWidthName", "paVolatileSubProperties",
        "paVCL",       "paNotNestable",
    };
    std::vector<const char*> names;
    for (std::size_t bit = 0; bit < std::size(kNames); ++bit)
        if (value & (1u << bit)) names.push_back(kNames[bit]);
    return names;
}

TPropertyEditor::TPropertyEditor(IFormDesigner* designer, int propCount)
    : designer_(designer), entries_(static_cast<std::size_t>(propCount > 0 ? propCount : 0)) {}

void TPropertyEditor::Activate() {}

bool TPropertyEditor::AllEqual() { return PropCount() == 1; }

bool TPropertyEditor::AutoFill() { return true; }

void TPropertyEditor::Edit() {
    if (!GetAttributes().Contains(paValueList) || !AutoFill()) return;
    std::vector<AnsiString> values;
    GetValues([&](const AnsiString& v) { values.push_back(v); });
    if (values.empty()) return;
    const AnsiString current = GetValue();
    std::size_t next = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (AnsiSameText(values[i], current)) {
            next = (i + 1) % values.size();
            break;
        }
    SetValue(values[next]);
}

TPropertyAttributes TPropertyEditor::GetAttributes() { return {paMultiSelect, paRevertable}; }

int TPropertyEditor::GetEditLimit() { return 255; }

AnsiString TPropertyEditor::GetName() { return GetPropInfo().Name(); }

void TPropertyEditor::GetProperties(const TGetPropEditProc&) {}

AnsiString TPropertyEditor::GetValue() { return "(unknown)"; }

void TPropertyEditor::GetValues(const TGetStrProc&) {}

void TPropertyEditor::Initialize() {}

void TPropertyEditor::SetValue(const AnsiString&) {
    throw EPropertyError::Utf8("property " + GetName().ToUtf8() + " cannot be set from text");
}

void TPropertyEditor::SetPropEntry(int index, TPersistent* instance, const TPropInfo& prop) {
    if (index < 0 || index >= PropCount())
        throw EPropertyError::Utf8("property entry " + std::to_string(index) + " out of range (" +
                                   std::to_string(PropCount()) + " entries)");
    entries_[static_cast<std::size_t>(index)] = {instance, &prop};
}

TPersistent* TPropertyEditor::GetComponent(int index) const {
    if (index < 0 || index >= PropCount() || !entries_[static_cast<std::size_t>(index)].instance)
        throw EPropertyError::Utf8("property editor has no instance " + std::to_string(index) +
                                   " (" + std::to_string(PropCount()) + " entries)");
    return entries_[static_cast<std::size_t>(index)].instance;
}

const TPropInfo& TPropertyEditor::GetPropInfo() const {
    if (entries_.empty() || !entries_.front().prop)
        throw EPropertyError::Utf8("property editor has no property");
    return *entries_.front().prop;
}

TPropValue TPropertyEditor::GetRawValue(int index) const {
    TPersistent* instance = GetComponent(index);
    return entries_[static_cast<std::size_t>(index)].prop->GetValue(instance);
}

void TPropertyEditor::SetRawValue(const TPropValue& value) {
    for (int i = 0; i < PropCount(); ++i)
        entries_[static_cast<std::size_t>(i)].prop->SetValue(GetComponent(i), value);
    Modified();
}

void TPropertyEditor::Modified() {
    if (designer_) designer_->Modified();
}

void TPropertyEditor::InvalidValue(const AnsiString& text) const {
    throw EPropertyError::Utf8("'" + text.ToUtf8() + "' is not a valid value of property " +
                               GetPropInfo().Name().ToUtf8() + " (" + GetPropType().Name().ToUtf8() + ")");
}

namespace {

template <class T>
const T& Require(const TPropValue& value, const TPropInfo& prop, const char* what) {
    if (auto v = std::get_if<T>(&value)) return *v;
    throw EPropertyError::Utf8("property " + prop.Name().ToUtf8() + " of type " +
                               prop.PropType().Name().ToUtf8() + " holds no " + what);
}

}  // namespace

AnsiString TPropertyEditor::GetStrValue(int index) const {
    return Require<AnsiString>(GetRawValue(index), GetPropInfo(), "string");
}

void TPropertyEditor::SetStrValue(const AnsiString& value) { SetRawValue(value); }

std::int64_t TPropertyEditor::GetOrdValue(int index) const {
    TPropValue v = GetRawValue(index);
    if (auto b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    return Require<std::int64_t>(v, GetPropInfo(), "ordinal value");
}

void TPropertyEditor::SetOrdValue(std::int64_t value) {
    if (std::holds_alternative<bool>(GetRawValue(0))) SetRawValue(value != 0);
    else SetRawValue(value);
}

TObject* TPropertyEditor::GetObjValue(int index) const {
    return Require<TObject*>(GetRawValue(index), GetPropInfo(), "object");
}

void TPropertyEditor::SetObjValue(TObject* value) { SetRawValue(value); }

TMethod TPropertyEditor::GetMethodValue(int index) const {
    return Require<TMethod>(GetRawValue(index), GetPropInfo(), "handler");
}

void TPropertyEditor::SetMethodValue(const TMethod& value) { SetRawValue(value); }

}  // namespace scribpak
