// The host's ordinary editors, one per kind of property type, so that every published property
// can be shown and set. DefaultEditorClass picks the one for a type; a registration made with
// RegisterPropertyEditor takes precedence over it.
#pragma once

#include "platform/designintf/propedit.h"

namespace scribpak {

// Integers, enumerations, Booleans: equal when every instance holds the same ordinal.
class TOrdinalProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    bool AllEqual() override;
};

// Decimal text; a type with identifiers (a colour) shows and accepts them as well.
class TIntegerProperty : public TOrdinalProperty {
public:
    using TOrdinalProperty::TOrdinalProperty;
    AnsiString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;  // the type's identifiers
    void SetValue(const AnsiString& value) override;
    TPropertyAttributes GetAttributes() override;  // with paValueList when there are identifiers
};

// The value's name; the names of the type to choose from.
class TEnumProperty : public TOrdinalProperty {
public:
    using TOrdinalProperty::TOrdinalProperty;
    TPropertyAttributes GetAttributes() override;  // {paMultiSelect, paValueList, paSortList, paRevertable}
    AnsiString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    void SetValue(const AnsiString& value) override;
};

// "False" or "True", in that order.
class TBoolProperty : public TEnumProperty {
public:
    using TEnumProperty::TEnumProperty;
    TPropertyAttributes GetAttributes() override;  // as TEnumProperty, not sorted
    AnsiString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    void SetValue(const AnsiString& value) override;
};

// A set as its members' names, "[toFirst,toThird]"; set from the same text (commas or spaces
// between the names, brackets optional).
class TSetProperty : public TOrdinalProperty {
public:
    using TOrdinalProperty::TOrdinalProperty;
    AnsiString GetValue() override;
    void SetValue(const AnsiString& value) override;
};

// The string itself.
class TStringProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    bool AllEqual() override;
    int GetEditLimit() override;  // 255
    AnsiString GetValue() override;
    void SetValue(const AnsiString& value) override;
};

// A nested persistent object (a font): shown as "(TTypeName)", edited through the editors of
// its own published properties.
class TClassProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;  // {paMultiSelect, paSubProperties, paReadOnly}
    void GetProperties(const TGetPropEditProc& proc) override;
    AnsiString GetValue() override;
};

// A reference to a component of the form, by its name ("" for none); the value list holds the
// form's components of the property's class.
class TComponentProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    bool AllEqual() override;
    TPropertyAttributes GetAttributes() override;  // {paMultiSelect, paValueList, paSortList, paRevertable}
    int GetEditLimit() override;
    AnsiString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    void SetValue(const AnsiString& value) override;
};

// An event: the name of its handler, a published method of the form's root ("" for none).
class TMethodProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    bool AllEqual() override;
    int GetEditLimit() override;
    AnsiString GetValue() override;
    void SetValue(const AnsiString& value) override;
};

// A value that is not edited as text (a string list, binary data): shown as "(TTypeName)",
// read only.
class TOpaqueProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;  // {paReadOnly}
    AnsiString GetValue() override;
};

// The ordinary editor of a property of that type.
TPropertyEditorClass DefaultEditorClass(const TTypeInfo& type);

}  // namespace scribpak
