// Type information of published properties: types (TTypeInfo), class metadata (TClassInfo)
// with its properties (TPropInfo) and published methods, the builder a class declares them
// with, and the class registry that form-file reading creates components through.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/rtl/classes.h"

namespace scribpak {

// FindClass of an unregistered name.
class EClassNotFound : public ExceptionOf<EClassNotFound> {
public:
    using ExceptionOf::ExceptionOf;
};

enum TTypeKind {
    tkInteger,      // whole numbers; may carry identifiers for some values (colours)
    tkEnumeration,  // enumerations, Boolean among them
    tkString,       // AnsiString
    tkClass,        // object references: components by name, nested persistent objects
    tkMethod,       // events: a handler, named in a form file
    tkSet,          // sets of an enumeration
    tkBinary,       // raw bytes, { hex } in a form file (a bitmap's data)
    tkStrings,      // a list of strings, ( 'a' 'b' ) in a form file
};

class TClassInfo;

// A type. Compared by identity: each type has one TTypeInfo, reached through TypeInfo<T>().
class TTypeInfo {
public:
    // A named integer constant ("clRed"). A plain struct, so a table of them is written with
    // literal names.
    struct IntIdent {
        AnsiString Name;
        std::int64_t Value;
    };

    TTypeKind Kind() const { return kind_; }
    const AnsiString& Name() const { return name_; }
    // tkClass: the class.
    const TClassInfo* ClassType() const { return class_; }
    // tkEnumeration: the value names by ordinal. tkSet: the element type.
    std::span<const AnsiString> EnumNames() const { return names_; }
    const TTypeInfo* ElementType() const { return element_; }
    // tkInteger: identifiers that stand for values ("clBtnFace"); names are case-insensitive.
    std::span<const IntIdent> IntIdents() const { return idents_; }
    std::optional<std::int64_t> IdentToInt(std::string_view ident) const;
    const AnsiString* IntToIdent(std::int64_t value) const;
    // tkEnumeration: ordinal of a name (case-insensitive), -1 when there is none.
    int EnumValue(std::string_view name) const;

    static TTypeInfo Integer(AnsiString name, std::vector<IntIdent> idents = {});
    static TTypeInfo Enumeration(AnsiString name, std::vector<AnsiString> names);
    static TTypeInfo Set(AnsiString name, const TTypeInfo& element);
    static TTypeInfo Method(AnsiString name);
    static TTypeInfo Simple(TTypeKind kind, AnsiString name);

private:
    friend class TClassInfo;
    TTypeInfo(TTypeKind kind, AnsiString name) : kind_(kind), name_(std::move(name)) {}

    TTypeKind kind_;
    AnsiString name_;
    const TClassInfo* class_ = nullptr;
    std::vector<AnsiString> names_;
    const TTypeInfo* element_ = nullptr;
    std::vector<IntIdent> idents_;
};

using TBytes = std::vector<std::uint8_t>;

// A property value as type information moves it. Integers, enumeration ordinals and set bits
// travel as int64; Booleans as bool; object references as TObject*.
using TPropValue =
    std::variant<std::int64_t, bool, AnsiString, TObject*, TMethod, TBytes, std::vector<AnsiString>>;

// A published property: name, type, declared default, stored flag, and access to its value.
class TPropInfo {
public:
    using Getter = std::function<TPropValue(const TObject*)>;
    using Setter = std::function<void(TObject*, const TPropValue&)>;

    // The type is given, or found through typeOf when first asked (a class may have a property
    // of its own type, whose information is not complete while the class declares it).
    using TypeOf = const TTypeInfo& (*)();
    TPropInfo(AnsiString name, const TTypeInfo* type, TypeOf typeOf, Getter get, Setter set)
        : name_(std::move(name)), type_(type), typeOf_(typeOf), get_(std::move(get)), set_(std::move(set)) {}

    const AnsiString& Name() const { return name_; }
    const TTypeInfo& PropType() const { return type_ ? *type_ : typeOf_(); }
    // The declared default (only where the class declares one).
    const std::optional<TPropValue>& Default() const { return default_; }
    bool IsStored(const TObject* instance) const { return stored_(instance); }

    TPropValue GetValue(const TObject* instance) const { return get_(instance); }
    // EPropertyError when the value does not fit the property's type.
    void SetValue(TObject* instance, const TPropValue& value) const { set_(instance, value); }

private:
    template <class T, class P>
    friend class TClassBuilder;

