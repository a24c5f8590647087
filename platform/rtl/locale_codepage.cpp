// The ANSI code page that the process's locale gives, as Windows takes it from the system's.
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string>

#include "platform/rtl/ansistring.h"

namespace scribpak {
namespace {

// "UTF-8", "utf8", "GB_2312" -> "UTF8", "UTF8", "GB2312".
std::string Normalised(std::string name) {
    std::string out;
    for (char c : name)
        if (c != '-' && c != '_') out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return out;
}

// The character set of the locale named by the environment, from its name ("zh_CN.GBK@x" ->
// "GBK"), for a locale this machine does not have.
std::string CharsetOfName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        std::string name = value;
        const auto dot = name.find('.');
        if (dot == std::string::npos) return "";
        return name.substr(dot + 1, name.find('@', dot) - dot - 1);
    }
    return "";
}

std::string LocaleCharset() {
    locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (!locale) return CharsetOfName();
    std::string charset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    return charset;
}

}  // namespace

int LocaleCodePage() {
    const std::string charset = Normalised(LocaleCharset());
    if (charset == "GBK" || charset == "GB2312" || charset == "EUCCN" || charset == "CP936") return 936;
    if (charset == "GB18030") return 54936;
    if (charset == "ISO88591" || charset == "CP1252") return 1252;
    return 65001;
}

}  // namespace scribpak
