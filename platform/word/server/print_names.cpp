/*
 * Writes and reads the numeric prefix that orders printed files, the reader taking more forms than
 * the writer makes.
 */
#include "platform/word/server/detail/print_names.h"

#include <charconv>

namespace scribpak::word {

std::string print_prefix(std::uint64_t number) {
    std::string digits = std::to_string(number);
    if (digits.size() <= 4) return std::string(4 - digits.size(), '0') + digits + "-";
    return std::string(1, static_cast<char>('a' + (digits.size() - 5))) + digits + "-";
}

std::optional<std::uint64_t> print_number(std::string_view name) {
    // A 64-bit number has at most 20 digits, so the width letter runs from 'a' (5 digits) to 'p'
    // (20).
    if (!name.empty() && name.front() >= 'a' && name.front() <= 'p') name.remove_prefix(1);
    std::uint64_t number = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (ec != std::errc() || end == name.data() || end == name.data() + name.size() || *end != '-')
        return std::nullopt;
    return number;
}

}  // namespace scribpak::word
