// OleVariant: a late-bound automation value, and calls made on it by member name.
// Threads: an OleVariant stays on the thread that made it (see platform/ole/automation.h).
#pragma once

#include <array>
#include <string>
#include <new>
#include <cstdint>
#include <span>
#include <string_view>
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
    OleVariant(bool value) : type_(VarType::Boolean) { u_.b = value; }
    OleVariant(int value) : type_(VarType::Integer) { u_.i = value; }
    OleVariant(std::int64_t value) : type_(VarType::Integer) { u_.i = value; }
    OleVariant(double value) : type_(VarType::Double) { u_.d = value; }
    OleVariant(const AnsiString& value);        // a string, held as its UTF-8 (see TextView)
    OleVariant(const char* bytes);              // ANSI text, as AnsiString (never a Boolean)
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
        if (v.holdsUtf8_) return std::string_view(v.utf8_);
        return std::u16string_view(v.str_);
    }
    // Integers, doubles (rounded half to even), booleans (True is -1, as automation has it),
    // numeric strings; empty gives 0.
    std::int64_t AsInteger() const;
    double AsDouble() const;          // as AsInteger, without rounding
    bool AsBoolean() const;           // booleans, numbers (non-zero), "True"/"False"/"1"/"0"
    AutomationObject* AsObject() const;  // nullptr unless Dispatch

    // Late-bound calls. Arguments are converted to OleVariant; wrap a variant in ByRef() to pass
    // it by reference. Raise EOleError on an empty or Null variant, an unknown member, wrong
    // arguments, or a failure inside the server.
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
        return {OleVariant(std::forward<Args>(args))...};
    }
    // Moves other's value into this empty variant and leaves other empty.
    void take(OleVariant& other) noexcept {
        type_ = other.type_;
        holdsUtf8_ = other.holdsUtf8_;
        if (type_ == VarType::String) {
            if (holdsUtf8_) new (&utf8_) std::string(std::move(other.utf8_));
            else new (&str_) WideString(std::move(other.str_));
            other.destroyText();
        } else {
            u_ = other.u_;
        }
        other.type_ = VarType::Empty;
    }
    void release() noexcept {
        if (type_ == VarType::Dispatch) ReleaseObject(u_.obj);
        else if (type_ == VarType::String) destroyText();
        type_ = VarType::Empty;
    }
    void destroyText() noexcept {
        if (holdsUtf8_) utf8_.~basic_string();
        else str_.~WideString();
        u_ = {};
        holdsUtf8_ = false;
    }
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
    VarType type_ = VarType::Empty;
    bool holdsUtf8_ = false;  // a String's text is utf8_, not str_
    // The text lives in place of the scalar, so a variant that holds no text neither builds nor
    // frees a string.
    union {
        Scalar u_{};
        WideString str_;    // alive while type_ is String and not holdsUtf8_
        std::string utf8_;  // alive while type_ is String and holdsUtf8_
    };
};

}  // namespace scribpak
