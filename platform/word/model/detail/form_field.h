// Reading and writing the result of a legacy form field (text, check box, drop-down) in the
// main document's tree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/word/model/detail/main_index.h"

namespace scribpak::word {

// The field's text; "1"/"0" for a check box; the selected entry of a drop-down.
std::string field_result(const FieldInfo& field);
// Writes a cleaned text: a text field's result runs are replaced (keeping the first result run's
// formatting), a check box takes "1"/"0"/"True"/"False", a drop-down selects the entry of that
// text. label names the field in errors.
void set_field_result(const FieldInfo& field, std::string_view text, const std::string& label);
// Positions in `all` of the fields whose start lies in the result that writing field's text
// replaces: they are removed with it.
std::vector<std::size_t> fields_in_result(const FieldInfo& field, const std::vector<FieldInfo>& all);

}  // namespace scribpak::word
