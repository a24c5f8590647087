// PostgreSQL connection texts shown to a person: the passwords they hold masked.
#pragma once

#include <string>

namespace scribpak {

// The connection text (UTF-8) as written, with the value of every password keyword (password,
// sslpassword) replaced by "********": in keyword=value form, and in a postgresql:// or
// postgres:// URI both the password of its user part and password parameters. A text with no
// password comes back unchanged.
std::string MaskedConnInfo(const std::string& connInfo);

}  // namespace scribpak