    AnsiString name_;
    const TTypeInfo* type_;
    TypeOf typeOf_;
    Getter get_;
    Setter set_;
    std::optional<TPropValue> default_;
    std::function<bool(const TObject*)> stored_ = [](const TObject*) { return true; };
};

// A published method, bound to an instance on demand (the handler an event property names).
struct TMethodInfo {
    AnsiString Name;
    std::function<std::any(TObject*)> Bind;  // gives the std::function of the handler's parameters
};

template <class T, class Parent>
class TClassBuilder;

// The metadata of a class: name, parent, type, factory (for components), published properties
// (the parents' first, in declaration order) and published methods.
class TClassInfo {
public:
    using Factory = TComponent* (*)(TComponent* owner);

    // From a builder (the chain of its calls); the builder's declarations move into the class.
    template <class T, class P>
    TClassInfo(TClassBuilder<T, P>& builder);
    template <class T, class P>
    TClassInfo(TClassBuilder<T, P>&& builder) : TClassInfo(builder) {}
    // A class known only by its name, with everything parent has and no factory: the
    // application's own form class that a form file names (TForm1, a TForm).
    TClassInfo(AnsiString name, const TClassInfo& parent);
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;

    const AnsiString& Name() const { return name_; }
    const TClassInfo* Parent() const { return parent_; }
    const TTypeInfo& TypeInfo() const { return type_; }
    bool InheritsFrom(const TClassInfo& other) const;

    // A new instance with that owner; EInvalidOperation when the class makes no components.
    bool CanCreate() const { return factory_ != nullptr; }
    TComponent* Create(TComponent* owner) const;

    std::span<const TPropInfo* const> Properties() const { return props_; }
    const TPropInfo* FindProperty(std::string_view name) const;     // case-insensitive
    const TMethodInfo* FindMethod(std::string_view name) const;     // own and inherited

private:
    friend const TClassInfo& TObject::ClassInfo();
    TClassInfo(AnsiString name, const TClassInfo* parent, Factory factory,
               std::vector<std::unique_ptr<TPropInfo>> props, std::vector<TMethodInfo> methods);

