// OleVariant: a late-bound automation value, and calls made on it by member name.
// Threads: an OleVariant stays on the thread that made it (see platform/ole/automation.h).
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/rtl/ansistring.h"
#include "platform/rtl/exceptions.h"

namespace scribpak {

class AutomationObject;

enum class VarType { Empty, Null, Boolean, Integer, Double, String, Dispatch, ByRef };

// How a member is reached: a method call (or a property read with arguments, as automation
// allows), a property read, or a property write (the value is the last argument).
enum class InvokeKind { Method, PropertyGet, PropertyPut };

class OleVariant {
public:
    OleVariant() noexcept {}  // empty
    // Exactly a bool: a pointer (a char* of run-time bytes) must not turn into True.
    template <std::same_as<bool> B>
    OleVariant(B value) : type_(VarType::Boolean) {
        u_.b = value;
    }
    OleVariant(int value) : type_(VarType::Integer) { u_.i = value; }
    OleVariant(std::int64_t value) : type_(VarType::Integer) { u_.i = value; }
    OleVariant(double value) : type_(VarType::Double) { u_.d = value; }
    OleVariant(const AnsiString& value);        // a string, held as its UTF-8 (see TextView)
    // An ASCII literal, held where the compiler put it; the compiler refuses any other (see
    // AnsiString). Never a Boolean.
    template <std::size_t N>
    SCRIBPAK_LITERAL_CONSTRUCTOR OleVariant(const char (&literal)[N])
        SCRIBPAK_ASCII_LITERAL(literal)
        : type_(VarType::String),
          text_(TextForm::Literal),
          literal_(AnsiString(AnsiString::Checked{}, literal).bytes()) {}
    OleVariant(const char8_t* utf8);
    OleVariant(WideString value);
    OleVariant(AutomationObject* object);       // takes a new reference (nullptr gives empty)
    OleVariant(const OleVariant& other);
    OleVariant(OleVariant&& other) noexcept { take(other); }
    OleVariant& operator=(const OleVariant& other);
    OleVariant& operator=(OleVariant&& other) noexcept;
    ~OleVariant() { release(); }                // releases a held object reference

    static OleVariant Null();
    // A by-reference argument: the server reads and may write the caller's variant, which must
    // outlive the call. A reference to a by-reference variant points to its target.
    static OleVariant ByRef(OleVariant& target);

    VarType Type() const { return type_; }
    bool IsEmpty() const { return type_ == VarType::Empty; }
    bool IsNull() const { return type_ == VarType::Null; }
    bool IsObject() const { return type_ == VarType::Dispatch; }
    // The variant a by-reference argument points to; the variant itself otherwise.
    const OleVariant& Deref() const { return type_ == VarType::ByRef ? *u_.ref : *this; }
    OleVariant& DerefMut() { return type_ == VarType::ByRef ? *u_.ref : *this; }

    // Conversions, as automation converts: the usual variant-to-string conversion gives "" for
    // empty, decimal text for integers, 15 significant digits for doubles, "True"/"False";
    // Null and object references raise EVariantError.
    AnsiString AsAnsiString() const;
    WideString AsWideString() const;
    // The text of a string variant (by-reference followed) as it is held, without a copy:
    // well-formed UTF-8 for one made from an AnsiString (converted once, as the engine takes it),
    // UTF-16 for one made from wide text; an empty UTF-16 view for other variants.
    std::variant<std::string_view, std::u16string_view> TextView() const {
        const OleVariant& v = Deref();
        if (v.type_ != VarType::String) return std::u16string_view();
        if (v.text_ == TextForm::Wide) return std::u16string_view(v.str_);
        return v.Utf8Text();
    }
    // Integers, doubles (rounded half to even), booleans (True is -1, as automation has it),
    // numeric strings; empty gives 0.
    std::int64_t AsInteger() const {
        const OleVariant& v = Deref();
        return v.type_ == VarType::Integer ? v.u_.i : v.ConvertToInteger();
    }
    double AsDouble() const;          // as AsInteger, without rounding
    bool AsBoolean() const;           // booleans, numbers (non-zero), "True"/"False"/"1"/"0"
    AutomationObject* AsObject() const;  // nullptr unless Dispatch

