// Reading form-file text: a lexer that keeps line and column, and a reader that makes the
// components and sets their properties.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/detail/ident.h"
#include "platform/rtl/formfile.h"
#include "platform/rtl/typinfo.h"

namespace scribpak {

EFormReadError::EFormReadError(int line, int column, const std::string& what)
    : EReadError(AnsiString::FromUtf8("line " + std::to_string(line) + ", column " +
                                      std::to_string(column) + ": " + what)),
      line_(line),
      column_(column) {}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

struct Pos {
    int line = 1;
    int column = 1;
};

[[noreturn]] void Fail(Pos pos, const std::string& what) { throw EFormReadError(pos.line, pos.column, what); }

enum class Tok { Eof, Ident, String, Integer, Symbol };

struct Token {
    Tok kind = Tok::Eof;
    std::string text;        // identifier (dotted names joined) or symbol
    std::u16string str;      // string value
    std::int64_t value = 0;  // integer value
    Pos pos;
};

std::string Describe(const Token& t) {
    switch (t.kind) {
    case Tok::Eof: return "end of text";
    case Tok::Ident: return "'" + t.text + "'";
    case Tok::String: return "a string";
    case Tok::Integer: return "the number " + std::to_string(t.value);
    case Tok::Symbol: return "'" + t.text + "'";
    }
    return {};
}

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {
        if (text_.starts_with("\xEF\xBB\xBF")) {  // UTF-8 byte-order mark: quoted text is UTF-8
            text_.remove_prefix(3);
            utf8_ = true;
        }
    }

    const Token& Peek() {
        if (!peeked_) {
            next_ = Scan();
            peeked_ = true;
        }
        return next_;
    }
    Token Next() {
        Peek();
        peeked_ = false;
        return std::move(next_);
    }

    // Hex digits up to '}' (the '{' already read), whitespace and line breaks allowed.
    TBytes Binary(Pos open) {
        TBytes bytes;
        int high = -1;
        for (;;) {
            SkipSpace();
            if (at_ >= text_.size()) Fail(open, "binary value not closed with '}'");
            char c = text_[at_];
            if (c == '}') {
                if (high >= 0) Fail(Here(), "odd number of hex digits in binary value");
                Advance();
                return bytes;
            }
            int v = HexValue(c);
            if (v < 0) Fail(Here(), std::string("invalid character '") + c + "' in binary value");
            Advance();
            if (high < 0) high = v;
            else {
                bytes.push_back(static_cast<std::uint8_t>(high * 16 + v));
                high = -1;
            }
        }
    }

private:
    Pos Here() const { return pos_; }

    void Advance() {
        if (text_[at_] == '\n') {
            ++pos_.line;
            pos_.column = 1;
        } else {
            ++pos_.column;
        }
        ++at_;
    }

