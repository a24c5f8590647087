// Parts that a document made from a template writes anew rather than copies, one function each.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace scribpak::word {

// The time as core properties hold it (W3CDTF, UTC to the second): "2026-12-24T01:02:03Z".
std::string w3cdtf(std::time_t when);

// The core properties part of a new document saved at `saved` (a w3cdtf time), from its
// template's (the template's own XML, or "" when it has none): created and modified at the
// save, revision 1, never printed; title, subject, creator and the rest as the template has them,
// whatever prefixes (or default namespaces) the template's part uses. A template part that is not
// core properties gives them whole.
std::string core_properties(std::string_view template_core, std::string_view saved);

}  // namespace scribpak::word
