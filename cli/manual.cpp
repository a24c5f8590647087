// scribix-manual OUTDIR: writes the manual pages of scribix and of each of its commands
// (OUTDIR/man1/scribix-run.1, ...) and its bash completion (OUTDIR/bash-completion/scribix),
// from the same definitions that the program parses its arguments with. Run by the build.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/options.h"

namespace {

using scribpak::cli::Options;
namespace fs = std::filesystem;

std::vector<const CLI::App*> commands_of(const CLI::App& app) {
    std::vector<const CLI::App*> all{&app};
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
        for (const CLI::App* c : commands_of(*sub)) all.push_back(c);
    return all;
}

// The names of the commands from the program's down to this one: {"scribix", "template", "new"}.
std::vector<std::string> path_of(const CLI::App& command) {
    std::vector<std::string> path;
    for (const CLI::App* c = &command; c; c = c->get_parent()) path.insert(path.begin(), c->get_name());
    return path;
}

const CLI::App& root_of(const CLI::App& command) {
    return command.get_parent() ? root_of(*command.get_parent()) : command;
}

std::string joined(const std::vector<std::string>& words, const std::string& separator) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : separator) + w;
    return text;
}

// Text for roff: backslashes and hyphens escaped, and no line starting as a request.
std::string roff(const std::string& text) {
    std::string out;
    bool line_start = true;
    for (char c : text) {
        if (line_start && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
        line_start = c == '\n';
    }
    return out;
}

// A section of tagged paragraphs: the name in bold (a command line: as code, on a line of its
// own), then what it means.
std::string section(const char* heading, const scribpak::cli::NamedLines& lines, bool commands) {
    if (lines.empty()) return "";
    std::string out = ".SH " + std::string(heading) + "\n";
    for (const auto& [name, meaning] : lines) {
        if (commands)
            out += ".PP\n.nf\n\\fB" + roff(name) + "\\fR\n.fi\n.RS\n" + roff(meaning) + "\n.RE\n";
        else
            out += ".TP\n\\fB" + roff(name) + "\\fR\n" + roff(meaning) + "\n";
    }
    return out;
}

std::string man_page(const CLI::App& command) {
    const std::string page = joined(path_of(command), "-");
    std::string upper = page;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string usage = scribpak::cli::usage_of(command);
    for (const char* prefix : {"usage: ", "       "})
        for (std::size_t at; (at = usage.find(prefix)) != std::string::npos;) usage.erase(at, 7);

    std::string out = ".TH " + upper + " 1 \"\" \"" + scribpak::cli::kVersion + "\" \"User Commands\"\n";
    out += ".SH NAME\n" + roff(page) + " \\- " + roff(command.get_description()) + "\n";
    out += ".SH SYNOPSIS\n.nf\n" + roff(usage) + "\n.fi\n";
    const scribpak::cli::CommandNotes& notes = scribpak::cli::notes_of(command);
    if (!notes.description.empty()) out += ".SH DESCRIPTION\n" + roff(notes.description) + "\n";
    out += ".SH OPTIONS\n";
    for (const CLI::Option* option : command.get_options()) {
        std::string names = option->get_name(true, true);
        out += ".TP\n\\fB" + roff(names) + "\\fR";
        if (!option->get_type_name().empty() && option->nonpositional())
            out += " \\fI" + roff(option->get_type_name()) + "\\fR";
        out += "\n" + roff(option->get_description()) + "\n";
    }
    std::vector<std::string> commands;
    for (const CLI::App* sub : command.get_subcommands([](const CLI::App*) { return true; })) {
        out += commands.empty() ? ".SH COMMANDS\n" : "";
        commands.push_back(sub->get_name());
        out += ".TP\n\\fB" + roff(sub->get_name()) + "\\fR\n" + roff(sub->get_description()) + "\n";
    }
    out += section("ENVIRONMENT", notes.environment, false);
    out += section("EXIT STATUS", notes.exit_status, false);
    out += section("EXAMPLES", notes.examples, true);
    out += ".SH SEE ALSO\n";
    std::vector<std::string> others;
    for (const CLI::App* c : commands_of(root_of(command)))
        if (c != &command) others.push_back("\\fB" + roff(joined(path_of(*c), "-")) + "\\fR(1)");
    return out + joined(others, ",\n") + "\n.PP\nThe full guide: " + roff(SCRIBPAK_DOC_DIR) +
           "/README.md\n";
}

// The words that the option's value completes to: "file", "dir" or nothing.
const char* value_kind(const CLI::Option& option) {
    const std::string type = option.get_type_name();
    if (type == "FILE" || type == "REPORT.dfm" || type == "TEMPLATE" || type == "FORMFILE") return "file";
    if (type == "DIR") return "dir";
    return "";
}

std::string bash_completion(const CLI::App& app) {
    std::string paths, cases, choice_cases;
    for (const CLI::App* command : commands_of(app)) {
        std::vector<std::string> words = path_of(*command);
        words.erase(words.begin());
        const std::string path = joined(words, " ");
        if (!path.empty()) paths += (paths.empty() ? "" : "|") + std::string("\" ") + path + "\"";
        std::vector<std::string> options, files, dirs, values, subcommands;
        for (const CLI::Option* option : command->get_options()) {
            if (!option->nonpositional()) continue;
            std::vector<std::string> names;
            for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
            for (const std::string& name : option->get_snames()) names.push_back("-" + name);
            options.insert(options.end(), names.begin(), names.end());
            if (option->get_type_name().empty()) continue;
            const std::string kind = value_kind(*option);
            auto& into = kind == "file" ? files : kind == "dir" ? dirs : values;
            into.insert(into.end(), names.begin(), names.end());
            if (const std::vector<std::string> choices = scribpak::cli::value_choices(*option);
                !choices.empty())
                for (const std::string& name : names)
                    choice_cases += "        \"" + (path.empty() ? "" : " " + path) + " " + name +
                                    "\") mapfile -t COMPREPLY < <(compgen -W \"" +
                                    joined(choices, " ") + "\" -- \"$cur\"); return ;;\n";
        }
        for (const CLI::App* sub : command->get_subcommands([](const CLI::App*) { return true; }))
            subcommands.push_back(sub->get_name());
        cases += "        \"" + (path.empty() ? "" : " " + path) + "\")\n            options=\"" + joined(options, " ") +
                 "\" files=\"" + joined(files, " ") + "\" dirs=\"" + joined(dirs, " ") + "\"\n            values=\"" +
                 joined(values, " ") + "\" commands=\"" + joined(subcommands, " ") + "\" ;;\n";
    }
    return "# bash completion of scribix and scribix-design, made from their option definitions.\n"
           "_scribix() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} path=\"\" i "
           "prefix=\"\"\n"
           "    # --opt=value: the value is completed, split off by readline (COMP_WORDBREAKS has "
           "=) or not.\n"
           "    if [[ $cur == --*=* ]]; then\n"
           "        prev=${cur%%=*} cur=${cur#*=}\n"
           "        [[ $COMP_WORDBREAKS == *=* ]] || prefix=\"$prev=\"\n"
           "    elif [[ $cur == = ]]; then\n"
           "        cur=\"\"\n"
           "    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then\n"
           "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
           "    fi\n"
           "    # scribix-design takes the options of scribix design.\n"
           "    [[ ${COMP_WORDS[0]##*/} == scribix-design ]] && path=\" design\"\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        case \"$path ${COMP_WORDS[i]}\" in\n"
           "            " +
           paths +
           ") path=\"$path ${COMP_WORDS[i]}\" ;;\n"
           "        esac\n"
           "    done\n"
           "    local options=\"\" files=\"\" dirs=\"\" values=\"\" commands=\"\"\n"
           "    case \"$path\" in\n" +
           cases +
           "    esac\n"
           "    COMPREPLY=()\n"
           "    _scribix_value \"$path\" \"$prev\" \"$cur\" \"$files\" \"$dirs\" \"$values\" && {\n"
           "        [[ -n $prefix ]] && COMPREPLY=(\"${COMPREPLY[@]/#/$prefix}\")\n"
           "        return\n"
           "    }\n"
           "    if [[ $cur == -* ]]; then\n"
           "        mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n"
           "    elif [[ -n $commands ]]; then\n"
           "        mapfile -t COMPREPLY < <(compgen -W \"$commands\" -- \"$cur\")\n"
           "    else\n"
           "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
           "    fi\n"
           "}\n"
           "# The value of the option prev, when it takes one: true, with the candidates in "
           "COMPREPLY.\n"
           "_scribix_value() {\n"
           "    local path=$1 prev=$2 cur=$3\n"
           "    case \"$path $prev\" in\n" +
           choice_cases +
           "    esac\n"
           "    case \" $4 \" in *\" $prev \"*) mapfile -t COMPREPLY < <(compgen -f -- \"$cur\"); "
           "return 0 ;; esac\n"
           "    case \" $5 \" in *\" $prev \"*) mapfile -t COMPREPLY < <(compgen -d -- \"$cur\"); "
           "return 0 ;; esac\n"
           "    case \" $6 \" in *\" $prev \"*) return 0 ;; esac\n"
           "    return 1\n"
           "}\n"
           "complete -o filenames -F _scribix scribix scribix-design\n";
}

bool write(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    out.close();
    if (out) return true;
    std::fprintf(stderr, "scribix-manual: cannot write %s\n", file.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: scribix-manual OUTDIR\n", stderr);
        return 2;
    }
    Options o;
    CLI::App app("", "scribix");
    scribpak::cli::define_scribix(app, o);
    const fs::path dir = argv[1];
    std::error_code ec;
    fs::create_directories(dir / "man1", ec);
    fs::create_directories(dir / "bash-completion", ec);
    for (const CLI::App* command : commands_of(app))
        if (!write(dir / "man1" / (joined(path_of(*command), "-") + ".1"), man_page(*command))) return 1;
    return write(dir / "bash-completion" / "scribix", bash_completion(app)) ? 0 : 1;
}
