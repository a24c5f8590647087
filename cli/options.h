// Every command and option of scribix, defined once: the parser, the help texts, the manual
// pages and the bash completion are all made from these definitions.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_notes.h"
#include "cli/run_options.h"

namespace CLI {
class App;
class Option;
}

namespace scribpak::cli {

constexpr int kBadUsage = 2;
constexpr const char* kVersion = "scribix 1.0.0.0";
constexpr const char* kRunUsage =
    "usage: scribix run REPORT.dfm [OPTIONS]\n"
    "       scribix run --template FILE SOURCE [OPTIONS]";

struct InspectOptions {
    std::string templ;
    bool json = false;
};

struct DesignOptions {
    std::string form_file;
    bool json = false;
    bool gui = false;     // the design window instead of printing
    std::string edit;     // COMPONENT.PROPERTY
    std::string package;  // "" for the default package
};

struct TemplateOptions : SourceOptions {
    std::string out;
    std::string heading;  // "" for the output file's name without its extension
    std::vector<std::string> field_names, columns;
    std::vector<std::string> merge_fields;  // --merge-fields A,B
};

struct ShardsOptions {
    std::string out;  // the output folder of a sharded run
};

struct Options {
    bool version = false;
    RunOptions run;
    InspectOptions inspect;
    DesignOptions design;
    TemplateOptions templ;
    ShardsOptions shards;
};

// The scribix program: its commands run, inspect, design, template (with new) and shards (with
// check).
void define_scribix(CLI::App& app, Options& o);
// The options of `scribix design`, on its subcommand or on the design host program itself.
void define_design(CLI::App& app, DesignOptions& o, bool& version);

// The values the completion offers for the option ("--encoding": the usual encodings); none for
// an option whose value is free or a file.
std::vector<std::string> value_choices(const CLI::Option& option);

// The notes below the options of app: its description, environment, exit status and examples.
const CommandNotes& notes_of(const CLI::App& app);

// The usage lines of app (the deepest command given), as its help and its errors show them.
std::string usage_of(const CLI::App& app);

// Why a parsed call is not valid (command is the deepest command given), or "" when it is.
using CallCheck = std::function<std::string(const CLI::App& command)>;

// Parses the arguments. Prints the help or the version (when version was set) on standard output
// and returns 0; prints the usage and what is wrong (an unknown option or command, a bad value,
// or what check says) on standard error and returns kBadUsage; or returns nullopt when the
// command is to run.
std::optional<int> parse_arguments(CLI::App& app, int argc, const char* const* argv, const bool& version,
                                   const CallCheck& check);

}  // namespace scribpak::cli
