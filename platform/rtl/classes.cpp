#include "platform/rtl/classes.h"

#include <algorithm>

#include "platform/rtl/detail/ident.h"
#include "platform/rtl/typinfo.h"

namespace scribpak {


const TClassInfo& TObject::ClassType() const { return ClassInfo(); }

const AnsiString& TObject::ClassName() const { return ClassType().Name(); }

bool TObject::InheritsFrom(const TClassInfo& cls) const { return ClassType().InheritsFrom(cls); }

const TClassInfo& TPersistent::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TPersistent, TObject>("TPersistent");
    return info;
}

void TPersistent::Assign(const TPersistent* source) {
    if (source) {
        source->AssignTo(this);
        return;
    }
    throw EConvertError::Utf8("cannot assign nil to a " + ClassName().ToUtf8());
}

void TPersistent::AssignTo(TPersistent* dest) const {
    throw EConvertError::Utf8("cannot assign a " + ClassName().ToUtf8() + " to a " +
                              dest->ClassName().ToUtf8());
}

const TClassInfo& TComponent::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TComponent, TPersistent>("TComponent")
        .Property("Name", &TComponent::Name, &TComponent::setName).Stored(false)
        .Property("Tag", &TComponent::Tag, &TComponent::setTag).Default(0);
    return info;
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_) {
        owner_->components_.push_back(this);
        if (owner_->state_.Contains(csDesigning)) state_.Include(csDesigning);
    }
}

TComponent::~TComponent() {
    state_.Include(csDestroying);
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        last->owner_ = nullptr;
        delete last;
    }
    if (owner_) {
        auto& list = owner_->components_;
        list.erase(std::find(list.begin(), list.end(), this));
    }
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        throw EComponentError::Utf8("component index " + std::to_string(index) + " out of range (" +
                                    std::to_string(ComponentCount()) + " components)");
    return components_[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
    if (name.IsEmpty()) return nullptr;
    for (TComponent* c : components_)
        if (SameIdent(c->name_.bytes(), name.bytes())) return c;
    return nullptr;
}

void TComponent::setName(const AnsiString& name) {
    if (name == name_) return;
    if (!name.IsEmpty() && !IsValidIdent(name.bytes()))
        throw EComponentError::Utf8("component name \"" + name.ToUtf8() +
                                    "\" is not a valid identifier");
    if (owner_) {
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this)
            throw EComponentError::Utf8("a component named " + name.ToUtf8() + " already exists");
    }
    name_ = name;
}

void TComponent::SetDesigning(bool value) {
    if (value) state_.Include(csDesigning);
    else state_.Exclude(csDesigning);
    for (TComponent* c : components_) c->SetDesigning(value);
}

void TComponent::Loaded() { state_.Exclude(csLoading); }

TMethod TComponent::ResolveMethod(const AnsiString& name) {
    if (const TMethodInfo* m = ClassType().FindMethod(name.bytes())) return {m->Name, m->Bind(this)};
    return {};
}

void TComponent::GetChildren(std::vector<TComponent*>& children, const TComponent* root) const {
    if (this != root && GetChildOwner() != this) return;
    for (TComponent* c : components_) {
        TComponent* parent = c->GetParentComponent();
        if (!parent || parent == this) children.push_back(c);
    }
}

void TComponent::SetLoading(bool value) {
    if (value) state_.Include(csLoading);
    else state_.Exclude(csLoading);
}

void TComponent::SetReading(bool value) {
    if (value) state_.Include(csReading);
    else state_.Exclude(csReading);
}

}  // namespace scribpak
