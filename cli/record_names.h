// Names of per-record documents: made from a pattern over the record's fields, made safe as file
// names, and kept apart when two records come out with one name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/dataset.h"

namespace scribpak::cli {

// Longest stem a made name keeps, in bytes: room is left for a clash suffix, ".pdf" and the
// temporary name a document is written under, well inside the 255 bytes of a Linux file name.
constexpr std::size_t kMaxNameStem = 120;

// name as a file name that stays in its folder: separators, control characters and bytes that
// are not UTF-8 become '_', and so does a leading dot or dash; the stem is cut to kMaxNameStem bytes (at a character
// boundary); ".docx" is added unless the name ends in it; an empty stem becomes "_".
std::string safe_file_name(std::string_view utf8);

// "a.docx" with n = 2 gives "a-2.docx".
std::string with_suffix(const std::string& name, int n);

// A --name pattern: text with {FIELD} placeholders; {{ and }} are literal braces.
class NamePattern {
public:
    // EConvertError saying what is wrong with the pattern (an unmatched brace, an empty {}).
    explicit NamePattern(std::string_view pattern);
    // EDatabaseError naming the first placeholder that is no field of data, and its fields.
    void check_fields(const TDataSet& data) const;
    // The safe file name for the record data stands on.
    std::string expand(const TDataSet& data) const;

private:
    struct Piece {
        std::string text;
        bool field = false;
    };
    std::vector<Piece> pieces_;
};

// The names given so far in a run, so that each record gets its own: the first record with a
// name keeps it, the next ones get "-2", "-3", ... The choice depends only on the names in
// record order, so every task reading the same source gives each record the same name. Names
// are kept as 64-bit hashes in one open-addressed table, 16 to 32 bytes a record; two names with
// one hash only cost one of them a suffix.
class RecordNames {
public:
    // name, or its first suffixed form not given yet; either way it is given from now on.
    std::string take(const std::string& name);
    void clear();

private:
    bool insert(std::uint64_t hash);  // false when it was there
    void grow();

    std::vector<std::uint64_t> slots_;  // 0 for an empty slot; never more than half full
    std::size_t size_ = 0;
    std::unordered_map<std::uint64_t, int> last_suffix_;  // of the names given more than once
};

}  // namespace scribpak::cli
