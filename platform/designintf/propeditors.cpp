/*
 * Turns property values into text and back for the host's ordinary editors, and picks an editor
 * class from a type's kind. GetValue shows the first instance; SetValue parses and checks the text
 * before it calls the matching setter, which stores the result in every instance. Text that fits
 * no value ends in InvalidValue, which throws, so nothing is stored. The editors hold no state of
 * their own, and those for components and events look names up in the designer's root.
 */
#include "platform/designintf/propeditors.h"

#include "platform/designintf/designintf.h"
#include "platform/rtl/sysutils.h"

namespace scribpak {

namespace {

// Compares instances 1 and up with instance 0, so with one instance or none the answer is true and
// get is not called. Whatever get returns needs an operator==.
template <class Get>
bool SameForAll(const TPropertyEditor& e, Get get) {
    for (int i = 1; i < e.PropCount(); ++i)
        if (!(get(i) == get(0))) return false;
    return true;
}

AnsiString InParentheses(const AnsiString& text) { return "(" + text + ")"; }

}  // namespace

bool TOrdinalProperty::AllEqual() {
    return SameForAll(*this, [&](int i) { return GetOrdValue(i); });
}

AnsiString TIntegerProperty::GetValue() {
    std::int64_t v = GetOrdValue();
    // An identifier wins over the number, so digits appear only for values that have none.
    if (const AnsiString* ident = GetPropType().IntToIdent(v)) return *ident;
    return IntToStr(v);
}

void TIntegerProperty::GetValues(const TGetStrProc& proc) {
    for (const auto& ident : GetPropType().IntIdents()) proc(ident.Name);
}

// Tries identifiers first, then base 10 digits. std::stoll throws for text that starts with no
// number and for one beyond 64 bits; both become InvalidValue.
void TIntegerProperty::SetValue(const AnsiString& value) {
    if (auto v = GetPropType().IdentToInt(Trim(value).bytes())) return SetOrdValue(*v);
    const std::string text(Trim(value).bytes());
    std::size_t used = 0;
    std::int64_t v = 0;
    try {
        v = std::stoll(text, &used, 10);
    } catch (const std::exception&) {
        InvalidValue(value);
    }
    // stoll stops at the first character it cannot use: "12px" gives 12 with used at 2, not the
    // full length 4, so the text is refused instead of being cut short.
    if (used != text.size()) InvalidValue(value);
    SetOrdValue(v);
}

TPropertyAttributes TIntegerProperty::GetAttributes() {
    TPropertyAttributes a = TOrdinalProperty::GetAttributes();
    // Without identifiers GetValues yields nothing, so the list is offered only when it has
    // entries.
    if (!GetPropType().IntIdents().empty()) a.Include(paValueList);
    return a;
}

TPropertyAttributes TEnumProperty::GetAttributes() { return {paMultiSelect, paValueList, paSortList, paRevertable}; }

AnsiString TEnumProperty::GetValue() {
    std::int64_t v = GetOrdValue();
    auto names = GetPropType().EnumNames();
    // An ordinal below zero or past the last name is shown as a number, which also keeps the index
    // below in range.
    if (v < 0 || v >= static_cast<std::int64_t>(names.size())) return IntToStr(v);
    return names[static_cast<std::size_t>(v)];
}

void TEnumProperty::GetValues(const TGetStrProc& proc) {
    for (const AnsiString& name : GetPropType().EnumNames()) proc(name);
}

void TEnumProperty::SetValue(const AnsiString& value) {
    int v = GetPropType().EnumValue(Trim(value).bytes());
    // A negative result means the name is unknown; it must not reach SetOrdValue as an ordinal.
    if (v < 0) InvalidValue(value);
    SetOrdValue(v);
}

// Keeping paValueList lets the inherited Edit flip the value, as it steps through the two entries
// and wraps around.
TPropertyAttributes TBoolProperty::GetAttributes() { return TEnumProperty::GetAttributes().Exclude(paSortList); }

AnsiString TBoolProperty::GetValue() {
    return GetOrdValue() ? AnsiString("True") : AnsiString("False");
}

void TBoolProperty::GetValues(const TGetStrProc& proc) {
    proc("False");
    proc("True");
}

void TBoolProperty::SetValue(const AnsiString& value) {
    const AnsiString v = Trim(value);
    if (AnsiSameText(v, "True")) SetOrdValue(1);
    else if (AnsiSameText(v, "False")) SetOrdValue(0);
    else InvalidValue(value);
}

// Bit i stands for the i-th name of the element type: with names a, b, c the bits 5 (binary 101)
// give "[a,c]", and no bits give "[]".
AnsiString TSetProperty::GetValue() {
    const std::uint64_t bits = static_cast<std::uint64_t>(GetOrdValue());
    AnsiString text = "[";
    auto names = GetPropType().ElementType()->EnumNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!(bits & (std::uint64_t{1} << i))) continue;
        // A length above 1 means a name already follows the opening bracket, so a comma is due.
        if (text.Length() > 1) text += ',';
        text += names[i];
    }
    return text + "]";
}

