// Automation objects (the server side of late binding), their per-class member tables, the
// class registry behind program ids, and automation errors.
// Threads: one thread only. Objects count their references with plain integers and the program-id
// registry takes no lock, so objects, their OleVariants and the registry stay on the thread that
// made them, and servers are registered before any other thread starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ole/olevariant.h"

namespace scribpak {

// Why an automation call failed.
enum class OleErrorCode {
    UnknownName,       // no member of that name
    BadParamCount,     // wrong number of arguments
    TypeMismatch,      // an argument of the wrong type
    NotAnObject,       // call on an empty, Null or non-object variant
    ServerException,   // the server raised a failure of its own
    ClassNotRegistered,// no server under that program id
    Disconnected,      // the server or the object is gone
};

class EOleException : public EOleError {
public:
    EOleException(OleErrorCode code, const AnsiString& message) : EOleError(message), code_(code) {}
    static EOleException Utf8(OleErrorCode code, const std::string& text) {
        return EOleException(code, AnsiString::FromUtf8(text));
    }
    OleErrorCode Code() const { return code_; }

private:
    OleErrorCode code_;
};

// Base class of every object a server hands out. Reference counted; the last Release deletes
// it. Releasing never asks a server to quit.
// Threads: an object, its count and the variants that hold it stay on one thread.
class AutomationObject {
public:
    virtual ~AutomationObject() = default;
    AutomationObject() = default;
    AutomationObject(const AutomationObject&) = delete;
    AutomationObject& operator=(const AutomationObject&) = delete;

    // A call chain makes and drops one small object per step, so freed objects' memory is kept
    // per thread and size for the next one instead of going back to the heap each time.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    void AddRef() noexcept { ++refs_; }
    void Release() noexcept { if (--refs_ == 0) delete this; }
    int RefCount() const noexcept { return refs_; }

    // Name of the object's class, for error messages ("Table", "Application").
    virtual std::string_view ClassName() const = 0;
    // Calls a member by name (case-insensitive). Arguments may be ByRef variants.
    virtual OleVariant Invoke(std::string_view member, InvokeKind kind,
                              std::span<OleVariant> args) = 0;

private:
    int refs_ = 0;
};

// Lower-cases ASCII letters; member names are ASCII.
std::string FoldMemberName(std::string_view name);

// Equality of member names that ignores ASCII case, without folding either into a new string.
struct MemberNameEqual {
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        if (a.size() != b.size()) return false;
        if (SameBytes(a, b)) return true;
        for (std::size_t i = 0; i < a.size(); ++i) {
            unsigned char x = a[i], y = b[i];
            if (x == y) continue;  // names are mostly spelled as listed
            if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
            if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
            if (x != y) return false;
        }
        return true;
    }

private:
    // Byte equality of two names of one length, from 4 to 16 bytes with two overlapping loads
    // each (a call chain compares a name at every step); false for other lengths.
    static bool SameBytes(std::string_view a, std::string_view b) noexcept {
        const std::size_t n = a.size();
        if (n >= 8 && n <= 16)
            return Load<std::uint64_t>(a, 0) == Load<std::uint64_t>(b, 0) &&
                   Load<std::uint64_t>(a, n - 8) == Load<std::uint64_t>(b, n - 8);
        if (n >= 4 && n < 8)
            return Load<std::uint32_t>(a, 0) == Load<std::uint32_t>(b, 0) &&
                   Load<std::uint32_t>(a, n - 4) == Load<std::uint32_t>(b, n - 4);
        return false;
    }
    template <class U>
    static U Load(std::string_view s, std::size_t at) noexcept {
        U u;
        std::memcpy(&u, s.data() + at, sizeof u);
        return u;
    }
};

// How a member is reached: a method, a read-only property (writing it is refused), or a property
// that may also be written (the value then comes as one more argument).
enum class MemberAccess { Method, Get, GetPut };

// More arguments than any call passes: the upper bound of a member that takes any number.
inline constexpr std::size_t kAnyArgumentCount = static_cast<std::size_t>(-1);

// A per-class member table: names are found at each call in a flat open-addressed table (no
// allocation, no division, one probe for a table this small). A name's slot comes from its
// length and its first and last letters, case-folded, so a call hashes three bytes.
// A server class T derives from Dispatchable<T> and defines
//     static const DispatchTable<T>& Members();
// built from entries {name, handler, access, arguments} or {name, handler, access, min, max},
// where a handler is
//     OleVariant (T::*)(InvokeKind, std::span<OleVariant>)
// Names that differ only in case ("Rows", "rows") are one member; list it once. Invoke checks a
// call against its entry before the handler runs, so a handler only reads its arguments.
template <class T>
struct DispatchMember {
    using Handler = OleVariant (T::*)(InvokeKind, std::span<OleVariant>);
    DispatchMember() = default;
    DispatchMember(std::string_view name, Handler handler, MemberAccess access,
                   std::size_t arguments)
        : DispatchMember(name, handler, access, arguments, arguments) {}
    DispatchMember(std::string_view name, Handler handler, MemberAccess access, std::size_t min,
                   std::size_t max)
        : Name(name), Run(handler), Access(access), MinArguments(min), MaxArguments(max) {}