    AnsiString name_;
    const TClassInfo* parent_;
    TTypeInfo type_;
    Factory factory_;
    std::vector<std::unique_ptr<TPropInfo>> own_;
    std::vector<const TPropInfo*> props_;
    std::vector<TMethodInfo> methods_;
};

// The type information of T: AnsiString, bool, int (and the other integers), classes with
// metadata, TSet<E> and events. An enumeration, or a type that needs its own name or
// identifiers (a colour), declares a specialisation next to its type:
//     template <> const TTypeInfo& TypeInfo<TBorderStyle>();
// defined with TTypeInfo::Enumeration(...) or TTypeInfo::Integer(...).
template <class T>
const TTypeInfo& TypeInfo();

namespace typinfo_detail {

template <class T>
struct EventTraits : std::false_type {};
template <class... A>
struct EventTraits<TEvent<A...>> : std::true_type {
    using Function = std::function<void(A...)>;
    static constexpr bool kNotify = std::is_same_v<TEvent<A...>, TNotifyEvent>;
};
template <class... A>
struct EventTraits<std::function<void(A...)>> : std::true_type {
    using Function = std::function<void(A...)>;
    static constexpr bool kNotify = false;
};

template <class T>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<TSet<E>> : std::true_type {
    using Element = E;
};

// T declares its own metadata (ClassInfo() and the ClassType() override), rather than
// inheriting its parent's.
template <class T>
concept DeclaresClassInfo =
    std::is_base_of_v<TObject, T> &&
    std::is_same_v<decltype(&T::ClassType), const TClassInfo& (T::*)() const>;

const TTypeInfo& NotifyEventType();
const TTypeInfo& MethodType();

[[noreturn]] void ThrowBadValue(const AnsiString& property, const TTypeInfo& type);
AnsiString EventName(const TMethod& method);

// The value of a property of type V, as a TPropValue, and back.
template <class V>
TPropValue ToProp(const V& v) {
    if constexpr (std::is_same_v<V, bool>) return v;
    else if constexpr (std::is_same_v<V, AnsiString> || std::is_same_v<V, TBytes> ||
                       std::is_same_v<V, std::vector<AnsiString>>)
        return v;
    else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) return static_cast<std::int64_t>(v);
    else if constexpr (IsSet<V>::value) return static_cast<std::int64_t>(v.ToInt());
    else if constexpr (std::is_pointer_v<V>) return const_cast<TObject*>(static_cast<const TObject*>(v));
    else if constexpr (EventTraits<V>::value) {
        TMethod m;
        if constexpr (std::is_same_v<V, typename EventTraits<V>::Function>) {
            if (v) m.Code = v;
        } else {
            m.Name = v.Name();
            if (v) m.Code = v.Code();
        }
        return m;
    } else static_assert(sizeof(V) == 0, "no property value for this type");
}

template <class V>
V FromProp(const TPropValue& p, const AnsiString& property) {
    const TTypeInfo& type = TypeInfo<V>();
    if constexpr (std::is_same_v<V, bool>) {
        if (auto b = std::get_if<bool>(&p)) return *b;
    } else if constexpr (std::is_same_v<V, AnsiString> || std::is_same_v<V, TBytes> ||
                         std::is_same_v<V, std::vector<AnsiString>>) {
        if (auto s = std::get_if<V>(&p)) return *s;
    } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
        if (auto i = std::get_if<std::int64_t>(&p)) {
            if constexpr (std::is_enum_v<V>) {
                if (type.Kind() == tkEnumeration &&
                    (*i < 0 || *i >= static_cast<std::int64_t>(type.EnumNames().size())))
                    ThrowBadValue(property, type);
            } else if (!std::in_range<V>(*i)) {
                ThrowBadValue(property, type);
            }
            return static_cast<V>(*i);
        }
    } else if constexpr (IsSet<V>::value) {
        if (auto i = std::get_if<std::int64_t>(&p)) return V::FromInt(static_cast<std::uint64_t>(*i));
    } else if constexpr (std::is_pointer_v<V>) {
        if (auto o = std::get_if<TObject*>(&p)) {
            if (!*o) return nullptr;
            if (auto typed = dynamic_cast<V>(*o)) return typed;
        }
    } else if constexpr (EventTraits<V>::value) {
        if (auto m = std::get_if<TMethod>(&p)) {
            using F = typename EventTraits<V>::Function;
            if (!m->Code.has_value()) {
                if constexpr (std::is_same_v<V, F>) return V{};
                else return V(F{}, m->Name);  // a handler known by name only: never called
            }
            if (auto f = std::any_cast<F>(&m->Code)) {
                if constexpr (std::is_same_v<V, F>) return *f;
                else return V(*f, m->Name);
            }
            ThrowBadValue(property + " (handler " + EventName(*m) + ")", type);
        }
    }
    ThrowBadValue(property, type);
}

}  // namespace typinfo_detail

template <class T>
const TTypeInfo& TypeInfo() {
    using namespace typinfo_detail;
    if constexpr (std::is_same_v<T, AnsiString>) {
        static const TTypeInfo t = TTypeInfo::Simple(tkString, "AnsiString");
        return t;
    } else if constexpr (std::is_same_v<T, bool>) {
        static const TTypeInfo t = TTypeInfo::Enumeration("Boolean", {"False", "True"});
        return t;
    } else if constexpr (std::is_integral_v<T>) {
        static const TTypeInfo t =
            TTypeInfo::Integer(sizeof(T) == 8 ? AnsiString("Int64") : AnsiString("Integer"));
        return t;
    } else if constexpr (std::is_same_v<T, TBytes>) {
        static const TTypeInfo t = TTypeInfo::Simple(tkBinary, "TBytes");
        return t;
    } else if constexpr (std::is_same_v<T, std::vector<AnsiString>>) {
        static const TTypeInfo t = TTypeInfo::Simple(tkStrings, "TStrings");
        return t;
    } else if constexpr (std::is_pointer_v<T>) {
        return TypeInfo<std::remove_const_t<std::remove_pointer_t<T>>>();
    } else if constexpr (std::is_base_of_v<TObject, T>) {
        static_assert(DeclaresClassInfo<T>, "the class declares no metadata of its own");
        return T::ClassInfo().TypeInfo();
    } else if constexpr (IsSet<T>::value) {
        static const TTypeInfo& element = TypeInfo<typename IsSet<T>::Element>();
        static const TTypeInfo t = TTypeInfo::Set("set of " + element.Name(), element);
        return t;
    } else if constexpr (EventTraits<T>::value) {
        if constexpr (EventTraits<T>::kNotify) return NotifyEventType();
        else return MethodType();
    } else {
        static_assert(sizeof(T) == 0, "declare a TypeInfo specialisation for this type");
    }
}

