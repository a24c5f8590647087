#include "platform/word/model/detail/xml_text.h"

#include "platform/rtl/detail/utf8.h"

namespace scribpak::word {
namespace {

bool allowed(char32_t c) {
    if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD || c == 0xB || c == 0xC;
    if (c < 0xD800) return true;
    if (c < 0xE000) return false;
    if (c <= 0xFFFD) return true;
    return c >= 0x10000 && c <= 0x10FFFF;
}

// Length of the well-formed UTF-8 sequence at s[i] (its code point in c), or 0 when malformed
// (overlong forms included).
int decode_utf8(std::string_view s, std::size_t i, char32_t& c) {
    auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
        auto t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80) return 0;
        c = (c << 6) | (t & 0x3F);
    }
    if ((len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && c < 0x10000)) return 0;
    return len;
}

// Whether clean_utf8 drops what decode_utf8 read: a malformed sequence (len 0), a character XML
// forbids, or a vertical tab or form feed outside layout text.
bool is_dropped(int len, char32_t c, bool layout) {
    return len == 0 || !allowed(c) || (!layout && (c == 0xB || c == 0xC));
}

// Where the next sequence clean_utf8 drops starts, at or after from, with its length in len;
// npos when it keeps the rest of s.
std::size_t next_dropped(std::string_view s, std::size_t from, bool layout, std::size_t& len) {
    for (std::size_t i = from; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0x20 && b < 0x80) {  // printable ASCII: always kept
            ++i;
            continue;
        }
        char32_t c = 0;
        const int n = decode_utf8(s, i, c);
        len = n > 0 ? static_cast<std::size_t>(n) : 1;
        if (is_dropped(n, c, layout)) return i;
        i += len;
    }
    return std::string_view::npos;
}

// Appends s to out without its malformed sequences and the characters XML forbids (vertical tab
// and form feed are kept when layout is true); returns how many were dropped.
std::size_t clean_utf8(std::string_view s, std::string& out, bool layout) {
    std::size_t len = 0;
    std::size_t at = next_dropped(s, 0, layout, len);
    if (at == std::string_view::npos) {
        out.append(s);
        return 0;
    }
    out.reserve(out.size() + s.size());
    std::size_t dropped = 0;
    std::size_t kept = 0;  // start of the text not yet appended, all of it valid
    for (; at != std::string_view::npos; at = next_dropped(s, kept, layout, len)) {
        out.append(s.data() + kept, at - kept);
        ++dropped;
        kept = at + len;
    }
    out.append(s.data() + kept, s.size() - kept);
    return dropped;
}

void append_text_piece(std::string& out, std::string_view piece) {
    if (piece.empty()) return;
    bool preserve = piece.front() == ' ' || piece.back() == ' ';
    out += preserve ? "<w:t xml:space=\"preserve\">" : "<w:t>";
    append_escaped(out, piece);
    out += "</w:t>";
}

}  // namespace

std::size_t clean_text(std::u16string_view text, std::string& out) {
    std::size_t dropped = 0;
    // Room for the UTF-8: one byte for a unit below 0x80, at most three for any other (a
    // surrogate pair, two units, takes four). Exact for ASCII, so short texts stay inline.
    std::size_t room = text.size();
    for (char16_t unit : text)
        if (unit >= 0x80) room += 2;
    const std::size_t start = out.size();
    out.resize(start + room);
    char* end = out.data() + start;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (allowed(c))
            end = PutUtf8(end, c);
        else
            ++dropped;
    }
    out.resize(static_cast<std::size_t>(end - out.data()));
    return dropped;
}

std::size_t clean_text(std::string_view s, std::string& out) { return clean_utf8(s, out, true); }

bool is_clean_text(std::string_view utf8) {
    std::size_t len = 0;
    return next_dropped(utf8, 0, true, len) == std::string_view::npos;
}

std::size_t clean_xml_value(std::string_view s, std::string& out) { return clean_utf8(s, out, false); }

void append_utf8(std::string& out, char32_t c) {
    char buffer[4];
    out.append(buffer, static_cast<std::size_t>(PutUtf8(buffer, c) - buffer));
}

std::size_t invalid_utf8_at(std::string_view s) {
    char32_t c;
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {  // ASCII, most of any part
            ++i;
            continue;
        }
        int len = decode_utf8(s, i, c);
        if (len == 0 || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return i;
        i += len;
    }
    return std::string_view::npos;
}

void append_escaped(std::string& out, std::string_view text) {
    std::size_t start = 0;  // the text not yet appended, none of it escaped
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* escaped = nullptr;
        switch (text[i]) {
            case '&': escaped = "&amp;"; break;
            case '<': escaped = "&lt;"; break;
            case '>': escaped = "&gt;"; break;
            case '"': escaped = "&quot;"; break;
            case '\r': escaped = "&#13;"; break;
            case '\n': escaped = "&#10;"; break;
            case '\t': escaped = "&#9;"; break;
            default: continue;
        }
        out.append(text.data() + start, i - start);
        out += escaped;
        start = i + 1;
    }
    out.append(text.data() + start, text.size() - start);
}

void append_run_content(std::string& out, std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* mark = nullptr;
        switch (text[i]) {
            case '\t': mark = "<w:tab/>"; break;
            case '\v': case '\r': case '\n': mark = "<w:br/>"; break;
            case '\f': mark = "<w:br w:type=\"page\"/>"; break;
            default: continue;
        }
        append_text_piece(out, text.substr(start, i - start));
        out += mark;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    append_text_piece(out, text.substr(start));
}

// Whether text holds nothing to lay out or escape: no control character and none of &<>".
bool plain(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == '&' || c == '<' || c == '>' || c == '"') return false;
    return true;
}

void append_paragraphs(std::string& out, std::string_view text, std::string_view ppr,
                       std::string_view rpr) {
    if (!text.empty() && plain(text)) {  // most cells: one paragraph, one run, one piece
        out += "<w:p>";
        out += ppr;
        out += "<w:r>";
        out += rpr;
        out += text.front() == ' ' || text.back() == ' ' ? "<w:t xml:space=\"preserve\">" : "<w:t>";
        out += text;
        out += "</w:t></w:r></w:p>";
        return;
    }
    std::size_t start = 0;
    while (true) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        if (end == text.size()) end = std::string_view::npos;
        std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        out += "<w:p>";
        out += ppr;
        if (!line.empty()) {
            out += "<w:r>";
            out += rpr;
            append_run_content(out, line);
            out += "</w:r>";
        }
        out += "</w:p>";
        if (end == std::string_view::npos) break;
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
}

}  // namespace scribpak::word

namespace scribpak::word {

std::u16string utf16_from_utf8(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < len && i + k < s.size(); ++k) c = (c << 6) | (s[i + k] & 0x3F);
        i += len;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

}  // namespace scribpak::word
