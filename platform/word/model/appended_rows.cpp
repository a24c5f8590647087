#include "platform/word/model/detail/appended_rows.h"

#include <algorithm>
#include <cstring>

namespace scribpak::word {
namespace {

// A record: the cell count as 4 bytes, then per cell its length (7 bits a byte, low first) and
// its bytes. The count has a fixed width so that a cell can be added to the last record in place.
constexpr std::size_t kCountSize = sizeof(std::uint32_t);

std::uint32_t read_count(const char* p) {
    std::uint32_t count;
    std::memcpy(&count, p, kCountSize);
    return count;
}

void write_count(char* p, std::uint32_t count) { std::memcpy(p, &count, kCountSize); }

void append_length(std::string& out, std::size_t n) {
    while (n >= 0x80) {
        out += static_cast<char>((n & 0x7f) | 0x80);
        n >>= 7;
    }
    out += static_cast<char>(n);
}

std::size_t length_size(std::size_t n) {
    std::size_t bytes = 1;
    while (n >= 0x80) ++bytes, n >>= 7;
    return bytes;
}

// Reads the cell at p and moves p past it.
std::string_view next_cell(const char*& p) {
    std::size_t n = 0;
    for (int shift = 0;; shift += 7) {
        auto byte = static_cast<unsigned char>(*p++);
        n |= static_cast<std::size_t>(byte & 0x7f) << shift;
        if (byte < 0x80) break;
    }
    std::string_view cell(p, n);
    p += n;
    return cell;
}

// The record that starts at start.
std::string_view record_at(const char* start) {
    const char* p = start + kCountSize;
    for (std::uint32_t i = read_count(start); i > 0; --i) next_cell(p);
    return {start, static_cast<std::size_t>(p - start)};
}

}  // namespace

void AppendedRows::add() { rows_.push_back(kNoRecord); }

std::string_view AppendedRows::record(int row) const {
    Offset at = rows_[row];
    if (at == kNoRecord) return {};
    return record_at(blocks_[at >> 32].data() + (at & 0xffffffffu));
}

std::string_view AppendedRows::text(int row, int column) const {
    std::string_view rec = record(row);
    if (rec.empty() || static_cast<std::uint32_t>(column) >= read_count(rec.data())) return {};
    const char* p = rec.data() + kCountSize;
    for (int i = 0; i < column; ++i) next_cell(p);
    return next_cell(p);
}

void AppendedRows::cells(int row, std::vector<std::string_view>& out) const {
    out.clear();
    std::string_view rec = record(row);
    if (rec.empty()) return;
    const char* p = rec.data() + kCountSize;
    for (std::uint32_t i = read_count(rec.data()); i > 0; --i) out.push_back(next_cell(p));
}

void AppendedRows::set_text(int row, int column, std::string_view text) {
    const std::string_view old = record(row);
    const std::uint32_t count = old.empty() ? 0 : read_count(old.data());
    const bool last = !old.empty() && (rows_[row] >> 32) == blocks_.size() - 1 &&
                      old.data() + old.size() == blocks_.back().data() + blocks_.back().size();
    // Cells written in order onto the newest row, as a fill writes them: added in place.
    const std::size_t added = length_size(text.size()) + text.size();
    if (last && static_cast<std::uint32_t>(column) == count && blocks_.back().size() + added <= kBlock) {
        std::string& block = blocks_.back();
        write_count(block.data() + (rows_[row] & 0xffffffffu), count + 1);
        append_length(block, text.size());
        block.append(text);
        live_bytes_ += added;
        return;
    }
    scratch_.assign(kCountSize, '\0');
    const std::uint32_t new_count = std::max<std::uint32_t>(count, static_cast<std::uint32_t>(column) + 1);
    write_count(scratch_.data(), new_count);
    const char* p = old.empty() ? nullptr : old.data() + kCountSize;
    for (std::uint32_t i = 0; i < new_count; ++i) {
        std::string_view cell = i < count ? next_cell(p) : std::string_view();
        if (i == static_cast<std::uint32_t>(column)) cell = text;
        append_length(scratch_, cell.size());
        scratch_.append(cell);
    }
    live_bytes_ -= old.size();
    if (last) drop_last_record(row);
    else dead_bytes_ += old.size();
    rows_[row] = append_record(scratch_);
    live_bytes_ += scratch_.size();
    compact_if_worth_it();
}

AppendedRows::Offset AppendedRows::append_record(std::string_view bytes) {
    // A block holds records up to kBlock bytes, or one larger record alone.
    if (blocks_.empty() || blocks_.back().size() + bytes.size() > kBlock) {
        blocks_.emplace_back().reserve(std::max(kBlock, bytes.size()));
    }
    std::string& block = blocks_.back();
    Offset at = (static_cast<Offset>(blocks_.size() - 1) << 32) | block.size();
    block.append(bytes);
    return at;
}

void AppendedRows::drop_last_record(int row) {
    blocks_.back().resize(rows_[row] & 0xffffffffu);
    if (blocks_.back().empty()) blocks_.pop_back();
    rows_[row] = kNoRecord;
}

void AppendedRows::compact_if_worth_it() {
    if (dead_bytes_ <= live_bytes_ || dead_bytes_ < kBlock) return;
    std::vector<std::string> old = std::move(blocks_);
    blocks_.clear();
    for (Offset& at : rows_) {
        if (at == kNoRecord) continue;
        at = append_record(record_at(old[at >> 32].data() + (at & 0xffffffffu)));
    }
    dead_bytes_ = 0;
}

}  // namespace scribpak::word
