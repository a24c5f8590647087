#include "platform/designintf/designhost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/designintf/package_entry.h"
#include "platform/rtl/formfile.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/formroot.h"

namespace scribpak {

namespace {

std::string DlError() {
    const char* e = dlerror();
    return e ? e : "unknown reason";
}

// The editor among editors whose name is name, or nullptr.
std::unique_ptr<TPropertyEditor> Take(std::vector<std::unique_ptr<TPropertyEditor>>& editors, std::string_view name) {
    for (auto& e : editors)
        if (AnsiSameText(e->GetName(), AnsiString::FromAnsiBytes(std::string(name))))
            return std::move(e);
    return nullptr;
}

}  // namespace

TDesignHost::TDesignHost() = default;

TDesignHost::~TDesignHost() {
    selection_.clear();
    root_.reset();
    // Loaded with RTLD_NODELETE: the code stays mapped, the handles are only released.
    for (void* library : libraries_) dlclose(library);
}

void TDesignHost::LoadPackage(const AnsiString& fileName) {
    const std::string path = fileName.ToUtf8();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) throw EPackageError::Utf8("cannot load package " + path + ": " + DlError());
    if (std::find(libraries_.begin(), libraries_.end(), library) != libraries_.end()) {
        dlclose(library);
        return;
    }
    try {
        auto entry = reinterpret_cast<const ScribpakPackageInfo* (*)()>(dlsym(library, SCRIBPAK_PACKAGE_ENTRY));
        if (!entry)
            throw EPackageError::Utf8("package " + path + " has no entry " SCRIBPAK_PACKAGE_ENTRY);
        const ScribpakPackageInfo* info = entry();
        if (!info || info->Version != SCRIBPAK_PACKAGE_VERSION || (info->UnitCount && !info->Units))
            throw EPackageError::Utf8("package " + path +
                                      " was built for another version of the package entry");

        // Registrations go to a registry of their own first, so a failing package leaves none.
        TDesignRegistry registered;
        std::vector<AnsiString> units;
        for (std::size_t i = 0; i < info->UnitCount; ++i) {
            const ScribpakPackageUnit& unit = info->Units[i];
            const std::string name = unit.Name ? unit.Name : "";
            units.push_back(AnsiString::FromUtf8(name));
            if (!unit.Register) continue;
            try {
                TRegistrationScope scope(registered);
                unit.Register();
            } catch (const std::exception& e) {
                throw EPackageError::Utf8("Register of unit " + name + " in package " + path + " failed: " + e.what());
            }
        }
        for (const TPalettePage& page : registered.Palette())
            for (const TClassInfo* cls : page.Classes)
                if (const TClassInfo* other = GetClass(cls->Name().bytes()); other && other != cls)
                    throw EPackageError::Utf8("package " + path + " registers a class " +
                                              cls->Name().ToUtf8() +
                                              " whose name another class holds");
        registry_.Append(registered);
        for (const TPalettePage& page : registered.Palette())
            for (const TClassInfo* cls : page.Classes) RegisterClass(*cls);
        units_.insert(units_.end(), units.begin(), units.end());
        libraries_.push_back(library);
    } catch (...) {
        dlclose(library);
        throw;
    }
}

TComponent& TDesignHost::LoadForm(std::string_view text) {
    std::unique_ptr<TComponent> root = ReadFormText(text, true);
    selection_ = {root.get()};
    root_ = std::move(root);
    modified_ = false;
    return *root_;
}

TComponent& TDesignHost::LoadFormFile(const AnsiString& fileName) {
    return LoadForm(ReadFormFileText(fileName));
}

std::string TDesignHost::FormText() const {
    if (!root_) throw EInvalidOperation::Utf8("the design host has no form to write");
    return WriteComponentText(*root_);
}

void TDesignHost::SaveFormFile(const AnsiString& fileName) {
    const std::string text = FormText();
    const std::filesystem::path path = fileName.ToUtf8();
    std::filesystem::path temporary = path;
    temporary += ".saving";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out) out << text;
        if (out) out.close();
        if (!out) {
            const std::string reason = std::strerror(errno);
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw EInOutError::Utf8("cannot write form file " + path.string() + ": " + reason);
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw EInOutError::Utf8("cannot write form file " + path.string() + ": " + error.message());
    }
    modified_ = false;
}

