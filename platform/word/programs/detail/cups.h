// Printing through the CUPS command line (lp), started without a shell.
#pragma once

#include <string>

namespace scribpak::word {

// Sends file to printer ("" for the default destination) with `lp -d PRINTER [-t TITLE] -- FILE`
// and returns the job id lp reports ("office-12"). Failures are EInOutError carrying lp's own
// message ("cannot print /x/r.pdf on office: lp: Error - The printer or class does not exist.").
std::string print_with_lp(const std::string& file, const std::string& printer,
                          const std::string& title = "");

}  // namespace scribpak::word
