// The scribix command: its arguments parsed, then the command given run.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

using namespace scribpak::cli;

namespace {

std::string check(const CLI::App& command, const Options& o) {
    const std::string name = command.get_name();
    if (!command.get_parent()) return "a command is needed";
    if (name == "run") return check_run_options(o.run);
    if (name == "inspect" && o.inspect.templ.empty()) return "a template is needed";
    if (name == "design" && o.design.form_file.empty()) return "a form file is needed";
    if (name == "template") return "a command is needed: new";
    if (name == "shards") return "a command is needed: check";
    if (name == "check" && o.shards.out.empty()) return "the output folder is needed";
    if (name == "new") {
        if (o.templ.out.empty()) return "the file to write is needed";
        if (!o.templ.columns.empty() && o.templ.count() > 0) return "give either --columns or a source";
        return check_source_options(o.templ, true);
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    scribpak::SetCommandLine(argc, argv);
    Options o;
    CLI::App app("", "scribix");
    define_scribix(app, o);
    if (std::optional<int> done =
            parse_arguments(app, argc, argv, o.version, [&o](const CLI::App& c) { return check(c, o); }))
        return *done;
    const std::string command = app.get_subcommands().front()->get_name();
    // Each command catches the failures it expects; anything else still ends in a message and
    // exit 1, never in an uncaught exception.
    try {
        if (command == "run") return run_main(o.run);
        if (command == "inspect") return inspect_main(o.inspect);
        if (command == "template") return template_new_main(o.templ);
        if (command == "shards") return shards_check_main(o.shards);
        const std::vector<std::string> args(argv + 2, argv + argc);
        return design_main(args);
    } catch (...) {
        std::fprintf(stderr, "scribix %s: %s\n", command.c_str(), scribpak::CurrentExceptionText().c_str());
        return 1;
    }
}
