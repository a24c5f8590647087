// What each command's help says below its options: how it works, the environment it reads,
// its exit status and examples. The manual page puts each part under its own heading.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace scribpak::cli {

using NamedLines = std::vector<std::pair<std::string, std::string>>;

struct CommandNotes {
    std::string description;  // a few lines, "" for none
    NamedLines environment;   // variable, what it does
    NamedLines exit_status;   // code, what it means
    NamedLines examples;      // command line, what it does
};

// The notes of each command, by the names of the commands down to it ("template new").
CommandNotes scribix_notes();
CommandNotes run_notes();
CommandNotes inspect_notes();
CommandNotes design_notes();
CommandNotes template_notes();
CommandNotes template_new_notes();
CommandNotes shards_notes();
CommandNotes shards_check_notes();

// The notes as the help shows them, below the options.
std::string notes_help(const CommandNotes& notes);

}  // namespace scribpak::cli