    void SkipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' ||
                                      text_[at_] == '\n'))
            Advance();
    }

    char Cur() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    char After() const { return at_ + 1 < text_.size() ? text_[at_ + 1] : '\0'; }

    Token Scan() {
        SkipSpace();
        Token t;
        t.pos = Here();
        if (at_ >= text_.size()) return t;
        char c = Cur();
        if (IsIdentStart(c)) {
            t.kind = Tok::Ident;
            for (;;) {
                while (IsIdentChar(Cur())) {
                    t.text += Cur();
                    Advance();
                }
                if (Cur() != '.' || !IsIdentStart(After())) break;
                t.text += '.';
                Advance();
            }
        } else if (c == '\'' || c == '#') {
            t.kind = Tok::String;
            ScanString(t.str);
        } else if (IsDigit(c) || c == '$' || ((c == '-' || c == '+') && (IsDigit(After()) || After() == '$'))) {
            t.kind = Tok::Integer;
            t.value = ScanInteger();
        } else if (std::string_view("=:[](){},+").find(c) != std::string_view::npos) {
            t.kind = Tok::Symbol;
            t.text = c;
            Advance();
        } else {
            Fail(t.pos, std::string("unexpected character '") + c + "'");
        }
        return t;
    }

    // 'quoted' pieces and #nnn codes, written without space between them.
    void ScanString(std::u16string& out) {
        while (Cur() == '\'' || Cur() == '#') {
            Pos start = Here();
            if (Cur() == '#') {
                Advance();
                if (!IsDigit(Cur())) Fail(start, "expected a character code after '#'");
                std::uint32_t code = 0;
                while (IsDigit(Cur())) {
                    code = code * 10 + static_cast<std::uint32_t>(Cur() - '0');
                    if (code > 0xFFFF) Fail(start, "character code above 65535");
                    Advance();
                }
                out += static_cast<char16_t>(code);
                continue;
            }
            Advance();
            std::string bytes;
            for (;;) {
                if (at_ >= text_.size() || Cur() == '\n' || Cur() == '\r') Fail(start, "string not closed");
                if (Cur() == '\'') {
                    Advance();
                    if (Cur() != '\'') break;
                }
                bytes += Cur();
                Advance();
            }
            try {
                out += utf8_ ? AnsiString::FromUtf8(bytes).ToUtf16()
                             : AnsiString::FromAnsiBytes(bytes).ToUtf16();
            } catch (const Exception& e) {
                Fail(start, std::string("string not in the text's code page: ") + e.what());
            }
        }
    }

    std::int64_t ScanInteger() {
        Pos start = Here();
        bool negative = false;
        if (Cur() == '-' || Cur() == '+') {
            negative = Cur() == '-';
            Advance();
        }
        int base = 10;
        if (Cur() == '$') {
            base = 16;
            Advance();
        }
        std::uint64_t magnitude = 0;
        int digits = 0;
        for (int v; (v = base == 16 ? HexValue(Cur()) : (IsDigit(Cur()) ? Cur() - '0' : -1)) >= 0; ++digits) {
            if (magnitude > (std::uint64_t{1} << 63) / static_cast<std::uint64_t>(base))
                Fail(start, "number out of range");
            magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(v);
            Advance();
        }
        if (digits == 0) Fail(start, "expected hex digits after '$'");
        if (Cur() == '.' && IsDigit(After())) Fail(start, "floating-point values are not supported");
        if (IsIdentStart(Cur())) Fail(Here(), std::string("unexpected character '") + Cur() + "' in a number");
        std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
        if (magnitude > limit) Fail(start, "number out of range");
        return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    }

    std::string_view text_;
    std::size_t at_ = 0;
    Pos pos_;
    bool utf8_ = false;
    Token next_;
    bool peeked_ = false;
};

// A property value as the text gives it, before the property's type is known.
struct Value {
    enum Kind { Integer, Ident, String, Set, List, Binary } kind = Integer;
    std::int64_t integer = 0;
    std::string ident;
    std::u16string str;
    std::vector<std::string> set;
    std::vector<std::u16string> list;
    TBytes binary;
    Pos pos;
};

// Objects nested deeper than this are refused: reading recurses once per level, and no form
// a designer makes comes near it.
constexpr int kMaxNesting = 256;

class Reader {
public:
    explicit Reader(std::string_view text) : lex_(text) {}

    // The header "object Name: TClass" (or "object TClass"): name, class name, their places.
    struct Header {
        std::string name;
        std::string className;
        Pos namePos;
        Pos classPos;
    };

    Header ReadHeader() {
        Token t = lex_.Next();
        if (t.kind != Tok::Ident || !SameIdent(t.text, "object"))
            Fail(t.pos, "expected 'object', found " + Describe(t));
        Token first = Expect(Tok::Ident, "a component name or class");
        Header h{{}, first.text, first.pos, first.pos};
        if (lex_.Peek().kind == Tok::Symbol && lex_.Peek().text == ":") {
            lex_.Next();
            Token cls = Expect(Tok::Ident, "a class name");
            h = {first.text, cls.text, first.pos, cls.pos};
        }
        if (h.name.find('.') != std::string::npos) Fail(h.namePos, "invalid component name '" + h.name + "'");
        return h;
    }

    static const TClassInfo& ClassOf(const Header& h) {
        const TClassInfo* cls = GetClass(h.className);
        if (!cls) Fail(h.classPos, "class " + h.className + " not found");
        if (!cls->CanCreate()) Fail(h.classPos, "class " + h.className + " is not a component class");
        return *cls;
    }