AnsiString TDesignHost::NewComponentName(const TClassInfo& cls) const {
    std::string base(cls.Name().bytes());
    if (base.size() > 1 && (base[0] == 'T' || base[0] == 't')) base.erase(0, 1);
    for (int n = 1;; ++n) {
        const AnsiString name = AnsiString::FromAnsiBytes(base + std::to_string(n));
        if (!root_ || (!root_->FindComponent(name) && !AnsiSameText(root_->Name(), name)))
            return name;
    }
}

TComponent& TDesignHost::AddComponent(const TClassInfo& cls) {
    if (!root_)
        throw EInvalidOperation::Utf8("the design host has no form to add " + cls.Name().ToUtf8() +
                                      " to");
    if (!cls.CanCreate())
        throw EInvalidOperation::Utf8("cannot add a " + cls.Name().ToUtf8() +
                                      ": the class cannot be made");
    const AnsiString name = NewComponentName(cls);
    TComponent* made = cls.Create(root_.get());
    made->SetDesigning(true);
    made->setName(name);
    selection_ = {made};
    Modified();
    return *made;
}

bool TDesignHost::InForm(const TComponent* c) const {
    for (; c; c = c->Owner())
        if (c == root_.get()) return true;
    return false;
}

void TDesignHost::Select(const std::vector<TComponent*>& components) {
    for (TComponent* c : components)
        if (!InForm(c))
            throw EInvalidOperation::Utf8("cannot select " +
                                          (c ? c->ClassName().ToUtf8() + " " + c->Name().ToUtf8()
                                             : std::string("a null component")) +
                                          ": it is not part of the form");
    selection_ = components;
}

std::vector<std::unique_ptr<TPropertyEditor>> TDesignHost::Editors(const AnsiString& path) {
    std::vector<std::unique_ptr<TPropertyEditor>> editors;
    auto collect = [&](std::unique_ptr<TPropertyEditor> e) { editors.push_back(std::move(e)); };
    std::vector<TPersistent*> instances(selection_.begin(), selection_.end());
    GetComponentProperties(instances, this, collect);
    std::string_view rest = path.bytes();
    while (!rest.empty()) {
        std::size_t dot = rest.find('.');
        std::unique_ptr<TPropertyEditor> editor = Take(editors, rest.substr(0, dot));
        if (!editor) throw EPropertyError::Utf8("the selection has no property " + path.ToUtf8());
        editors.clear();
        if (dot == std::string_view::npos) {
            editors.push_back(std::move(editor));
            break;
        }
        editor->GetProperties(collect);
        rest = rest.substr(dot + 1);
    }
    return editors;
}

std::vector<TPropertyRow> TDesignHost::Properties(const AnsiString& path) {
    std::vector<std::unique_ptr<TPropertyEditor>> editors;
    if (path.IsEmpty()) {
        editors = Editors(path);
    } else {
        std::unique_ptr<TPropertyEditor> parent = Editor(path);
        parent->GetProperties([&](std::unique_ptr<TPropertyEditor> e) { editors.push_back(std::move(e)); });
    }
    std::vector<TPropertyRow> rows;
    for (auto& e : editors)
        rows.push_back({e->GetName(), e->EditorClassName(), AttributesValue(e->GetAttributes()),
                        e->AllEqual() ? e->GetValue() : AnsiString()});
    return rows;
}

std::unique_ptr<TPropertyEditor> TDesignHost::Editor(const AnsiString& path) {
    if (path.IsEmpty()) throw EPropertyError::Utf8("no property path given to the design host");
    std::vector<std::unique_ptr<TPropertyEditor>> editors = Editors(path);
    return std::move(editors.front());
}

void TDesignHost::SetValue(const AnsiString& path, const AnsiString& text) {
    std::unique_ptr<TPropertyEditor> editor = Editor(path);
    if (editor->GetAttributes().Contains(paReadOnly))
        throw EPropertyError::Utf8("property " + path.ToUtf8() + " is read-only");
    editor->Activate();
    editor->SetValue(text);
}

void TDesignHost::Edit(const AnsiString& path) {
    std::unique_ptr<TPropertyEditor> editor = Editor(path);
    editor->Activate();
    editor->Edit();
}

}  // namespace scribpak
