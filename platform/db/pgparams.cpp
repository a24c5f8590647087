#include "platform/db/detail/pgparams.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"

namespace scribpak {

namespace {

bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool IsNamePart(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the quoted text that starts at s[i] with quote q; '' (or "") inside is the quote
// itself, and with backslashes (E'...') a backslash escapes the next character.
std::size_t QuotedEnd(std::string_view s, std::size_t i, char q, bool backslashes) {
    for (++i; i < s.size(); ++i) {
        if (backslashes && s[i] == '\\') {
            ++i;
        } else if (s[i] == q) {
            if (i + 1 < s.size() && s[i + 1] == q) ++i;
            else return i + 1;
        }
    }
    return s.size();
}

// The end of a /* */ comment starting at s[i]; PostgreSQL's comments nest.
std::size_t CommentEnd(std::string_view s, std::size_t i) {
    int depth = 0;
    while (i < s.size()) {
        if (s.compare(i, 2, "/*") == 0) {
            ++depth;
            i += 2;
        } else if (s.compare(i, 2, "*/") == 0) {
            i += 2;
            if (--depth == 0) return i;
        } else {
            ++i;
        }
    }
    return s.size();
}

// The tag of a dollar quote ("$$", "$body$") starting at s[i], or "" when s[i] starts none.
std::string_view DollarTag(std::string_view s, std::size_t i) {
    std::size_t j = i + 1;
    if (j < s.size() && IsNameStart(s[j]))
        while (j < s.size() && IsNamePart(s[j]) && s[j] != '$') ++j;
    if (j < s.size() && s[j] == '$') return s.substr(i, j + 1 - i);
    return {};
}

}  // namespace

NumberedSql NumberParams(std::string_view s, const AnsiString& where) {
    NumberedSql out;
    std::size_t i = 0;
    auto copyTo = [&](std::size_t end) {
        out.sql.append(s.substr(i, end - i));
        i = end;
    };
    while (i < s.size()) {
        const char c = s[i];
        const bool afterName = i > 0 && IsNamePart(s[i - 1]);
        if (c == '\'') {
            const bool backslashes = i > 0 && (s[i - 1] == 'E' || s[i - 1] == 'e') &&
                                     !(i > 1 && IsNamePart(s[i - 2]));
            copyTo(QuotedEnd(s, i, '\'', backslashes));
        } else if (c == '"') {
            copyTo(QuotedEnd(s, i, '"', false));
        } else if (s.compare(i, 2, "--") == 0) {
            copyTo(std::min(s.find('\n', i), s.size()));
        } else if (s.compare(i, 2, "/*") == 0) {
            copyTo(CommentEnd(s, i));
        } else if (c == '$' && !afterName && i + 1 < s.size() && IsDigit(s[i + 1])) {
            throw EDatabaseError(where + ": its SQL has a numbered parameter ($" + s[i + 1] +
                                 "...); write :name");
        } else if (c == '$' && !afterName && !DollarTag(s, i).empty()) {
            const std::string_view tag = DollarTag(s, i);
            const std::size_t close = s.find(tag, i + tag.size());
            copyTo(close == std::string_view::npos ? s.size() : close + tag.size());
        } else if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            copyTo(i + 2);
        } else if (c == ':' && i + 1 < s.size() && IsNameStart(s[i + 1])) {
            std::size_t end = i + 1;
            while (end < s.size() && IsNamePart(s[end]) && s[end] != '$') ++end;
            const std::string name(s.substr(i + 1, end - i - 1));
            auto it = std::find(out.names.begin(), out.names.end(), name);
            if (it == out.names.end()) it = out.names.insert(out.names.end(), name);
            out.sql += '$';
            out.sql += std::to_string(it - out.names.begin() + 1);
            i = end;
        } else {
            copyTo(i + 1);
        }
    }
    return out;
}

}  // namespace scribpak
