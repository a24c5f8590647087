// Names of printed documents in a print folder: NNNN-<document name>.docx, numbered in print
// order. Numbers up to 9999 take four digits; a longer number is led by a letter that gives its
// width (a for 5 digits, b for 6, ...), so that names sort in print order in a plain listing
// (byte order, and the usual locales that put digits before letters):
//   0001-Document1.docx ... 9999-Document1.docx, a10000-Document1.docx ... b100000-...
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scribpak::word {

// "0042-" for 42, "a10000-" for 10000.
std::string print_prefix(std::uint64_t number);

// The number of a name that starts with a print prefix of any width, also one written without
// its width letter ("12345-x.docx"); nothing for other names.
std::optional<std::uint64_t> print_number(std::string_view file_name);

}  // namespace scribpak::word
