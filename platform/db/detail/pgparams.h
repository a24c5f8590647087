// PostgreSQL's numbered parameters for the :name parameters of an SQL text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/ansistring.h"

namespace scribpak {

struct NumberedSql {
    std::string sql;                 // with $1, $2, ... in place of the parameters
    std::vector<std::string> names;  // names[n - 1] is the parameter written $n
};

// Finds :name (a letter or '_' after the colon, then letters, digits, '_' or non-ASCII) outside
// string constants ('...', E'...', $tag$...$tag$), quoted names and comments; "::" is a cast.
// A name used twice gets one number. EDatabaseError, starting with where, when the SQL already
// has a numbered parameter ($1): the two kinds cannot be mixed.
NumberedSql NumberParams(std::string_view sql, const AnsiString& where);

}  // namespace scribpak
