#include "platform/db/pgconninfo.h"

#include <algorithm>
#include <string_view>

namespace scribpak {
namespace {

constexpr std::string_view kMask = "********";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsSecret(std::string_view keyword) { return keyword.find("password") != std::string_view::npos; }

// keyword = value pairs, as libpq reads them: a value is quoted ('...', with backslash escapes)
// or runs to the next space (a backslash escapes the next character there too).
std::string MaskPairs(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsSpace(text[i])) {
            out += text[i++];
            continue;
        }
        std::size_t keyStart = i;
        while (i < text.size() && text[i] != '=' && !IsSpace(text[i])) ++i;
        const std::string_view keyword(text.data() + keyStart, i - keyStart);
        while (i < text.size() && IsSpace(text[i])) ++i;
        if (i < text.size() && text[i] == '=') ++i;
        while (i < text.size() && IsSpace(text[i])) ++i;
        out.append(text, keyStart, i - keyStart);
        std::size_t valueStart = i;
        if (i < text.size() && text[i] == '\'') {
            for (++i; i < text.size() && text[i] != '\''; ++i)
                if (text[i] == '\\') ++i;
            if (i < text.size()) ++i;
        } else {
            for (; i < text.size() && !IsSpace(text[i]); ++i)
                if (text[i] == '\\') ++i;
        }
        i = std::min(i, text.size());
        if (IsSecret(keyword)) out += kMask;
        else out.append(text, valueStart, i - valueStart);
    }
    return out;
}

// postgresql://[user[:password]@][host][/dbname][?keyword=value&...]
std::string MaskUri(const std::string& text, std::size_t prefix) {
    std::string out = text.substr(0, prefix);
    std::size_t i = prefix;
    const std::size_t userEnd = text.find_first_of("@/", i);
    if (userEnd != std::string::npos && text[userEnd] == '@') {
        const std::size_t colon = text.find(':', i);
        if (colon < userEnd) {
            out.append(text, i, colon + 1 - i);
            out += kMask;
        } else {
            out.append(text, i, userEnd - i);
        }
        i = userEnd;
    }
    const std::size_t query = text.find('?', i);
    out.append(text, i, query == std::string::npos ? std::string::npos : query + 1 - i);
    if (query == std::string::npos) return out;
    for (i = query + 1; i <= text.size();) {
        std::size_t end = text.find('&', i);
        if (end == std::string::npos) end = text.size();
        const std::string_view param(text.data() + i, end - i);
        const std::size_t eq = param.find('=');
        if (eq != std::string_view::npos && IsSecret(param.substr(0, eq))) {
            out.append(param.substr(0, eq + 1));
            out += kMask;
        } else {
            out.append(param);
        }
        if (end < text.size()) out += '&';
        i = end + 1;
    }
    return out;
}

}  // namespace

std::string MaskedConnInfo(const std::string& connInfo) {
    for (std::string_view scheme : {"postgresql://", "postgres://"})
        if (connInfo.starts_with(scheme)) return MaskUri(connInfo, scheme.size());
    return MaskPairs(connInfo);
}

}  // namespace scribpak
