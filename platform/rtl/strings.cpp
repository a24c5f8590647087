#include "platform/rtl/strings.h"

#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"

namespace scribpak {

const TClassInfo& TStrings::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TStrings, TPersistent>("TStrings");
    return info;
}

const TClassInfo& TStringList::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TStringList, TStrings>("TStringList");
    return info;
}

void TStrings::IndexError(int index) const {
    throw EStringListError::Utf8("list index out of bounds (" + std::to_string(index) +
                                 "), the list has " + std::to_string(Count()) + " items");
}

int TStrings::Add(const AnsiString& s) {
    const int index = Count();
    Insert(index, s);
    return index;
}

int TStrings::IndexOf(const AnsiString& s) const {
    for (int i = 0; i < Count(); ++i)
        if (AnsiSameText(Strings(i), s)) return i;
    return -1;
}

AnsiString TStrings::Text() const {
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        out += Strings(i).bytes();
        out += "\r\n";
    }
    return AnsiString::FromAnsiBytes(std::move(out));
}

void TStrings::setText(const AnsiString& text) {
    Clear();
    const std::string_view s = text.bytes();
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t end = s.find_first_of("\r\n", start);
        if (end == std::string::npos) end = s.size();
        Add(AnsiString::FromAnsiBytes(std::string(s.substr(start, end - start))));
        if (end < s.size() && s[end] == '\r' && end + 1 < s.size() && s[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

AnsiString TStrings::CommaText() const {
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        const std::string_view item = Strings(i).bytes();
        if (i > 0) out += ',';
        bool quote = item.empty();
        for (char c : item)
            if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"') quote = true;
        if (!quote) {
            out += item;
            continue;
        }
        out += '"';
        for (char c : item) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return AnsiString::FromAnsiBytes(std::move(out));
}

void TStrings::setCommaText(const AnsiString& text) {
    Clear();
    const std::string_view s = text.bytes();
    auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    while (i < s.size()) {
        std::string item;
        if (s[i] == '"') {
            for (++i; i < s.size(); ++i) {
                if (s[i] == '"') {
                    if (i + 1 < s.size() && s[i + 1] == '"') ++i;
                    else { ++i; break; }
                }
                item += s[i];
            }
        } else {
            while (i < s.size() && s[i] != ',' && !isSpace(s[i])) item += s[i++];
        }
        Add(AnsiString::FromAnsiBytes(std::move(item)));
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i < s.size() && s[i] == ',') {
            ++i;
            while (i < s.size() && isSpace(s[i])) ++i;
            if (i == s.size()) Add(AnsiString());  // a trailing comma ends an empty item
        }
    }
}

AnsiString TStrings::Names(int index) const {
    const std::string_view s = Strings(index).bytes();
    const std::size_t eq = s.find('=');
    return eq == std::string::npos ? AnsiString()
                                   : AnsiString::FromAnsiBytes(std::string(s.substr(0, eq)));
}

int TStrings::IndexOfName(const AnsiString& name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string_view s = Strings(i).bytes();
        const std::size_t eq = s.find('=');
        if (eq != std::string::npos &&
            AnsiSameText(AnsiString::FromAnsiBytes(std::string(s.substr(0, eq))), name))
            return i;
    }
    return -1;
}

AnsiString TStrings::Values(const AnsiString& name) const {
    const int i = IndexOfName(name);
    if (i < 0) return AnsiString();
    const std::string_view s = Strings(i).bytes();
    return AnsiString::FromAnsiBytes(std::string(s.substr(s.find('=') + 1)));
}

void TStrings::setValues(const AnsiString& name, const AnsiString& value) {
    const int i = IndexOfName(name);
    if (value.IsEmpty()) {
        if (i >= 0) Delete(i);
    } else if (i >= 0) {
        Put(i, name + "=" + value);
    } else {
        Add(name + "=" + value);
    }
}

void TStrings::Assign(const TPersistent* source) {
    if (auto other = dynamic_cast<const TStrings*>(source)) {
        if (other == this) return;
        Clear();
        for (int i = 0; i < other->Count(); ++i) Add(other->Strings(i));
        return;
    }
    TPersistent::Assign(source);
}

const AnsiString& TStringList::Strings(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return items_[static_cast<std::size_t>(index)];
}

void TStringList::Put(int index, const AnsiString& s) {
    if (index < 0 || index >= Count()) IndexError(index);
    items_[static_cast<std::size_t>(index)] = s;
}

void TStringList::Insert(int index, const AnsiString& s) {
    if (index < 0 || index > Count()) IndexError(index);
    items_.insert(items_.begin() + index, s);
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= Count()) IndexError(index);
    items_.erase(items_.begin() + index);
}

}  // namespace scribpak
