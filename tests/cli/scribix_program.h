// The built scribix, run as a child, and the small template the command-line tests fill.
#pragma once

#include <string>
#include <vector>

#include "platform/word/programs/detail/process.h"

namespace scribpak::testing {

inline const std::string kReport = SCRIBPAK_SOURCE_DIR "/tests/fixtures/report.docx";

// scribix with these arguments, its output and exit code.
inline word::ProcessResult scribix(const std::vector<std::string>& args) {
    return word::run_process(SCRIBIX_PATH, args);
}

// scribix run with these arguments.
inline word::ProcessResult scribix_run(std::vector<std::string> args) {
    args.insert(args.begin(), "run");
    return scribix(args);
}

}  // namespace scribpak::testing
