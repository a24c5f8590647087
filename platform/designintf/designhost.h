// The design host: loads packages and runs their Register procedures, keeps the palette and the
// editor registrations they make, loads a form file into a root component in design mode, and
// shows and changes the published properties of the selected components through their editors,
// as a property inspector does. The form is saved back to a form file.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/designintf/designintf.h"

namespace scribpak {

// A package that cannot be loaded.
class EPackageError : public ExceptionOf<EPackageError> {
public:
    using ExceptionOf::ExceptionOf;
};

// A property as the inspector shows it.
struct TPropertyRow {
    AnsiString Name;         // the editor's GetName
    AnsiString EditorClass;  // the name of the editor class ("TStringProperty", "TDOCFileProperty")
    std::uint16_t Attributes = 0;  // AttributesValue of GetAttributes
    AnsiString Value;        // GetValue, or "" when the selected components hold different values
};

class TDesignHost : public IFormDesigner {
public:
    TDesignHost();
    ~TDesignHost() override;
    TDesignHost(const TDesignHost&) = delete;
    TDesignHost& operator=(const TDesignHost&) = delete;

    // Loads the shared library and runs the Register procedure of each of its units, in order,
    // with this host as the registration target; the classes put on the palette are added to
    // the class registry. A package that is loaded already does nothing. EPackageError, with
    // nothing registered, when the file cannot be loaded, has no entry, was built for other
    // headers, or a Register procedure fails (the message names the unit and the reason).
    // A loaded library stays in the process: its classes may be in use anywhere.
    void LoadPackage(const AnsiString& fileName);
    // The names of the units whose Register ran, in order.
    const std::vector<AnsiString>& Units() const { return units_; }

    // The palette and the editor registrations.
    const TDesignRegistry& Registry() const override { return registry_; }
    TDesignRegistry& Registry() { return registry_; }

    // Replaces the form with the one the text describes, made in design mode; the root is
    // selected. A root of a class not registered is the application's own form class (TForm1),
    // a TForm written back under that name (ReadFormText). On failure (EFormReadError) the
    // current form stays.
    TComponent& LoadForm(std::string_view text);
    // EInOutError when it cannot be read or is not a regular file (ReadFormFileText).
    TComponent& LoadFormFile(const AnsiString& fileName);
    // The form as form-file text; properties at their declared defaults are not written.
    std::string FormText() const;
    // Writes FormText to the file (through a temporary file, so a failed save keeps the old
    // one) and clears the modified flag. EInOutError when it cannot be written.
    void SaveFormFile(const AnsiString& fileName);
    TComponent* Root() const override { return root_.get(); }
    // Whether an editor changed a value since the form was loaded or saved.
    bool IsModified() const { return modified_; }
    void Modified() override { modified_ = true; }

    // Adds a new component of the class (a palette entry) to the form, owned by the root, in
    // design mode, and selects it. It is named as the host names new components: the class name
    // without its T and the lowest number that no component of the form has ("Scribix1").
    // EInvalidOperation when there is no form or the class cannot be made (CanCreate).
    TComponent& AddComponent(const TClassInfo& cls);
    // The name AddComponent gives the next component of the class.
    AnsiString NewComponentName(const TClassInfo& cls) const;

    // Selects components of the form (the root or components it owns); EInvalidOperation for
    // a component that is not part of the form, with the selection unchanged.
    void Select(const std::vector<TComponent*>& components);
    const std::vector<TComponent*>& Selection() const { return selection_; }

    // The properties of the selection (GetComponentProperties), or, for a path, the nested
    // properties of that property ("Font" gives Font's own properties).
    std::vector<TPropertyRow> Properties(const AnsiString& path = "");
    // The editor of the property at path ("Caption", "Font.Size") for the selection;
    // EPropertyError when the selection offers no such property.
    std::unique_ptr<TPropertyEditor> Editor(const AnsiString& path);
    // SetValue of its editor, after Activate; EPropertyError for a read-only property.
    void SetValue(const AnsiString& path, const AnsiString& text);
    // Edit of its editor (the dialog button), after Activate.
    void Edit(const AnsiString& path);

private:
    bool InForm(const TComponent* c) const;
    std::vector<std::unique_ptr<TPropertyEditor>> Editors(const AnsiString& path);

    TDesignRegistry registry_;
    std::vector<void*> libraries_;
    std::vector<AnsiString> units_;
    std::unique_ptr<TComponent> root_;
    std::vector<TComponent*> selection_;
    bool modified_ = false;
};

}  // namespace scribpak
