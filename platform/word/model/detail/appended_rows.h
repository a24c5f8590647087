// The texts of the rows appended to a table, held compactly: each row is one record of bytes (a
// cell count, then each cell's length and text) in large blocks, found by an 8-byte offset. A
// row costs its text and a few bytes, not a string per cell, so a million rows stay small.
// Rows and columns are numbered from 0 here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scribpak::word {

class AppendedRows {
public:
    int size() const { return static_cast<int>(rows_.size()); }
    // A row with no text at the end.
    void add();
    // The text of a cell, or "" when it was never written. The view lasts until the next change.
    std::string_view text(int row, int column) const;
    void set_text(int row, int column, std::string_view text);
    // The texts of a row's cells up to its last written one; the views last until the next change.
    void cells(int row, std::vector<std::string_view>& out) const;

private:
    // Where a record starts: block index in the high half, position in the low half.
    using Offset = std::uint64_t;
    static constexpr Offset kNoRecord = ~Offset(0);
    static constexpr std::size_t kBlock = 1 << 20;

    std::string_view record(int row) const;
    // Appends a record to the last block (a new one when it does not fit) and returns its offset.
    Offset append_record(std::string_view bytes);
    // Drops the last record of the last block, which must be row's.
    void drop_last_record(int row);
    // Copies the live records into new blocks once the replaced ones outweigh them.
    void compact_if_worth_it();

    std::vector<std::string> blocks_;   // each filled up to its reserved size
    std::vector<Offset> rows_;          // by row; kNoRecord for a row with no text
    std::size_t live_bytes_ = 0;        // bytes of the records that rows_ points at
    std::size_t dead_bytes_ = 0;        // bytes of records replaced by a later copy
    std::string scratch_;               // a record being rebuilt
};

}  // namespace scribpak::word