    // Reads the root's body and everything after it, then resolves and finishes.
    void ReadRoot(TComponent& root, const Header& h) {
        root_ = &root;
        try {
            SetName(root, h);
            ReadBody(root, NewObject(-1, root.Name().ToUtf8()));
            Token t = lex_.Next();
            if (t.kind != Tok::Eof) Fail(t.pos, "text after the end of the root object: " + Describe(t));
            ResolveReferences();
            for (TComponent* c : loaded_) {
                c->Loaded();
                c->SetLoading(false);
            }
        } catch (...) {
            ForgetReferencesOfRoot();
            for (auto it = created_.rbegin(); it != created_.rend(); ++it) delete *it;
            root.SetReading(false);
            root.SetLoading(false);
            throw;
        }
    }

private:
    // Where a property is read: the object (an index into objects_) and the property's dotted
    // name. The text "Error reading Form1.Panel1.Caption" is made only for a message, so that
    // reading keeps no copy of the path per object or per property.
    struct Place {
        int object;
        std::string property;
    };

    // An object of the text: its parent's index (-1 for the root) and its name, or its class
    // when it has none.
    struct Object {
        int parent;
        std::string label;
    };

    int NewObject(int parent, std::string label) {
        objects_.push_back({parent, std::move(label)});
        return static_cast<int>(objects_.size()) - 1;
    }

