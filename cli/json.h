// JSON text for the command's --json outputs, written with nlohmann's JSON as the manifests are.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>

namespace scribpak::cli {

// A JSON value whose object keys keep the order they were set in.
using Json = nlohmann::ordered_json;

// Prints value on one line of standard output: compact, UTF-8 as it is, a byte that is not
// UTF-8 replaced by U+FFFD.
inline void print_json_line(const Json& value) {
    std::puts(value.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
}

}  // namespace scribpak::cli
