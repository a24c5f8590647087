#include "cli/record_names.h"

#include <algorithm>
#include <cctype>

#include "platform/rtl/exceptions.h"

namespace scribpak::cli {
namespace {

constexpr std::string_view kDocx = ".docx";

bool ends_with_docx(std::string_view name) {
    if (name.size() < kDocx.size()) return false;
    std::string_view tail = name.substr(name.size() - kDocx.size());
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != kDocx[i]) return false;
    return true;
}

// The length of the well-formed UTF-8 character at s[i], or 0 when the bytes there are none.
std::size_t character_length(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                        : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

// The length of the separator or control character at s[i] (C0, DEL, and C1 as UTF-8 writes
// it: C2 80 to C2 9F), or 0 when there is none.
std::size_t unsafe_length(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return 1;
    const bool c1 = c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(s[i + 1]) <= 0x9F;
    return c1 ? 2 : 0;
}

std::uint64_t fnv1a(std::string_view s) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return h;
}

}  // namespace

std::string safe_file_name(std::string_view utf8) {
    std::string_view stem = utf8;
    std::string_view extension = kDocx;
    if (ends_with_docx(utf8)) {
        stem = utf8.substr(0, utf8.size() - kDocx.size());
        extension = utf8.substr(stem.size());
    }
    std::string out;
    for (std::size_t i = 0; i < stem.size();) {
        const std::size_t unsafe = unsafe_length(stem, i);
        const std::size_t character = character_length(stem, i);
        const bool replace = unsafe > 0 || character == 0 || (out.empty() && (stem[i] == '.' || stem[i] == '-'));
        const std::size_t n = unsafe > 0 ? unsafe : std::max<std::size_t>(character, 1);
        if (out.size() + (replace ? 1 : n) > kMaxNameStem) break;
        out.append(replace ? std::string_view("_") : stem.substr(i, n));
        i += n;
    }
    if (out.empty()) out = "_";
    return out + std::string(extension);
}

std::string with_suffix(const std::string& name, int n) {
    const std::size_t dot = name.rfind('.');
    const std::size_t at = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, at) + "-" + std::to_string(n) + name.substr(at);
}

NamePattern::NamePattern(std::string_view pattern) {
    auto fail = [&](const std::string& why) {
        throw EConvertError::Utf8("the name pattern \"" + std::string(pattern) + "\" " + why);
    };
    std::string literal;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            literal += c;
            ++i;
        } else if (c == '{') {
            const std::size_t close = pattern.find('}', i);
            if (close == std::string_view::npos) fail("has a { with no }");
            const std::string field(pattern.substr(i + 1, close - i - 1));
            if (field.empty()) fail("has an empty {}: write the name of a field in it");
            if (field.find('{') != std::string::npos) fail("has a { inside {}");
            if (!literal.empty()) pieces_.push_back({std::move(literal)});
            literal.clear();
            pieces_.push_back({field, true});
            i = close;
        } else if (c == '}') {
            fail("has a } with no {; write }} for a brace");
        } else {
            literal += c;
        }
    }
    if (!literal.empty()) pieces_.push_back({std::move(literal)});
}

void NamePattern::check_fields(const TDataSet& data) const {
    for (const Piece& p : pieces_) {
        if (!p.field || data.FindField(AnsiString::FromUtf8(p.text))) continue;
        std::string fields;
        for (int i = 0; i < data.FieldCount(); ++i)
            fields += (i ? ", " : "") + data.Fields(i)->FieldName().ToUtf8();
        throw EDatabaseError::Utf8("the name pattern uses {" + p.text + "}, but the data has no such field (its fields: " +
                                   fields + ")");
    }
}

std::string NamePattern::expand(const TDataSet& data) const {
    std::string name;
    for (const Piece& p : pieces_)
        name += p.field ? data.FieldByName(AnsiString::FromUtf8(p.text))->AsString().ToUtf8() : p.text;
    return safe_file_name(name);
}

std::string RecordNames::take(const std::string& name) {
    const std::uint64_t hash = fnv1a(name);
    if (insert(hash)) return name;
    int& last = last_suffix_.try_emplace(hash, 1).first->second;
    for (;;) {
        const std::string candidate = with_suffix(name, ++last);
        if (insert(fnv1a(candidate))) return candidate;
    }
}

void RecordNames::clear() {
    slots_.clear();
    size_ = 0;
    last_suffix_.clear();
}

bool RecordNames::insert(std::uint64_t hash) {
    if (hash == 0) hash = 1;  // 0 marks an empty slot
    if (2 * (size_ + 1) > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (slots_[i] == hash) return false;
        if (slots_[i] == 0) {
            slots_[i] = hash;
            ++size_;
            return true;
        }
    }
}

void RecordNames::grow() {
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(old.size() * 2, 1024), 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::uint64_t hash : old) {
        if (hash == 0) continue;
        std::size_t i = hash & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = hash;
    }
}

}  // namespace scribpak::cli
