// The design-time interface: the component palette, the registry of property editors with its
// matching rules, and the two calls a unit's Register procedure makes.
//
//     void Register() {
//         RegisterComponents("Tamrek", {&TScribix::ClassInfo()});
//         RegisterPropertyEditor(TypeInfo<AnsiString>(), &TScribix::ClassInfo(), "FILEName",
//                                TPropertyEditorClass::Of<TDOCFileProperty>("TDOCFileProperty"));
//     }
//
// The calls go to the registration target, which a design host sets while it runs the Register
// procedures of a package it loads. Outside a host there is no target and the calls do nothing,
// so a Register that runs in an application has no visible effect.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/designintf/propedit.h"

namespace scribpak {

// A palette page: its name and its classes, in the order they were first registered on it.
struct TPalettePage {
    AnsiString Name;
    std::vector<const TClassInfo*> Classes;
};

// What the Register procedures gave a host: palette pages and editor registrations.
class TDesignRegistry {
public:
    // Offers each class on the page, creating the page (after the others) when it is not there
    // yet; page names are case-insensitive. A class already on the page keeps its place.
    // EInvalidOperation for an empty page name, a null class or a class that makes no
    // components, before anything is registered.
    void RegisterComponents(const AnsiString& page, const std::vector<const TClassInfo*>& classes);

    // Installs editorClass for the published properties that match: their type is type (for a
    // class type: that class or one derived from it), the class of the instance holding them is
    // componentClass or derives from it (nullptr: every class), and their name is propertyName
    // (case-insensitive; "": every name).
    void RegisterPropertyEditor(const TTypeInfo& type, const TClassInfo* componentClass,
                                const AnsiString& propertyName, const TPropertyEditorClass& editorClass);

    const std::vector<TPalettePage>& Palette() const { return pages_; }
    const TPalettePage* FindPage(std::string_view name) const;  // nullptr when there is none

    // The registered editor for the property prop of an instance of instanceClass, or nullopt.
    // Where several registrations match, the most specific wins: a named one over an unnamed
    // one, then the nearer component class (no class is the farthest), then the nearer type,
    // and between equals the later registration.
    std::optional<TPropertyEditorClass> FindRegisteredEditor(const TPropInfo& prop,
                                                             const TClassInfo& instanceClass) const;
    // The registered editor, or else the ordinary editor of the property's type.
    TPropertyEditorClass GetEditorClass(const TPropInfo& prop, const TClassInfo& instanceClass) const;

    // Adds other's pages, classes and registrations after this registry's own, as if they had
    // been registered here in the same order.
    void Append(const TDesignRegistry& other);

private:
    struct EditorRegistration {
        const TTypeInfo* type;
        const TClassInfo* componentClass;
        AnsiString propertyName;
        TPropertyEditorClass editorClass;
    };
    std::vector<TPalettePage> pages_;
    std::vector<EditorRegistration> editors_;
};

// The registry the two calls below address; nullptr outside a host's Register calls.
TDesignRegistry* RegistrationTarget();

// Makes target the registration target for the scope's life, then restores the previous one.
class TRegistrationScope {
public:
    explicit TRegistrationScope(TDesignRegistry& target);
    ~TRegistrationScope();
    TRegistrationScope(const TRegistrationScope&) = delete;
    TRegistrationScope& operator=(const TRegistrationScope&) = delete;

private:
    TDesignRegistry* previous_;
};

// TDesignRegistry's operations on the registration target; nothing when there is none.
void RegisterComponents(const AnsiString& page, const std::vector<const TClassInfo*>& classes);
void RegisterPropertyEditor(const TTypeInfo& type, const TClassInfo* componentClass,
                            const AnsiString& propertyName, const TPropertyEditorClass& editorClass);

// Gives proc an editor, with its entries set and initialised, for each published property that
// every instance has (same name and type) and that gets the same editor class in each, in the
// first instance's order. With several instances, only editors with paMultiSelect. The editor
// classes come from the designer's registry (the ordinary editors when designer is nullptr).
void GetComponentProperties(std::span<TPersistent* const> instances, IFormDesigner* designer,
                            const TGetPropEditProc& proc);

}  // namespace scribpak
