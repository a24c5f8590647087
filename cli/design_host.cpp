// scribix-design: the design host on the command line. It loads the library's package, lists
// the palette and the published properties of a form file's components with their editors,
// and runs a property's editor (file dialog, about box), saving the form file afterwards.
//
//     scribix design FORMFILE [--json] [--edit COMPONENT.PROPERTY] [--package FILE]
//     scribix design --gui FORMFILE [--package FILE]      the same as a window
//
// `scribix design` runs this program, which must not link the library's units itself: the
// package brings them, and this program gives the package the platform layers.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/json.h"
#include "platform/designintf/designhost.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"
#include "platform/widgetset/qt/design_window.h"
#include "platform/widgetset/qt/qt_widgetset.h"
#include "platform/widgetset/terminal.h"

using namespace scribpak;

namespace {

constexpr const char* kUsage =
    "usage: scribix design FORMFILE [--json] [--edit COMPONENT.PROPERTY] [--package FILE]\n"
    "       scribix design --gui FORMFILE [--package FILE]\n";

// The package named by SCRIBPAK_PACKAGE, else the one installed with this program, else the one
// of the build tree.
std::string DefaultPackage() {
    if (const char* env = std::getenv("SCRIBPAK_PACKAGE")) return env;
    const std::string dir = ExtractFilePath(ParamStr(0)).ToUtf8();
    const std::string installed = dir + SCRIBPAK_INSTALLED_PACKAGE;
    if (FileExists(AnsiString::FromUtf8(installed))) return installed;
    return dir + "../scribpak/scribpak.so";
}

// The components a form file holds: the root, then the components it owns.
std::vector<TComponent*> FormComponents(TComponent& root) {
    std::vector<TComponent*> all{&root};
    for (int i = 0; i < root.ComponentCount(); ++i) all.push_back(root.Components(i));
    return all;
}

std::string Described(const TComponent& c) {
    return c.Name().IsEmpty() ? c.ClassName().ToUtf8() : c.Name().ToUtf8();
}

void PrintText(TDesignHost& host, TComponent& root) {
    std::puts("palette:");
    for (const TPalettePage& page : host.Registry().Palette()) {
        std::printf("  %s:", page.Name.ToUtf8().c_str());
        for (const TClassInfo* cls : page.Classes) std::printf(" %s", cls->Name().ToUtf8().c_str());
        std::puts("");
    }
    for (TComponent* c : FormComponents(root)) {
        host.Select({c});
        std::printf("%s: %s\n", Described(*c).c_str(), c->ClassName().ToUtf8().c_str());
        for (const TPropertyRow& row : host.Properties())
            std::printf("  %-16s %-20s %5u  %s\n", row.Name.ToUtf8().c_str(),
                        row.EditorClass.ToUtf8().c_str(), row.Attributes, row.Value.ToUtf8().c_str());
    }
}

void PrintJson(TDesignHost& host, TComponent& root) {
    using cli::json_string;
    std::string out = "{\"palette\":{";
    const char* pageSep = "";
    for (const TPalettePage& page : host.Registry().Palette()) {
        out += pageSep;
        out += json_string(page.Name.ToUtf8());
        out += ":[";
        const char* classSep = "";
        for (const TClassInfo* cls : page.Classes) {
            out += classSep;
            out += json_string(cls->Name().ToUtf8());
            classSep = ",";
        }
        out += "]";
        pageSep = ",";
    }
    out += "},\"components\":[";
    const char* componentSep = "";
    for (TComponent* c : FormComponents(root)) {
        host.Select({c});
        out += componentSep;
        out += "{\"name\":";
        out += json_string(Described(*c));
        out += ",\"class\":";
        out += json_string(c->ClassName().ToUtf8());
        out += ",\"properties\":[";
        const char* rowSep = "";
        for (const TPropertyRow& row : host.Properties()) {
            out += rowSep;
            out += "{\"name\":";
            out += json_string(row.Name.ToUtf8());
            out += ",\"editor\":";
            out += json_string(row.EditorClass.ToUtf8());
            out += ",\"attributes\":";
            out += std::to_string(row.Attributes);
            out += ",\"value\":";
            out += json_string(row.Value.ToUtf8());
            out += "}";
            rowSep = ",";
        }
        out += "]}";
        componentSep = ",";
    }
    out += "]}";
    std::puts(out.c_str());
}

// Runs the editor of COMPONENT.PROPERTY and saves the form file when the value changed.
void EditProperty(TDesignHost& host, TComponent& root, const std::string& target,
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
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string formFile, edit, package = DefaultPackage();
    bool json = false, gui = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") json = true;
        else if (args[i] == "--gui") gui = true;
        else if (args[i] == "--edit" && i + 1 < args.size()) edit = args[++i];
        else if (args[i] == "--package" && i + 1 < args.size()) package = args[++i];
        else if (formFile.empty() && !args[i].starts_with("--")) formFile = args[i];
        else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (formFile.empty() || (gui && (json || !edit.empty()))) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!gui) {
        UseTerminalWidgetset();
    } else if (const std::string problem = QtDisplayProblem(); !problem.empty()) {
        std::fprintf(stderr, "scribix design: --gui: cannot show windows: %s\n", problem.c_str());
        return 2;
    } else {
        UseQtWidgetset();
    }
    try {
        TDesignHost host;
        host.LoadPackage(AnsiString::FromUtf8(package));
        const AnsiString file = AnsiString::FromUtf8(formFile);
        TComponent& root = host.LoadFormFile(file);
        if (gui) {
            qt::DesignWindow(host, file).Run();
            return 0;
        }
        if (!edit.empty()) EditProperty(host, root, edit, file);
        if (json)
            PrintJson(host, root);
        else
            PrintText(host, root);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scribix design: %s\n", e.what());
        return 1;
    }
    return 0;
}
