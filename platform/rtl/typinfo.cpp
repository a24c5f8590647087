#include "platform/rtl/typinfo.h"

#include <algorithm>
#include <map>

#include "platform/rtl/detail/ident.h"

namespace scribpak {

namespace {

std::map<std::string, const TClassInfo*, IdentLess>& Registry() {
    static std::map<std::string, const TClassInfo*, IdentLess> registry;
    return registry;
}

const TPropInfo& RequireProperty(const TObject* instance, std::string_view name) {
    if (const TPropInfo* p = instance->ClassType().FindProperty(name)) return *p;
    throw EPropertyError::Utf8("class " + instance->ClassName().ToUtf8() + " has no property " +
                               std::string(name));
}

}  // namespace

std::optional<std::int64_t> TTypeInfo::IdentToInt(std::string_view ident) const {
    for (const auto& [name, value] : idents_)
        if (SameIdent(name.bytes(), ident)) return value;
    return std::nullopt;
}

const AnsiString* TTypeInfo::IntToIdent(std::int64_t value) const {
    for (const IntIdent& entry : idents_)
        if (entry.Value == value) return &entry.Name;
    return nullptr;
}

int TTypeInfo::EnumValue(std::string_view name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (SameIdent(names_[i].bytes(), name)) return static_cast<int>(i);
    return -1;
}

TTypeInfo TTypeInfo::Integer(AnsiString name, std::vector<IntIdent> idents) {
    TTypeInfo t(tkInteger, std::move(name));
    t.idents_ = std::move(idents);
    return t;
}

TTypeInfo TTypeInfo::Enumeration(AnsiString name, std::vector<AnsiString> names) {
    TTypeInfo t(tkEnumeration, std::move(name));
    t.names_ = std::move(names);
    return t;
}

TTypeInfo TTypeInfo::Set(AnsiString name, const TTypeInfo& element) {
    if (element.Kind() != tkEnumeration || element.EnumNames().size() > 64)
        throw EPropertyError::Utf8("set type " + name.ToUtf8() +
                                   " needs an enumeration of at most 64 values");
    TTypeInfo t(tkSet, std::move(name));
    t.element_ = &element;
    return t;
}

TTypeInfo TTypeInfo::Method(AnsiString name) { return TTypeInfo(tkMethod, std::move(name)); }

TTypeInfo TTypeInfo::Simple(TTypeKind kind, AnsiString name) { return TTypeInfo(kind, std::move(name)); }

TClassInfo::TClassInfo(AnsiString name, const TClassInfo* parent, Factory factory,
                       std::vector<std::unique_ptr<TPropInfo>> props, std::vector<TMethodInfo> methods)
    : name_(std::move(name)),
      parent_(parent),
      type_(tkClass, name_),
      factory_(factory),
      own_(std::move(props)),
      methods_(std::move(methods)) {
    type_.class_ = this;
    if (parent_) props_.assign(parent_->props_.begin(), parent_->props_.end());
    for (const auto& p : own_) {
        // A class may redeclare an inherited property (to give it another default).
        auto same = std::find_if(props_.begin(), props_.end(),
                                 [&](const TPropInfo* q) { return SameIdent(q->Name().bytes(), p->Name().bytes()); });
        if (same != props_.end()) *same = p.get();
        else props_.push_back(p.get());
    }
}

TClassInfo::TClassInfo(AnsiString name, const TClassInfo& parent)
    : TClassInfo(std::move(name), &parent, nullptr, {}, {}) {}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (c == &other) return true;
    return false;
}

TComponent* TClassInfo::Create(TComponent* owner) const {
    if (!factory_)
        throw EInvalidOperation::Utf8("class " + name_.ToUtf8() + " cannot make components");
    return factory_(owner);
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
    for (const TPropInfo* p : props_)
        if (SameIdent(p->Name().bytes(), name)) return p;
    return nullptr;
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view name) const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        for (const TMethodInfo& m : c->methods_)
            if (SameIdent(m.Name.bytes(), name)) return &m;
    return nullptr;
}

const TClassInfo& TObject::ClassInfo() {
    static const TClassInfo info("TObject", nullptr, nullptr, {}, {});
    return info;
}

namespace typinfo_detail {

const TTypeInfo& NotifyEventType() {
    static const TTypeInfo t = TTypeInfo::Method("TNotifyEvent");
    return t;
}

const TTypeInfo& MethodType() {
    static const TTypeInfo t = TTypeInfo::Method("TMethod");
    return t;
}

void ThrowBadValue(const AnsiString& property, const TTypeInfo& type) {
    throw EPropertyError::Utf8("invalid value for property " + property.ToUtf8() + " of type " +
                               type.Name().ToUtf8());
}

AnsiString EventName(const TMethod& method) { return method.Name.IsEmpty() ? "(unnamed)" : method.Name; }

}  // namespace typinfo_detail

void RegisterClass(const TClassInfo& cls) {
    auto [it, added] = Registry().emplace(cls.Name().bytes(), &cls);
    if (!added && it->second != &cls)
        throw EInvalidOperation::Utf8("a class named " + cls.Name().ToUtf8() +
                                      " is already registered");
}

void UnRegisterClass(const TClassInfo& cls) {
    auto it = Registry().find(cls.Name().bytes());
    if (it != Registry().end() && it->second == &cls) Registry().erase(it);
}

const TClassInfo* GetClass(std::string_view name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

const TClassInfo& FindClass(std::string_view name) {
    if (const TClassInfo* cls = GetClass(name)) return *cls;
    throw EClassNotFound::Utf8("class " + std::string(name) + " not found");
}

TPropValue GetPropValue(const TObject* instance, std::string_view name) {
    return RequireProperty(instance, name).GetValue(instance);
}

void SetPropValue(TObject* instance, std::string_view name, const TPropValue& value) {
    RequireProperty(instance, name).SetValue(instance, value);
}

}  // namespace scribpak
