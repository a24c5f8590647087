// Property editors: the objects through which a design host shows and changes one published
// property of the components selected in it. TPropertyEditor is the base every editor derives
// from; TPropertyEditorClass is the handle an editor class is registered under.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/classes.h"
#include "platform/rtl/typinfo.h"

namespace scribpak {

class TDesignRegistry;  // platform/designintf/designintf.h

// How the host presents a property. The numbers are the bit numbers of the set's 16-bit value.
enum TPropertyAttribute {
    paValueList = 0,               // GetValues lists the values to choose from
    paSubProperties = 1,           // GetProperties gives editors of nested properties
    paDialog = 2,                  // a dialog button beside the value; a click calls Edit
    paMultiSelect = 3,             // offered also while several components are selected
    paAutoUpdate = 4,              // SetValue after every change of the typed text
    paSortList = 5,                // the value list is shown sorted
    paReadOnly = 6,                // the value text cannot be typed in
    paRevertable = 7,              // may be reverted to its inherited value
    paFullWidthName = 8,           // the name takes the whole row
    paVolatileSubProperties = 9,   // the sub-properties change when the value changes
    paVCL = 10,                    // a property of a framework class
    paNotNestable = 11,            // not offered among a nested object's properties
};
using TPropertyAttributes = TSet<TPropertyAttribute>;

// The set as its 16-bit number: {paDialog, paRevertable} is 132, {paDialog, paReadOnly} 68.
constexpr std::uint16_t AttributesValue(TPropertyAttributes attributes) {
    return static_cast<std::uint16_t>(attributes.ToInt());
}
// The names of the attributes in a set's number, lowest bit first: 132 is {"paDialog",
// "paRevertable"}. Bits that name no attribute are left out.
std::vector<const char*> AttributeNames(std::uint16_t value);

// What an editor may ask of the host that created it.
class IFormDesigner {
public:
    virtual ~IFormDesigner() = default;
    // The root of the form being designed (component references and handlers are looked up
    // in it); nullptr when no form is loaded.
    virtual TComponent* Root() const = 0;
    // The editor registry, for the editors of nested properties.
    virtual const TDesignRegistry& Registry() const = 0;
    // Called after an editor changed a value.
    virtual void Modified() = 0;
};

class TPropertyEditor;
using TGetStrProc = std::function<void(const AnsiString& value)>;
using TGetPropEditProc = std::function<void(std::unique_ptr<TPropertyEditor> editor)>;

// An editor of one property of one or more instances (the selected components, or the nested
// objects they hold). The host makes it through its class's factory, gives it its entries with
// SetPropEntry, calls Initialize, and then the virtual operations below.
class TPropertyEditor {
public:
    // designer may be nullptr (an editor used on its own); propCount is the number of
    // instances the editor will be given.
    TPropertyEditor(IFormDesigner* designer, int propCount);
    virtual ~TPropertyEditor() = default;
    TPropertyEditor(const TPropertyEditor&) = delete;
    TPropertyEditor& operator=(const TPropertyEditor&) = delete;

    // The host calls it when the property becomes the current one. The base does nothing.
    virtual void Activate();
    // Whether every instance holds the same value. The base: only when there is one instance.
    virtual bool AllEqual();
    // Whether the host may complete typed text from GetValues. The base: true.
    virtual bool AutoFill();
    // The dialog button or a double click. The base moves to the next entry of GetValues
    // (after the last, the first) when the editor has a value list; otherwise does nothing.
    virtual void Edit();
    // The base: {paMultiSelect, paRevertable}.
    virtual TPropertyAttributes GetAttributes();
    // The longest text the host lets the developer type. The base: 255.
    virtual int GetEditLimit();
    // The name shown for the property. The base: the property's name.
    virtual AnsiString GetName();
    // Editors of the nested properties (paSubProperties). The base gives none.
    virtual void GetProperties(const TGetPropEditProc& proc);
    // The value as text, of the first instance. The base: "(unknown)".
    virtual AnsiString GetValue();
    // The values to choose from (paValueList). The base gives none.
    virtual void GetValues(const TGetStrProc& proc);
    // Called once the entries are set. The base does nothing.
    virtual void Initialize();
    // Stores the value given as text in every instance. The base raises EPropertyError: the
    // property cannot be set from text.
    virtual void SetValue(const AnsiString& value);

    // The host's part: the instance at index (0 to propCount - 1) and the property edited.
    // Every entry names the same property.
    void SetPropEntry(int index, TPersistent* instance, const TPropInfo& prop);

    IFormDesigner* Designer() const { return designer_; }
    // The name of the class handle the editor was made through ("" when made directly).
    const AnsiString& EditorClassName() const { return className_; }
    int PropCount() const { return static_cast<int>(entries_.size()); }
    TPersistent* GetComponent(int index) const;  // EPropertyError out of range or not set
    const TPropInfo& GetPropInfo() const;
    const TTypeInfo& GetPropType() const { return GetPropInfo().PropType(); }

    // The value of the instance at index (the first by default), and the value stored into
    // every instance. Each raises EPropertyError when the property's type does not hold such
    // a value. The ordinal forms cover integers, enumerations (their ordinal), Booleans (0 or
    // 1) and sets (their bits).
    AnsiString GetStrValue(int index = 0) const;
    void SetStrValue(const AnsiString& value);
    std::int64_t GetOrdValue(int index = 0) const;
    void SetOrdValue(std::int64_t value);
    TObject* GetObjValue(int index = 0) const;
    void SetObjValue(TObject* value);
    TMethod GetMethodValue(int index = 0) const;
    void SetMethodValue(const TMethod& value);

protected:
    TPropValue GetRawValue(int index) const;
    void SetRawValue(const TPropValue& value);  // into every instance, then Modified()
    void Modified();
    // The message of an EPropertyError for a text that is no value of the property.
    [[noreturn]] void InvalidValue(const AnsiString& text) const;

private:
    struct Entry {
        TPersistent* instance = nullptr;
        const TPropInfo* prop = nullptr;
    };
    friend class TPropertyEditorClass;
    IFormDesigner* designer_;
    std::vector<Entry> entries_;
    AnsiString className_;
};

// The handle an editor class is registered under: its name and its factory. Cheap to copy;
// two handles are the same class when they have the same factory.
class TPropertyEditorClass {
public:
    using Factory = std::unique_ptr<TPropertyEditor> (*)(IFormDesigner* designer, int propCount);

    TPropertyEditorClass(AnsiString name, Factory factory) : name_(std::move(name)), factory_(factory) {}

    // The handle of an editor class E constructible from (designer, propCount):
    //     TPropertyEditorClass::Of<TDOCFileProperty>("TDOCFileProperty")
    template <class E>
    static TPropertyEditorClass Of(AnsiString name) {
        static_assert(std::is_base_of_v<TPropertyEditor, E>);
        return TPropertyEditorClass(std::move(name), [](IFormDesigner* designer, int propCount) {
            return std::unique_ptr<TPropertyEditor>(new E(designer, propCount));
        });
    }

    const AnsiString& Name() const { return name_; }
    std::unique_ptr<TPropertyEditor> Create(IFormDesigner* designer, int propCount) const {
        std::unique_ptr<TPropertyEditor> editor = factory_(designer, propCount);
        editor->className_ = name_;
        return editor;
    }

    friend bool operator==(const TPropertyEditorClass& a, const TPropertyEditorClass& b) {
        return a.factory_ == b.factory_;
    }

private:
    AnsiString name_;
    Factory factory_;
};

}  // namespace scribpak