// Declares a class's metadata next to its accessors:
//     const TClassInfo& TScribix::ClassInfo() {
//         static const TClassInfo info = TClassBuilder<TScribix, TComponent>("TScribix")
//             .Property("wordtable", &TScribix::wordtable, &TScribix::setwordtable).Default(1)
//             .Property("FILEName", &TScribix::FILEName, &TScribix::setFILEName);
//         return info;
//     }
// Parent is the base class whose metadata T extends. A component class that can be made from
// an owner gets a factory.
template <class T, class Parent>
class TClassBuilder {
public:
    static_assert(std::is_base_of_v<Parent, T>);
    static_assert(typinfo_detail::DeclaresClassInfo<T>,
                  "T declares ClassInfo() and overrides ClassType() (see classes.h)");

    explicit TClassBuilder(AnsiString name) : name_(std::move(name)) {}

    // A property read through getter and written through setter (members of T or its bases).
    // Its type is the getter's value type, or the one given.
    template <class C, class R, class S>
    TClassBuilder& Property(AnsiString name, R (C::*getter)() const, void (C::*setter)(S),
                            const TTypeInfo* type = nullptr) {
        static_assert(std::is_base_of_v<C, T>);
        using V = std::remove_cvref_t<R>;
        auto get = [getter](const TObject* o) {
            return typinfo_detail::ToProp<V>((static_cast<const T*>(o)->*getter)());
        };
        auto set = [setter, propName = name](TObject* o, const TPropValue& v) {
            (static_cast<T*>(o)->*setter)(typinfo_detail::FromProp<V>(v, propName));
        };
        props_.push_back(std::make_unique<TPropInfo>(std::move(name), type, &TypeInfo<V>, std::move(get),
                                                     std::move(set)));
        return *this;
    }

    // The declared default of the last property.
    template <class V>
    TClassBuilder& Default(const V& value) {
        props_.back()->default_ = typinfo_detail::ToProp<V>(value);
        return *this;
    }
    // Whether the last property is written to form files: never (false), or when pred says.
    TClassBuilder& Stored(bool stored) {
        props_.back()->stored_ = [stored](const TObject*) { return stored; };
        return *this;
    }
    template <class C>
    TClassBuilder& Stored(bool (C::*pred)() const) {
        props_.back()->stored_ = [pred](const TObject* o) { return (static_cast<const T*>(o)->*pred)(); };
        return *this;
    }

    // A published method: a handler that an event property of a form file can name.
    template <class C, class... A>
    TClassBuilder& Method(AnsiString name, void (C::*method)(A...)) {
        static_assert(std::is_base_of_v<C, T>);
        methods_.push_back({std::move(name), [method](TObject* o) -> std::any {
                                T* self = static_cast<T*>(o);
                                return std::function<void(A...)>(
                                    [self, method](A... args) { (self->*method)(std::forward<A>(args)...); });
                            }});
        return *this;
    }

private:
    friend class TClassInfo;

    AnsiString name_;
    std::vector<std::unique_ptr<TPropInfo>> props_;
    std::vector<TMethodInfo> methods_;
};

template <class T, class P>
TClassInfo::TClassInfo(TClassBuilder<T, P>& b)
    : TClassInfo(std::move(b.name_), &P::ClassInfo(), nullptr, std::move(b.props_),
                 std::move(b.methods_)) {
    if constexpr (std::is_base_of_v<TComponent, T> && !std::is_abstract_v<T> &&
                  std::is_constructible_v<T, TComponent*>)
        factory_ = [](TComponent* owner) -> TComponent* { return new T(owner); };
}

// The class registry that form-file reading creates components through. Names are
// case-insensitive. Registering a second class under a registered name raises
// EInvalidOperation; registering the same class again does nothing.
void RegisterClass(const TClassInfo& cls);
void UnRegisterClass(const TClassInfo& cls);
const TClassInfo* GetClass(std::string_view name);  // nullptr when not registered
const TClassInfo& FindClass(std::string_view name);  // EClassNotFound when not registered

// Reading and writing a property by name (case-insensitive); EPropertyError when the class of
// instance has no such property.
TPropValue GetPropValue(const TObject* instance, std::string_view name);
void SetPropValue(TObject* instance, std::string_view name, const TPropValue& value);

}  // namespace scribpak
