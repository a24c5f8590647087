// scribix-design: the design host on the command line. It loads the library's package, lists
// the palette and the published properties of a form file's components with their editors,
// and runs a property's editor (file dialog, about box), saving the form file afterwards; with
// --gui it shows all that in a window instead.
//
// `scribix design` runs this program, which must not link the library's units itself: the
// package brings them, and this program gives the package the platform layers.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/conninfo_property.h"
#include "cli/gui_module.h"
#include "cli/json.h"
#include "cli/options.h"
#include "platform/designintf/designhost.h"
#include "platform/rtl/environment.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"
#include "platform/widgetset/terminal.h"

using namespace scribpak;

namespace {

// The package named by SCRIBPAK_PACKAGE, else the one installed with this program, else the one
// of the build tree.
std::string default_package() {
    const std::string configured = EnvironmentSetting("SCRIBPAK_PACKAGE");
    if (!configured.empty()) {
        if (!FileExists(AnsiString::FromUtf8(configured)))
            BadEnvironmentSetting("SCRIBPAK_PACKAGE", configured, "the file of a package (scribpak.so)");
        return configured;
    }
    const std::string dir = ExtractFilePath(ParamStr(0)).ToUtf8();
    const std::string installed = dir + SCRIBPAK_INSTALLED_PACKAGE;
    if (FileExists(AnsiString::FromUtf8(installed))) return installed;
    return dir + "../scribpak/scribpak.so";
}

// The components a form file holds: the root, then the components it owns.
std::vector<TComponent*> form_components(TComponent& root) {
    std::vector<TComponent*> all{&root};
    for (int i = 0; i < root.ComponentCount(); ++i) all.push_back(root.Components(i));
    return all;
}

std::string described(const TComponent& c) {
    return c.Name().IsEmpty() ? c.ClassName().ToUtf8() : c.Name().ToUtf8();
}

void print_text(TDesignHost& host, TComponent& root) {
    std::puts("palette:");
    for (const TPalettePage& page : host.Registry().Palette()) {
        std::printf("  %s:", page.Name.ToUtf8().c_str());
        for (const TClassInfo* cls : page.Classes) std::printf(" %s", cls->Name().ToUtf8().c_str());
        std::puts("");
    }
    for (TComponent* c : form_components(root)) {
        host.Select({c});
        std::printf("%s: %s\n", described(*c).c_str(), c->ClassName().ToUtf8().c_str());
        for (const TPropertyRow& row : host.Properties())
            std::printf("  %-16s %-20s %5u  %s\n", row.Name.ToUtf8().c_str(),
                        row.EditorClass.ToUtf8().c_str(), row.Attributes, row.Value.ToUtf8().c_str());
    }
}

void print_json(TDesignHost& host, TComponent& root) {
    cli::Json palette = cli::Json::object();
    for (const TPalettePage& page : host.Registry().Palette()) {
        cli::Json& classes = palette[page.Name.ToUtf8()] = cli::Json::array();
        for (const TClassInfo* cls : page.Classes) classes.push_back(cls->Name().ToUtf8());
    }
    cli::Json components = cli::Json::array();
    for (TComponent* c : form_components(root)) {
        host.Select({c});
        cli::Json properties = cli::Json::array();
        for (const TPropertyRow& row : host.Properties())
            properties.push_back({{"name", row.Name.ToUtf8()},
                                  {"editor", row.EditorClass.ToUtf8()},
                                  {"attributes", row.Attributes},
                                  {"flags", AttributeNames(row.Attributes)},
                                  {"value", row.Value.ToUtf8()}});
        components.push_back({{"name", described(*c)},
                              {"class", c->ClassName().ToUtf8()},
                              {"properties", properties}});
    }
    cli::print_json_line({{"palette", palette}, {"components", components}});
}

// Runs the editor of COMPONENT.PROPERTY and saves the form file when the value changed.
void edit_property(TDesignHost& host, TComponent& root, const std::string& target,
                   const AnsiString& formFile) {
    const auto dot = target.find('.');
    if (dot == std::string::npos) throw EInvalidOperation::Utf8("--edit takes COMPONENT.PROPERTY");
    const AnsiString name = AnsiString::FromUtf8(target.substr(0, dot));
    TComponent* component = AnsiSameText(name, root.Name()) ? &root : root.FindComponent(name);
    if (!component)
        throw EInvalidOperation::Utf8("the form file has no component '" + target.substr(0, dot) + "'");
    host.Select({component});
    host.Edit(AnsiString::FromUtf8(target.substr(dot + 1)));
    if (host.IsModified()) host.SaveFormFile(formFile);
}

}  // namespace

int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    cli::DesignOptions o;
    bool version = false;
    CLI::App app("", "scribix design");
    cli::define_design(app, o, version);
    auto check = [&o](const CLI::App&) -> std::string {
        if (o.form_file.empty()) return "a form file is needed";
        if (o.gui && (o.json || !o.edit.empty())) return "--gui goes without --json and --edit";
        return "";
    };
    if (std::optional<int> done = cli::parse_arguments(app, argc, argv, version, check)) return *done;
    try {
        const ScribpakQtModule* gui = nullptr;
        std::string problem;
        if (!o.gui) {
            UseTerminalWidgetset();
        } else if (gui = cli::use_qt_module(problem); !gui) {
            std::fprintf(stderr, "scribix design: --gui: cannot show windows: %s\n", problem.c_str());
            return 2;
        }
        const std::string package = o.package.empty() ? default_package() : o.package;
        TDesignHost host;
        register_conninfo_property(host.Registry());
        host.LoadPackage(AnsiString::FromUtf8(package));
        const AnsiString file = AnsiString::FromUtf8(o.form_file);
        TComponent& root = host.LoadFormFile(file);
        if (gui) {
            gui->RunDesignWindow(host, file);
            return 0;
        }
        if (!o.edit.empty()) edit_property(host, root, o.edit, file);
        if (o.json)
            print_json(host, root);
        else
            print_text(host, root);
    } catch (const ESettingError& e) {
        std::fprintf(stderr, "scribix design: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scribix design: %s\n", e.what());
        return 1;
    }
    return 0;
}