void TSetProperty::SetValue(const AnsiString& value) {
    std::string text(Trim(value).bytes());
    // Brackets come as a pair or not at all: "[a" and "a]" are refused, while "[]" leaves empty
    // text and so the empty set.
    if (!text.empty() && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    else if (!text.empty() && (text.front() == '[' || text.back() == ']')) InvalidValue(value);
    const TTypeInfo& element = *GetPropType().ElementType();
    std::uint64_t bits = 0;
    std::size_t pos = 0;
    // Either separator ends a name, and an empty stretch between two of them is skipped. In "a, c"
    // the comma ends a, the space at position 2 gives an empty stretch, and c runs to the end, so
    // bits becomes 1 | 4 = 5.
    while (pos < text.size()) {
        std::size_t end = text.find_first_of(", ", pos);
        if (end == std::string::npos) end = text.size();
        if (end > pos) {
            int m = element.EnumValue(std::string_view(text).substr(pos, end - pos));
            if (m < 0) InvalidValue(value);
            bits |= std::uint64_t{1} << m;
        }
        pos = end + 1;
    }
    // Stored once, after every name has been accepted, so a bad name leaves the old set whole. The
    // new set replaces the old one, and a repeated name changes nothing.
    SetOrdValue(static_cast<std::int64_t>(bits));
}

bool TStringProperty::AllEqual() {
    return SameForAll(*this, [&](int i) { return GetStrValue(i); });
}

int TStringProperty::GetEditLimit() { return 255; }

AnsiString TStringProperty::GetValue() { return GetStrValue(); }

void TStringProperty::SetValue(const AnsiString& value) { SetStrValue(value); }

TPropertyAttributes TClassProperty::GetAttributes() { return {paMultiSelect, paSubProperties, paReadOnly}; }

// Collects the nested object of each instance in order, so that the sub-editors act on all of them
// together. One instance without a usable object means no sub-properties at all.
void TClassProperty::GetProperties(const TGetPropEditProc& proc) {
    std::vector<TPersistent*> nested;
    for (int i = 0; i < PropCount(); ++i) {
        auto* object = dynamic_cast<TPersistent*>(GetObjValue(i));
        if (!object) return;  // a nil object, or one without published properties
        nested.push_back(object);
    }
    GetComponentProperties(nested, Designer(), proc);
}

AnsiString TClassProperty::GetValue() { return InParentheses(GetPropType().Name()); }

bool TComponentProperty::AllEqual() {
    return SameForAll(*this, [&](int i) { return GetObjValue(i); });
}

TPropertyAttributes TComponentProperty::GetAttributes() { return {paMultiSelect, paValueList, paSortList, paRevertable}; }

int TComponentProperty::GetEditLimit() { return 127; }

AnsiString TComponentProperty::GetValue() {
    auto* c = dynamic_cast<TComponent*>(GetObjValue());
    return c ? c->Name() : AnsiString();
}

void TComponentProperty::GetValues(const TGetStrProc& proc) {
    TComponent* root = Designer() ? Designer()->Root() : nullptr;
    const TClassInfo* cls = GetPropType().ClassType();
    // Without a form or a known class there is nothing to match against, so the list stays empty.
    if (!root || !cls) return;
    for (int i = 0; i < root->ComponentCount(); ++i) {
        TComponent* c = root->Components(i);
        // A component without a name is left out, since SetValue finds its target by name.
        if (!c->Name().IsEmpty() && c->InheritsFrom(*cls)) proc(c->Name());
    }
}

// Empty text clears the reference and needs no form. Any other name is refused when there is no
// root to search.
void TComponentProperty::SetValue(const AnsiString& value) {
    const AnsiString name = Trim(value);
    if (name.IsEmpty()) return SetObjValue(nullptr);
    TComponent* root = Designer() ? Designer()->Root() : nullptr;
    TComponent* c = root ? root->FindComponent(name) : nullptr;
    // The root itself can be named too, but a component found under that name comes first.
    if (root && !c && AnsiSameText(root->Name(), name)) c = root;
    const TClassInfo* cls = GetPropType().ClassType();
    // The class check keeps a component of the wrong class out of the property; it is skipped when
    // the type gives no class.
    if (!c || (cls && !c->InheritsFrom(*cls))) InvalidValue(value);
    SetObjValue(c);
}

bool TMethodProperty::AllEqual() {
    return SameForAll(*this, [&](int i) { return GetMethodValue(i); });
}

int TMethodProperty::GetEditLimit() { return 127; }

AnsiString TMethodProperty::GetValue() { return GetMethodValue().Name; }

// Empty text stores an empty TMethod, which detaches the handler.
void TMethodProperty::SetValue(const AnsiString& value) {
    const AnsiString name = Trim(value);
    if (name.IsEmpty()) return SetMethodValue({});
    TComponent* root = Designer() ? Designer()->Root() : nullptr;
    TMethod handler = root ? root->ResolveMethod(name) : TMethod{};
    // With no root, handler stays empty and is refused here like a name that did not resolve.
    if (!handler.Code.has_value()) InvalidValue(value);
    SetMethodValue(handler);
}

TPropertyAttributes TOpaqueProperty::GetAttributes() { return {paReadOnly}; }

AnsiString TOpaqueProperty::GetValue() { return InParentheses(GetPropType().Name()); }

TPropertyEditorClass DefaultEditorClass(const TTypeInfo& type) {
    switch (type.Kind()) {
    case tkInteger: return TPropertyEditorClass::Of<TIntegerProperty>("TIntegerProperty");
    case tkEnumeration:
        // Booleans share the enumeration kind and are told apart by the address of their type
        // info, so this test has to precede the general enumeration editor.
        if (&type == &TypeInfo<bool>()) return TPropertyEditorClass::Of<TBoolProperty>("TBoolProperty");
        return TPropertyEditorClass::Of<TEnumProperty>("TEnumProperty");
    case tkString: return TPropertyEditorClass::Of<TStringProperty>("TStringProperty");
    case tkClass:
        // A component is edited as a reference by name; another class, or a type without class
        // information, gets the nested-object editor.
        if (type.ClassType() && type.ClassType()->InheritsFrom(TComponent::ClassInfo()))
            return TPropertyEditorClass::Of<TComponentProperty>("TComponentProperty");
        return TPropertyEditorClass::Of<TClassProperty>("TClassProperty");
    case tkMethod: return TPropertyEditorClass::Of<TMethodProperty>("TMethodProperty");
    case tkSet: return TPropertyEditorClass::Of<TSetProperty>("TSetProperty");
    case tkBinary:
    case tkStrings: return TPropertyEditorClass::Of<TOpaqueProperty>("TOpaqueProperty");
    }
    // A kind with no case above gets the base editor, which shows "(unknown)" and refuses text.
    return TPropertyEditorClass::Of<TPropertyEditor>("TPropertyEditor");
}

}  // namespace scribpak