    // The dotted path of names from the root to the object.
    std::string Path(int object) const {
        std::vector<const std::string*> labels;
        for (int o = object; o >= 0; o = objects_[o].parent) labels.push_back(&objects_[o].label);
        std::string path;
        for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
            if (!path.empty()) path += '.';
            path += **it;
        }
        return path;
    }

    std::string Where(const Place& place) const {
        return "error reading " + Path(place.object) + "." + place.property;
    }

    Token Expect(Tok kind, const std::string& what) {
        Token t = lex_.Next();
        if (t.kind != kind) Fail(t.pos, "expected " + what + ", found " + Describe(t));
        return t;
    }

    bool AtSymbol(const char* s) {
        const Token& t = lex_.Peek();
        return t.kind == Tok::Symbol && t.text == s;
    }

    static void SetName(TComponent& c, const Header& h) {
        try {
            c.setName(AnsiString::FromAnsiBytes(h.name));
        } catch (const Exception& e) {
            Fail(h.namePos, e.what());
        }
    }

    void ReadBody(TComponent& comp, int object) {
        comp.SetLoading(true);
        comp.SetReading(true);
        loaded_.push_back(&comp);
        reading_ = &comp;
        ++depth_;
        for (;;) {
            const Token& t = lex_.Peek();
            if (t.kind == Tok::Eof) Fail(t.pos, "missing 'end' of object " + Path(object));
            if (t.kind != Tok::Ident) Fail(t.pos, "expected a property name, found " + Describe(t));
            if (SameIdent(t.text, "end")) {
                lex_.Next();
                break;
            }
            if (SameIdent(t.text, "object")) {
                if (depth_ == kMaxNesting)
                    Fail(t.pos, "objects nested more than " + std::to_string(kMaxNesting) + " levels deep");
                ReadChild(comp, object);
                reading_ = &comp;
            } else {
                ReadProperty(comp, object);
            }
        }
        --depth_;
        comp.SetReading(false);
    }

    void ReadChild(TComponent& parent, int parentObject) {
        Header h = ReadHeader();
        const TClassInfo& cls = ClassOf(h);
        TComponent* owner = parent.GetChildOwner();
        TComponent* child = cls.Create(owner ? owner : root_);
        created_.push_back(child);
        SetName(*child, h);
        child->SetParentComponent(&parent);
        ReadBody(*child, NewObject(parentObject, h.name.empty() ? h.className : h.name));
    }

    Value ReadValue() {
        Token t = lex_.Next();
        Value v;
        v.pos = t.pos;
        switch (t.kind) {
        case Tok::Integer: v.kind = Value::Integer; v.integer = t.value; return v;
        case Tok::Ident: v.kind = Value::Ident; v.ident = t.text; return v;
        case Tok::String: v.kind = Value::String; v.str = ContinueString(std::move(t.str)); return v;
        case Tok::Symbol:
            if (t.text == "[") {
                v.kind = Value::Set;
                if (AtSymbol("]")) {
                    lex_.Next();
                    return v;
                }
                for (;;) {
                    v.set.push_back(Expect(Tok::Ident, "a set member").text);
                    Token sep = lex_.Next();
                    if (sep.kind == Tok::Symbol && sep.text == "]") return v;
                    if (sep.kind != Tok::Symbol || sep.text != ",") Fail(sep.pos, "expected ',' or ']', found " + Describe(sep));
                }
            }
            if (t.text == "(") {
                v.kind = Value::List;
                while (!AtSymbol(")")) {
                    Token item = Expect(Tok::String, "a string or ')'");
                    v.list.push_back(ContinueString(std::move(item.str)));
                }
                lex_.Next();
                return v;
            }
            if (t.text == "{") {
                v.kind = Value::Binary;
                v.binary = lex_.Binary(t.pos);
                return v;
            }
            break;
        case Tok::Eof: break;
        }
        Fail(t.pos, "expected a property value, found " + Describe(t));
    }

    // A string continued with '+' on following lines.
    std::u16string ContinueString(std::u16string s) {
        while (AtSymbol("+")) {
            lex_.Next();
            s += Expect(Tok::String, "a string after '+'").str;
        }
        return s;
    }

    void ReadProperty(TComponent& comp, int object) {
        Token name = lex_.Next();
        Token eq = lex_.Next();
        if (eq.kind != Tok::Symbol || eq.text != "=") Fail(eq.pos, "expected '=' after " + name.text + ", found " + Describe(eq));
        Value value = ReadValue();
        const Place where{object, name.text};

        // Dotted names go through nested persistent objects ("Font.Name").
        TObject* target = &comp;
        std::string_view rest = name.text;
        const TPropInfo* prop = nullptr;
        for (;;) {
            std::size_t dot = rest.find('.');
            std::string_view part = rest.substr(0, dot);
            prop = target->ClassType().FindProperty(part);
            if (!prop) Fail(name.pos, Where(where) + ": property " + std::string(part) + " does not exist");
            if (dot == std::string_view::npos) break;
            TObject* nested = nullptr;
            if (prop->PropType().Kind() == tkClass)
                nested = std::get<TObject*>(prop->GetValue(target));
            if (!nested) Fail(name.pos, Where(where) + ": property " + std::string(part) + " holds no object");
            target = nested;
            rest = rest.substr(dot + 1);
        }
        Apply(*target, *prop, value, where);
    }

    [[noreturn]] void BadValue(const Value& v, const TPropInfo& prop, const Place& where) const {
        Fail(v.pos, Where(where) + ": invalid value for a property of type " + prop.PropType().Name().ToUtf8());
    }

    void Apply(TObject& target, const TPropInfo& prop, const Value& v, const Place& where) {
        const TTypeInfo& type = prop.PropType();
        std::optional<TPropValue> value;
        switch (type.Kind()) {
        case tkInteger:
            if (v.kind == Value::Integer) value = v.integer;
            else if (v.kind == Value::Ident) {
                if (auto i = type.IdentToInt(v.ident)) value = *i;
            }
            break;
        case tkEnumeration:
            if (v.kind == Value::Ident) {
                int ordinal = type.EnumValue(v.ident);
                if (ordinal >= 0) {
                    if (&type == &TypeInfo<bool>()) value = ordinal == 1;
                    else value = std::int64_t{ordinal};
                }
            }
            break;
        case tkString:
            if (v.kind == Value::String) value = AnsiString::FromUtf16(v.str);
            break;
        case tkSet:
            if (v.kind == Value::Set) {
                std::uint64_t bits = 0;
                for (const std::string& member : v.set) {
                    int ordinal = type.ElementType()->EnumValue(member);
                    if (ordinal < 0)
                        Fail(v.pos, Where(where) + ": " + member + " is not a member of " + type.Name().ToUtf8());
                    bits |= std::uint64_t{1} << ordinal;
                }
                value = static_cast<std::int64_t>(bits);
            }
            break;
        case tkClass:
            if (v.kind == Value::Ident) {
                fixups_.push_back({reading_, &target, &prop, v.ident, v.pos, where});
                return;
            }
            break;
        case tkMethod:
            if (v.kind == Value::Ident) {
                TMethod method = root_->ResolveMethod(AnsiString::FromAnsiBytes(v.ident));
                if (!method.Code.has_value()) {
                    // The root has no such handler: a form being designed keeps the name (its
                    // code is the application's), a running one leaves the event unset.
                    if (!root_->ComponentState().Contains(csDesigning)) return;
                    method.Name = AnsiString::FromAnsiBytes(v.ident);
                }
                value = std::move(method);
            }
            break;
        case tkBinary:
            if (v.kind == Value::Binary) value = v.binary;
            break;
        case tkStrings:
            if (v.kind == Value::List) {
                std::vector<AnsiString> lines;
                for (const auto& s : v.list) lines.push_back(AnsiString::FromUtf16(s));
                value = std::move(lines);
            }
            break;
        }
        if (!value) BadValue(v, prop, where);
        Set(target, prop, *value, v.pos, where);
    }

    void Set(TObject& target, const TPropInfo& prop, const TPropValue& value, Pos pos,
             const Place& where) const {
        try {
            prop.SetValue(&target, value);
        } catch (const EFormReadError&) {
            throw;
        } catch (const Exception& e) {
            Fail(pos, Where(where) + ": " + e.what());
        }
    }

    // A component by its name, or a dotted path of names, from the root.
    TComponent* Find(std::string_view path) const {
        std::size_t dot = path.find('.');
        std::string_view first = path.substr(0, dot);
        TComponent* c = root_->FindComponent(AnsiString::FromAnsiBytes(std::string(first)));
        if (!c && SameIdent(root_->Name().bytes(), first)) c = root_;
        while (c && dot != std::string_view::npos) {
            path = path.substr(dot + 1);
            dot = path.find('.');
            c = c->FindComponent(AnsiString::FromAnsiBytes(std::string(path.substr(0, dot))));
        }
        return c;
    }

    // After a failure past ResolveReferences, the root (which survives) may refer to
    // components about to be freed; it is left referring to none.
    void ForgetReferencesOfRoot() {
        for (const Fixup& f : fixups_) {
            if (f.component != root_) continue;
            try {
                f.prop->SetValue(f.target, static_cast<TObject*>(nullptr));
            } catch (const Exception&) {
                // a setter that refuses nil keeps its value; nothing more can be done here
            }
        }
    }

    void ResolveReferences() {
        for (const Fixup& f : fixups_) {
            TComponent* c = Find(f.path);
            if (!c) Fail(f.pos, Where(f.where) + ": component " + f.path + " not found");
            Set(*f.target, *f.prop, static_cast<TObject*>(c), f.pos, f.where);
        }
    }

    struct Fixup {
        TComponent* component;  // the component being read, target or its nested object
        TObject* target;
        const TPropInfo* prop;
        std::string path;
        Pos pos;
        Place where;
    };

    Lexer lex_;
    TComponent* root_ = nullptr;
    TComponent* reading_ = nullptr;     // whose properties are being read
    std::vector<TComponent*> created_;  // made by this read, in order of making
    std::vector<TComponent*> loaded_;   // read by this read, the root first
    std::vector<Fixup> fixups_;
    std::vector<Object> objects_;  // every object read, the root first
    int depth_ = 0;                // objects open at the moment, the root included
};

}  // namespace

