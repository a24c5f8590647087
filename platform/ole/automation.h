// Automation objects (the server side of late binding), their per-class member tables, the
// class registry behind program ids, and automation errors.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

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
class AutomationObject {
public:
    virtual ~AutomationObject() = default;
    AutomationObject() = default;
    AutomationObject(const AutomationObject&) = delete;
    AutomationObject& operator=(const AutomationObject&) = delete;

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

// A per-class member table: names are case-folded once and found by hash at each call.
// A server class T derives from Dispatchable<T> and defines
//     static const DispatchTable<T>& Members();
// built from {name, handler} pairs, where a handler is
//     OleVariant (T::*)(InvokeKind, std::span<OleVariant>)
template <class T>
class DispatchTable {
public:
    using Handler = OleVariant (T::*)(InvokeKind, std::span<OleVariant>);
    DispatchTable(std::initializer_list<std::pair<std::string_view, Handler>> members);
    Handler Find(std::string_view name) const;  // nullptr when absent

private:
    std::unordered_map<std::string, Handler> map_;
};

// Lower-cases ASCII letters; member names are ASCII.
std::string FoldMemberName(std::string_view name);

template <class T>
DispatchTable<T>::DispatchTable(std::initializer_list<std::pair<std::string_view, Handler>> members) {
    for (const auto& [name, handler] : members) map_.emplace(FoldMemberName(name), handler);
}

template <class T>
typename DispatchTable<T>::Handler DispatchTable<T>::Find(std::string_view name) const {
    auto it = map_.find(FoldMemberName(name));
    return it == map_.end() ? nullptr : it->second;
}

[[noreturn]] void ThrowUnknownMember(std::string_view className, std::string_view member);

template <class T>
class Dispatchable : public AutomationObject {
public:
    OleVariant Invoke(std::string_view member, InvokeKind kind, std::span<OleVariant> args) override {
        auto handler = T::Members().Find(member);
        if (!handler) ThrowUnknownMember(ClassName(), member);
        return (static_cast<T*>(this)->*handler)(kind, args);
    }
};

// The class registry behind program ids (case-insensitive).
using OleFactory = std::function<OleVariant()>;
void RegisterOleClass(const AnsiString& progId, OleFactory factory);
void UnregisterOleClass(const AnsiString& progId);
// A new object of the class registered under progId; EOleException(ClassNotRegistered) when
// there is none, and the factory's own failure when it fails.
OleVariant CreateOleObject(const AnsiString& progId);

}  // namespace scribpak