    std::string_view Name;  // as messages spell it
    Handler Run = nullptr;
    MemberAccess Access = MemberAccess::Method;
    std::size_t MinArguments = 0, MaxArguments = 0;  // of a call or a read; a write takes one more
};

template <class T>
class DispatchTable {
public:
    DispatchTable(std::initializer_list<DispatchMember<T>> members);
    const DispatchMember<T>* Find(std::string_view name) const;  // nullptr when absent

private:
    struct Slot {
        std::string name;  // as listed
        DispatchMember<T> member;
    };
    static std::size_t Hash(std::string_view name) noexcept {
        const auto fold = [](unsigned char c) -> std::size_t { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
        return name.empty() ? 0 : name.size() * 31 + fold(name.front()) * 7 + fold(name.back());
    }
    std::vector<Slot> slots_;  // a power of two, at least twice the members: never full
};

template <class T>
DispatchTable<T>::DispatchTable(std::initializer_list<DispatchMember<T>> members) {
    std::size_t size = 4;
    while (size < 2 * members.size()) size *= 2;
    slots_.resize(size);
    for (const DispatchMember<T>& member : members) {
        std::size_t i = Hash(member.Name) & (size - 1);
        while (slots_[i].member.Run && !MemberNameEqual{}(slots_[i].name, member.Name))
            i = (i + 1) & (size - 1);
        slots_[i] = {std::string(member.Name), member};
    }
}

template <class T>
const DispatchMember<T>* DispatchTable<T>::Find(std::string_view name) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Hash(name) & mask; slots_[i].member.Run; i = (i + 1) & mask) {
        if (MemberNameEqual{}(slots_[i].name, name)) return &slots_[i].member;
    }
    return nullptr;
}

[[noreturn]] void ThrowUnknownMember(std::string_view className, std::string_view member);
[[noreturn]] void ThrowReadOnly(std::string_view className, std::string_view member);
[[noreturn]] void ThrowArgCount(std::size_t given, std::size_t min, std::size_t max,
                                std::string_view className, std::string_view member);

// Raises EOleException when a call does not fit its member: UnknownName for a write to a
// read-only property, BadParamCount for a number of arguments outside its range.
inline void CheckMemberCall(std::string_view className, std::string_view member,
                            MemberAccess access, std::size_t min, std::size_t max, InvokeKind kind,
                            std::size_t arguments) {
    if (kind == InvokeKind::PropertyPut && access != MemberAccess::Method) {
        if (access == MemberAccess::Get) ThrowReadOnly(className, member);
        ++min;  // the written value
        if (max != kAnyArgumentCount) ++max;
    }
    if (arguments < min || arguments > max) ThrowArgCount(arguments, min, max, className, member);
}

template <class T>
class Dispatchable : public AutomationObject {
public:
    OleVariant Invoke(std::string_view member, InvokeKind kind, std::span<OleVariant> args) override {
        const DispatchMember<T>* m = T::Members().Find(member);
        if (!m) ThrowUnknownMember(ClassName(), member);
        CheckMemberCall(ClassName(), m->Name, m->Access, m->MinArguments, m->MaxArguments, kind,
                        args.size());
        return (static_cast<T*>(this)->*m->Run)(kind, args);
    }
};

// Argument helpers for servers' handlers. Positions in messages count from 1, as callers do.

// Raised by the Arg* helpers; the call that reached the server adds the class and member to the
// message and passes it on as a plain EOleException with the same code.
class EOleArgumentError : public EOleException {
public:
    using EOleException::EOleException;
};

// The argument at index (0-based), by-reference arguments followed, converted as OleVariant
// converts. A missing argument raises BadParamCount, one that does not convert TypeMismatch.
std::int64_t ArgInt(std::span<OleVariant> args, std::size_t index);
AnsiString ArgString(std::span<OleVariant> args, std::size_t index);
WideString ArgWideString(std::span<OleVariant> args, std::size_t index);
bool ArgBool(std::span<OleVariant> args, std::size_t index);
// The text of a string argument as the variant holds it, without a copy (OleVariant::TextView);
// the text of any other is converted as ArgWideString converts it, into storage.
std::variant<std::string_view, std::u16string_view> ArgText(std::span<OleVariant> args, std::size_t index,
                                                            WideString& storage);

// The class registry behind program ids (case-insensitive).
using OleFactory = std::function<OleVariant()>;
void RegisterOleClass(const AnsiString& progId, OleFactory factory);
void UnregisterOleClass(const AnsiString& progId);
// A new object of the class registered under progId; EOleException(ClassNotRegistered) when
// there is none, ServerException when the factory gives no object, and the factory's own
// failure when it fails. Registering needs a program id and a factory (EOleError otherwise);
// registering a program id again replaces its factory.
OleVariant CreateOleObject(const AnsiString& progId);

}  // namespace scribpak