TComponent* ReadComponentText(std::string_view text, TComponent* owner) {
    Reader reader(text);
    Reader::Header h = reader.ReadHeader();
    TComponent* root = Reader::ClassOf(h).Create(owner);
    try {
        reader.ReadRoot(*root, h);
    } catch (...) {
        delete root;
        throw;
    }
    return root;
}

std::string ReadRootClassName(std::string_view text) { return Reader(text).ReadHeader().className; }

// The stored name, or, when root's owner already holds another component of that name (a second
// window of the same design), the first free one of name_1, name_2, ...
std::string FreeRootName(const TComponent& root, const std::string& name) {
    const TComponent* owner = root.Owner();
    std::string candidate = name;
    for (int n = 1; owner && !candidate.empty(); ++n) {
        const TComponent* other = owner->FindComponent(AnsiString::FromAnsiBytes(candidate));
        if (!other || other == &root) break;
        candidate = name + "_" + std::to_string(n);
    }
    return candidate;
}

void ReadComponentTextInto(std::string_view text, TComponent& root) {
    Reader reader(text);
    Reader::Header h = reader.ReadHeader();
    const TClassInfo* cls = &root.ClassType();
    while (cls && !SameIdent(cls->Name().bytes(), h.className)) cls = cls->Parent();
    if (!cls)
        Fail(h.classPos, "the text describes a " + h.className + ", not a " + root.ClassName().ToUtf8());
    h.name = FreeRootName(root, h.name);
    reader.ReadRoot(root, h);
}

}  // namespace scribpak
