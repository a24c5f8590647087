// Identifiers (component, class, property and handler names): ASCII letters, digits and '_',
// compared without regard to ASCII case.
#pragma once

#include <algorithm>
#include <string_view>

namespace scribpak {

constexpr char IdentLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

constexpr bool SameIdent(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return IdentLower(x) == IdentLower(y); });
}

// Orders names without regard to case, for maps keyed by name.
struct IdentLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return IdentLower(x) < IdentLower(y); });
    }
};

constexpr bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
constexpr bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// A letter or '_', then letters, digits and '_'.
constexpr bool IsValidIdent(std::string_view s) {
    return !s.empty() && IsIdentStart(s[0]) && std::all_of(s.begin(), s.end(), IsIdentChar);
}

}  // namespace scribpak
