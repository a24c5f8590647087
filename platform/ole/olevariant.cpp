#include "platform/ole/olevariant.h"

#include <charconv>
#include <cmath>
#include <string>

#include <unicode/ustring.h>

#include "platform/ole/automation.h"
#include "platform/rtl/sysutils.h"

namespace scribpak {

namespace {

const char* TypeName(VarType type) {
    switch (type) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Boolean: return "Boolean";
    case VarType::Integer: return "Integer";
    case VarType::Double: return "Double";
    case VarType::String: return "String";
    case VarType::Dispatch: return "Dispatch";
    case VarType::ByRef: return "ByRef";
    }
    return "Unknown";
}

[[noreturn]] void ThrowCannotConvert(VarType from, const char* to, const char* why = nullptr) {
    std::string text = std::string("could not convert variant of type (") + TypeName(from) +
                       ") into type (" + to + ")";
    if (why) text += std::string(": ") + why;
    throw EVariantError(AnsiString::FromAnsiBytes(std::move(text)));
}

WideString Widen(std::string_view ascii) { return WideString(ascii.begin(), ascii.end()); }

// UTF-16 of UTF-8 text; ill-formed sequences become U+FFFD rather than failing.
WideString WidenUtf8(std::string_view utf8) {
    WideString out(utf8.size(), u'\0');  // a byte gives at most one unit
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        throw EConvertError(AnsiString("could not convert UTF-8 text to a wide string"));
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// The text of a string variant as ASCII with surrounding blanks removed; false when it holds
// anything that cannot be part of a number.
bool NumberText(std::u16string_view s, std::string& out) {
    std::size_t first = 0, last = s.size();
    while (first < last && (s[first] == u' ' || s[first] == u'\t')) ++first;
    while (last > first && (s[last - 1] == u' ' || s[last - 1] == u'\t')) --last;
    if (first < last && s[first] == u'+') ++first;  // from_chars takes no plus sign
    out.clear();
    for (std::size_t i = first; i < last; ++i) {
        if (s[i] > 0x7F) return false;
        out += static_cast<char>(s[i]);
    }
    return !out.empty();
}

bool ParseInt(const std::string& text, std::int64_t& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseDouble(const std::string& text, double& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool EqualsAsciiNoCase(std::u16string_view s, std::string_view word) {
    if (s.size() != word.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c >= u'A' && c <= u'Z') c += u'a' - u'A';
        char w = word[i];
        if (w >= 'A' && w <= 'Z') w += 'a' - 'A';
        if (c != static_cast<unsigned char>(w)) return false;
    }
    return true;
}

std::int64_t RoundToInteger(double d, VarType from) {
    // 2^63 is exactly representable; every double below it in magnitude fits an int64.
    constexpr double limit = 9223372036854775808.0;
    double r = std::nearbyint(d);  // the default rounding mode: half to even
    if (!(r >= -limit && r < limit)) ThrowCannotConvert(from, "Integer", "value out of range");
    return static_cast<std::int64_t>(r);
}

// Keeps an object alive while one of its members runs, in case the call drops the last
// reference the caller held (a by-reference argument overwritten, say).
class CallGuard {
public:
    explicit CallGuard(AutomationObject* object) : object_(object) { object_->AddRef(); }
    ~CallGuard() { object_->Release(); }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

private:
    AutomationObject* object_;
};

[[noreturn]] void ThrowNotAnObject(VarType type, std::string_view member, InvokeKind kind) {
    const char* verb = kind == InvokeKind::Method ? "call" : kind == InvokeKind::PropertyGet ? "read" : "write";
    std::string text = std::string("cannot ") + verb + " '" + std::string(member) + "' on ";
    if (type == VarType::Empty) text += "an empty variant";
    else if (type == VarType::Null) text += "a Null variant";
    else text += std::string("a variant of type (") + TypeName(type) + "), which is not an object";
    throw EOleException(OleErrorCode::NotAnObject, AnsiString::FromAnsiBytes(std::move(text)));
}

}  // namespace

OleVariant::OleVariant(const AnsiString& value)
    : type_(VarType::String), text_(TextForm::Utf8), utf8_(value.ToUtf8()) {}
OleVariant::OleVariant(WideString value) : type_(VarType::String), str_(std::move(value)) {}

OleVariant::OleVariant(const char8_t* utf8)
    : type_(VarType::String), str_(utf8 ? WidenUtf8(reinterpret_cast<const char*>(utf8)) : WideString()) {}

OleVariant::OleVariant(AutomationObject* object) {
    if (!object) return;
    type_ = VarType::Dispatch;
    u_.obj = object;
    object->AddRef();
}

OleVariant::OleVariant(const OleVariant& other) : type_(other.type_), text_(other.text_) {
    if (type_ != VarType::String) {
        u_ = other.u_;
        if (type_ == VarType::Dispatch) u_.obj->AddRef();
        return;
    }
    switch (text_) {
    case TextForm::Utf8: new (&utf8_) std::string(other.utf8_); break;
    case TextForm::Wide: new (&str_) WideString(other.str_); break;
    case TextForm::Literal: literal_ = other.literal_; break;
    }
}

OleVariant& OleVariant::operator=(const OleVariant& other) {
    if (this != &other) *this = OleVariant(other);
    return *this;
}

OleVariant& OleVariant::operator=(OleVariant&& other) noexcept {
    if (this == &other) return *this;
    // Take the new value before releasing the old one: the old object may own `other`.
    OleVariant value(std::move(other));
    release();
    take(value);
    return *this;
}

void OleVariant::ReleaseObject(AutomationObject* object) noexcept { object->Release(); }

OleVariant OleVariant::Null() {
    OleVariant v;
    v.type_ = VarType::Null;
    return v;
}

OleVariant OleVariant::ByRef(OleVariant& target) {
    OleVariant v;
    v.type_ = VarType::ByRef;
    v.u_.ref = &target.DerefMut();
    return v;
}


AnsiString OleVariant::AsAnsiString() const {
    const OleVariant& v = Deref();
    switch (v.type_) {
    case VarType::Empty: return AnsiString();
    case VarType::Boolean:
        return v.u_.b ? AnsiString("True") : AnsiString("False");
    case VarType::Integer: return IntToStr(v.u_.i);
    case VarType::Double: return FloatToStr(v.u_.d);
    case VarType::String:
        return v.text_ == TextForm::Wide ? AnsiString::FromUtf16(v.str_)
                                         : AnsiString::FromUtf8(v.Utf8Text());
    default: ThrowCannotConvert(v.type_, "String");
    }
}

WideString OleVariant::AsWideString() const {
    const OleVariant& v = Deref();
    if (v.type_ == VarType::String)
        return v.text_ == TextForm::Wide ? v.str_ : WidenUtf8(v.Utf8Text());
    return Widen(v.AsAnsiString().bytes());  // the text of a number or Boolean is ASCII
}

std::u16string_view OleVariant::Utf16Text(WideString& storage) const {
    if (text_ == TextForm::Wide) return str_;
    storage = WidenUtf8(Utf8Text());
    return storage;
}

std::int64_t OleVariant::ConvertToInteger() const {
    const OleVariant& v = *this;
    switch (v.type_) {
    case VarType::Empty: return 0;
    case VarType::Boolean: return v.u_.b ? -1 : 0;
    case VarType::Integer: return v.u_.i;
    case VarType::Double: return RoundToInteger(v.u_.d, v.type_);
    case VarType::String: {
        WideString storage;
        std::string text;
        std::int64_t i = 0;
        double d = 0;
        if (NumberText(v.Utf16Text(storage), text)) {
            if (ParseInt(text, i)) return i;
            if (ParseDouble(text, d)) return RoundToInteger(d, v.type_);
        }
        ThrowCannotConvert(v.type_, "Integer", "not a number");
    }
    default: ThrowCannotConvert(v.type_, "Integer");
    }
}

double OleVariant::AsDouble() const {
    const OleVariant& v = Deref();
    switch (v.type_) {
    case VarType::Empty: return 0.0;
    case VarType::Boolean: return v.u_.b ? -1.0 : 0.0;
    case VarType::Integer: return static_cast<double>(v.u_.i);
    case VarType::Double: return v.u_.d;
    case VarType::String: {
        WideString storage;
        std::string text;
        double d = 0;
        if (NumberText(v.Utf16Text(storage), text) && ParseDouble(text, d)) return d;
        ThrowCannotConvert(v.type_, "Double", "not a number");
    }
    default: ThrowCannotConvert(v.type_, "Double");
    }
}

bool OleVariant::AsBoolean() const {
    const OleVariant& v = Deref();
    switch (v.type_) {
    case VarType::Empty: return false;
    case VarType::Boolean: return v.u_.b;
    case VarType::Integer: return v.u_.i != 0;
    case VarType::Double: return v.u_.d != 0.0;
    case VarType::String: {
        WideString storage;
        const std::u16string_view s = v.Utf16Text(storage);
        if (EqualsAsciiNoCase(s, "true")) return true;
        if (EqualsAsciiNoCase(s, "false")) return false;
        std::string text;
        double d = 0;
        if (NumberText(s, text) && ParseDouble(text, d)) return d != 0.0;
        ThrowCannotConvert(v.type_, "Boolean", "neither True, False nor a number");
    }
    default: ThrowCannotConvert(v.type_, "Boolean");
    }
}

AutomationObject* OleVariant::AsObject() const {
    const OleVariant& v = Deref();
    return v.type_ == VarType::Dispatch ? v.u_.obj : nullptr;
}

OleVariant OleVariant::invoke(std::string_view member, InvokeKind kind, std::span<OleVariant> args) const {
    const OleVariant& self = Deref();
    if (self.type_ != VarType::Dispatch) ThrowNotAnObject(self.type_, member, kind);
    AutomationObject* object = self.u_.obj;
    CallGuard guard(object);
    try {
        return object->Invoke(member, kind, args);
    } catch (const EOleArgumentError& e) {
        throw EOleException(e.Code(), AnsiString::FromAnsiBytes(std::string(object->ClassName()) +
                                                                "." + std::string(member) + ": ") +
                                          e.Message());
    } catch (const EOleException&) {
        throw;
    } catch (const Exception& e) {
        throw EOleException(OleErrorCode::ServerException, e.Message());
    } catch (const std::exception& e) {
        throw EOleException::Utf8(OleErrorCode::ServerException,
                                  std::string(object->ClassName()) + "." + std::string(member) +
                                      " failed: " + e.what());
    }
}

}  // namespace scribpak
