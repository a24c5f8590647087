/*
 * Checks and compares the names of package parts. The check returns why a name is refused, worded
 * to follow the part's name in a message, or an empty string when it passes. The other functions
 * treat names as equal when they differ only in ASCII case or one leading slash.
 */
#include "platform/word/package/detail/part_name.h"

namespace scribpak::word {

std::string part_name_fault(std::string_view name) {
    if (name.empty()) return "has an empty name";
    if (name.front() == '/') return "has an absolute name";
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return "has an absolute name (a drive letter)";
    if (name.find('\\') != std::string_view::npos) return "has a backslash in its name";
    if (name.find('\0') != std::string_view::npos) return "has a NUL character in its name";
    // One trailing slash is allowed, so "a/" passes; "a//" becomes "a/", whose empty last segment
    // the loop still reaches because its bound is <=.
    if (name.back() == '/') name.remove_suffix(1);
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view segment = name.substr(start, end - start);
        if (segment == "..") return "has a \"..\" segment in its name";
        if (segment.empty() || segment == ".") return "has an empty or \".\" segment in its name";
        start = end + 1;
    }
    return {};
}

std::string fold_part_name(std::string_view name) {
    if (!name.empty() && name.front() == '/') name.remove_prefix(1);
    std::string folded(name);
    // Bytes of 0x80 and up, as in UTF-8 sequences, stay unchanged.
    for (auto& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// Must agree with fold_part_name: names equal here have the same fold there.
bool same_part_name(std::string_view a, std::string_view b) {
    if (!a.empty() && a.front() == '/') a.remove_prefix(1);
    if (!b.empty() && b.front() == '/') b.remove_prefix(1);
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace scribpak::word
