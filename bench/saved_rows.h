// Where the rows of a saved document's main part start, read without building its tree (a
// filled table of a million rows is far larger than a template may be).
#pragma once

#include <string>
#include <vector>

#include "platform/word/package/package.h"

namespace scribpak::bench {

struct SavedRows {
    std::string xml;                  // the main part
    std::vector<std::size_t> starts;  // of each <w:tr>, in document order
};

inline SavedRows saved_rows(const std::string& path) {
    word::PackageLimits limits;
    limits.max_part_size = limits.max_total_size = 16ull << 30;
    SavedRows rows{word::Package::open_file(path, limits)->read("word/document.xml"), {}};
    for (std::size_t at = rows.xml.find("<w:tr"); at != std::string::npos; at = rows.xml.find("<w:tr", at + 5))
        if (at + 5 < rows.xml.size() && (rows.xml[at + 5] == '>' || rows.xml[at + 5] == ' ')) rows.starts.push_back(at);
    return rows;
}

}  // namespace scribpak::bench