    // Late-bound calls. Arguments are converted to OleVariant; wrap a variant in ByRef() to pass
    // it by reference. A text argument is an AnsiString, a u8 literal, a WideString or an
    // OleVariant("ascii"): a plain literal or char pointer is refused when compiled, since its
    // bytes cannot be checked once passed on. Raise EOleError on an empty or Null variant, an
    // unknown member, wrong arguments, or a failure inside the server.
    template <class... Args>
    OleVariant OleFunction(std::string_view member, Args&&... args) const {
        auto packed = pack(std::forward<Args>(args)...);
        return invoke(member, InvokeKind::Method, packed);
    }
    template <class... Args>
    void OleProcedure(std::string_view member, Args&&... args) const {
        auto packed = pack(std::forward<Args>(args)...);
        invoke(member, InvokeKind::Method, packed);
    }
    template <class... Args>
    OleVariant OlePropertyGet(std::string_view member, Args&&... args) const {
        auto packed = pack(std::forward<Args>(args)...);
        return invoke(member, InvokeKind::PropertyGet, packed);
    }
    // The value to write is the last argument.
    template <class... Args>
    void OlePropertySet(std::string_view member, Args&&... args) const {
        auto packed = pack(std::forward<Args>(args)...);
        invoke(member, InvokeKind::PropertyPut, packed);
    }

    OleVariant invoke(std::string_view member, InvokeKind kind, std::span<OleVariant> args) const;

private:
    // Arguments live on the caller's stack for the duration of the call.
    template <class... Args>
    static std::array<OleVariant, sizeof...(Args)> pack(Args&&... args) {
        static_assert(!(IsCharText<Args> || ...),
                      "pass text as AnsiString, u8\"...\", WideString or OleVariant(\"ascii\")");
        return {OleVariant(std::forward<Args>(args))...};
    }
    // Moves other's value into this empty variant and leaves other empty.
    void take(OleVariant& other) noexcept {
        type_ = other.type_;
        text_ = other.text_;
        if (type_ != VarType::String) {
            u_ = other.u_;
        } else {
            switch (text_) {
            case TextForm::Utf8: new (&utf8_) std::string(std::move(other.utf8_)); break;
            case TextForm::Wide: new (&str_) WideString(std::move(other.str_)); break;
            case TextForm::Literal: literal_ = other.literal_; break;
            }
            other.destroyText();
        }
        other.type_ = VarType::Empty;
    }
    void release() noexcept {
        if (type_ == VarType::Dispatch) ReleaseObject(u_.obj);
        else if (type_ == VarType::String) destroyText();
        type_ = VarType::Empty;
    }
    void destroyText() noexcept {
        if (text_ == TextForm::Utf8)
            utf8_.~basic_string();
        else if (text_ == TextForm::Wide)
            str_.~WideString();
        u_ = {};
        text_ = TextForm::Wide;
    }
    // The text of a string variant held as UTF-8 (a literal or utf8_).
    std::string_view Utf8Text() const {
        return text_ == TextForm::Literal ? literal_ : std::string_view(utf8_);
    }
    std::int64_t ConvertToInteger() const;  // AsInteger of a variant that is not an Integer
    // The text of a string variant as UTF-16: a view of it, or of its conversion in storage.
    std::u16string_view Utf16Text(WideString& storage) const;
    static void ReleaseObject(AutomationObject* object) noexcept;

    union Scalar {
        bool b;
        std::int64_t i;
        double d;
        AutomationObject* obj;
        OleVariant* ref;
    };
    // A char array or pointer (decay makes an array a pointer).
    template <class Arg>
    static constexpr bool IsCharText =
        std::is_same_v<std::remove_cv_t<std::remove_pointer_t<std::decay_t<Arg>>>, char>;

    // Which member holds a String's text.
    enum class TextForm : std::uint8_t { Wide, Utf8, Literal };
    VarType type_ = VarType::Empty;
    TextForm text_ = TextForm::Wide;
    // The text lives in place of the scalar, so a variant that holds no text neither builds nor
    // frees a string.
    union {
        Scalar u_{};
        WideString str_;            // alive while type_ is String and text_ is Wide
        std::string utf8_;          // alive while type_ is String and text_ is Utf8
        std::string_view literal_;  // while type_ is String and text_ is Literal (ASCII)
    };
};

}  // namespace scribpak
