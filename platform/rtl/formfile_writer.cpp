// Writing form-file text from the published properties of a component tree.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/rtl/formfile.h"
#include "platform/rtl/typinfo.h"

namespace scribpak {

namespace {

// Printable ASCII goes in quotes; every other code unit is written as #nnn. Long strings are
// split into pieces joined with '+' at the end of a line.
void WriteString(std::string& out, const AnsiString& value, const std::string& indent) {
    constexpr std::size_t kPieceLength = 64;
    std::u16string units = value.ToUtf16();
    if (units.empty()) {
        out += "''";
        return;
    }
    bool quoted = false;
    std::size_t piece = 0;
    for (char16_t u : units) {
        if (piece >= kPieceLength) {
            if (quoted) out += '\'';
            out += " +\n" + indent + "  ";
            quoted = false;
            piece = 0;
        }
        if (u >= 32 && u < 127) {
            if (!quoted) out += '\'';
            quoted = true;
            if (u == '\'') out += '\'';
            out += static_cast<char>(u);
        } else {
            if (quoted) out += '\'';
            quoted = false;
            out += '#' + std::to_string(static_cast<unsigned>(u));
        }
        ++piece;
    }
    if (quoted) out += '\'';
}

void WriteBinary(std::string& out, const TBytes& bytes, const std::string& indent) {
    constexpr std::size_t kBytesPerLine = 32;
    static const char kHex[] = "0123456789ABCDEF";
    out += '{';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % kBytesPerLine == 0) out += "\n" + indent + "  ";
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
    }
    out += '}';
}

// The name of a component as the root's text refers to it: its name, or a dotted path through
// its owners when it belongs to a component below the root.
std::string ReferenceName(const TComponent& c, const TComponent& root, const std::string& where) {
    if (&c == &root) return root.Name().ToUtf8();
    std::string path;
    for (const TComponent* p = &c; p && p != &root; p = p->Owner()) {
        if (p->Name().IsEmpty())
            throw EPropertyError::Utf8(where + " refers to a component that has no name");
        path = path.empty() ? p->Name().ToUtf8() : p->Name().ToUtf8() + "." + path;
    }
    return path;
}

bool IsDefault(const TPropInfo& prop, const TPropValue& value) {
    if (prop.Default()) return *prop.Default() == value;
    switch (prop.PropType().Kind()) {
    case tkString: return std::get<AnsiString>(value).IsEmpty();
    case tkClass: return std::get<TObject*>(value) == nullptr;
    case tkMethod: return std::get<TMethod>(value).Name.IsEmpty();  // a handler set in code has no name
    case tkBinary: return std::get<TBytes>(value).empty();
    case tkStrings: return std::get<std::vector<AnsiString>>(value).empty();
    default: return false;
    }
}

class Writer {
public:
    explicit Writer(const TComponent& root) : root_(root) {}

    std::string Write() {
        WriteObject(root_, "");
        return std::move(out_);
    }

private:
    void WriteObject(const TComponent& c, const std::string& indent) {
        out_ += indent + "object ";
        if (!c.Name().IsEmpty()) out_ += c.Name().ToUtf8() + ": ";
        out_ += c.ClassName().ToUtf8() + "\n";
        WriteProperties(c, "", indent + "  ");
        std::vector<TComponent*> children;
        c.GetChildren(children, &root_);
        for (const TComponent* child : children) WriteObject(*child, indent + "  ");
        out_ += indent + "end\n";
    }

    void WriteProperties(const TObject& obj, const std::string& prefix, const std::string& indent) {
        for (const TPropInfo* prop : obj.ClassType().Properties()) {
            if (!prop->IsStored(&obj)) continue;
            TPropValue value = prop->GetValue(&obj);
            std::string name = prefix + prop->Name().ToUtf8();
            if (prop->PropType().Kind() == tkClass) {
                // A component is written as a reference; a nested persistent object writes its
                // own properties under a dotted name.
                TObject* o = std::get<TObject*>(value);
                if (o && !dynamic_cast<TComponent*>(o)) {
                    if (!dynamic_cast<TPersistent*>(o))
                        throw EPropertyError::Utf8("property " + name + " holds a " +
                                                   o->ClassName().ToUtf8() +
                                                   ", which a form file cannot store");
                    WriteProperties(*o, name + ".", indent);
                    continue;
                }
            }
            if (IsDefault(*prop, value)) continue;
            out_ += indent + name + " = ";
            WriteValue(*prop, value, indent);
            out_ += '\n';
        }
    }

    void WriteValue(const TPropInfo& prop, const TPropValue& value, const std::string& indent) {
        const TTypeInfo& type = prop.PropType();
        switch (type.Kind()) {
        case tkInteger: {
            std::int64_t i = std::get<std::int64_t>(value);
            const AnsiString* ident = type.IntToIdent(i);
            out_ += ident ? ident->ToUtf8() : std::to_string(i);
            break;
        }
        case tkEnumeration: {
            if (auto b = std::get_if<bool>(&value)) {
                out_ += *b ? "True" : "False";
                break;
            }
            std::int64_t ordinal = std::get<std::int64_t>(value);
            auto names = type.EnumNames();
            if (ordinal < 0 || ordinal >= static_cast<std::int64_t>(names.size()))
                throw EPropertyError::Utf8("property " + prop.Name().ToUtf8() + " holds " +
                                           std::to_string(ordinal) + ", which is no value of " +
                                           type.Name().ToUtf8());
            out_ += names[static_cast<std::size_t>(ordinal)].ToUtf8();
            break;
        }
        case tkString: WriteString(out_, std::get<AnsiString>(value), indent); break;
        case tkSet: {
            auto bits = static_cast<std::uint64_t>(std::get<std::int64_t>(value));
            auto names = type.ElementType()->EnumNames();
            std::string members;
            for (std::size_t i = 0; i < names.size(); ++i)
                if (bits & (std::uint64_t{1} << i)) members += (members.empty() ? "" : ", ") + names[i].ToUtf8();
            out_ += "[" + members + "]";
            break;
        }
        case tkClass:
            out_ += ReferenceName(*dynamic_cast<TComponent*>(std::get<TObject*>(value)), root_,
                                  "property " + prop.Name().ToUtf8());
            break;
        case tkMethod: out_ += std::get<TMethod>(value).Name.ToUtf8(); break;
        case tkBinary: WriteBinary(out_, std::get<TBytes>(value), indent); break;
        case tkStrings: {
            out_ += '(';
            for (const AnsiString& line : std::get<std::vector<AnsiString>>(value)) {
                out_ += "\n" + indent + "  ";
                WriteString(out_, line, indent + "  ");
            }
            out_ += ')';
            break;
        }
        }
    }

    const TComponent& root_;
    std::string out_;
};

}  // namespace

std::string WriteComponentText(const TComponent& root) { return Writer(root).Write(); }

}  // namespace scribpak
