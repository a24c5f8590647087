// Rules for the names of parts inside a package.
#pragma once

#include <string>
#include <string_view>

namespace scribpak::word {

// What is wrong with a part name as stored in a zip ("" when nothing is): empty, absolute
// ("/x", "C:x"), a backslash, a NUL, or an empty, "." or ".." segment. A trailing '/' (a
// folder entry) is allowed.
std::string part_name_fault(std::string_view name);

// The key under which part names compare: ASCII letters lowered, one leading '/' dropped.
std::string fold_part_name(std::string_view name);
// Whether two part names compare equal (fold_part_name of each is the same).
bool same_part_name(std::string_view a, std::string_view b);

}  // namespace scribpak::word
