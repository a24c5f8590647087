#include "platform/designintf/designintf.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "platform/designintf/propeditors.h"
#include "platform/rtl/sysutils.h"

namespace scribpak {

namespace {

constexpr int kNoMatch = -1;
constexpr int kFarthest = std::numeric_limits<int>::max();

// Steps from cls up to ancestor, or kNoMatch when cls does not derive from it.
int Distance(const TClassInfo* cls, const TClassInfo& ancestor) {
    int steps = 0;
    for (; cls; cls = cls->Parent(), ++steps)
        if (cls == &ancestor) return steps;
    return kNoMatch;
}

// 0 for the type itself; for a class type, the steps from the property's class up to the
// registered one.
int TypeDistance(const TTypeInfo& propType, const TTypeInfo& registered) {
    if (&propType == &registered) return 0;
    if (propType.Kind() == tkClass && registered.Kind() == tkClass && registered.ClassType())
        return Distance(propType.ClassType(), *registered.ClassType());
    return kNoMatch;
}

TDesignRegistry*& Target() {
    static TDesignRegistry* target = nullptr;
    return target;
}

}  // namespace

void TDesignRegistry::RegisterComponents(const AnsiString& page, const std::vector<const TClassInfo*>& classes) {
    if (page.IsEmpty()) throw EInvalidOperation::Utf8("RegisterComponents needs a palette page name");
    for (const TClassInfo* cls : classes) {
        if (!cls) throw EInvalidOperation::Utf8("RegisterComponents was given no class for page " + page.ToUtf8());
        if (!cls->CanCreate())
            throw EInvalidOperation::Utf8("class " + cls->Name().ToUtf8() +
                                          " makes no components and cannot go on page " +
                                          page.ToUtf8());
    }
    auto it = std::find_if(pages_.begin(), pages_.end(), [&](const TPalettePage& p) { return AnsiSameText(p.Name, page); });
    if (it == pages_.end()) it = pages_.insert(pages_.end(), TPalettePage{page, {}});
    for (const TClassInfo* cls : classes)
        if (std::find(it->Classes.begin(), it->Classes.end(), cls) == it->Classes.end()) it->Classes.push_back(cls);
}

void TDesignRegistry::RegisterPropertyEditor(const TTypeInfo& type, const TClassInfo* componentClass,
                                             const AnsiString& propertyName, const TPropertyEditorClass& editorClass) {
    editors_.push_back({&type, componentClass, propertyName, editorClass});
}

const TPalettePage* TDesignRegistry::FindPage(std::string_view name) const {
    for (const TPalettePage& p : pages_)
        if (AnsiSameText(p.Name, AnsiString::FromAnsiBytes(std::string(name)))) return &p;
    return nullptr;
}

std::optional<TPropertyEditorClass> TDesignRegistry::FindRegisteredEditor(const TPropInfo& prop,
                                                                          const TClassInfo& instanceClass) const {
    // Lower ranks win: unnamed after named, then class distance, then type distance, then the
    // later registration.
    using Rank = std::tuple<int, int, int, std::ptrdiff_t>;
    std::optional<Rank> best;
    const EditorRegistration* winner = nullptr;
    const TTypeInfo& propType = prop.PropType();
    for (std::size_t i = 0; i < editors_.size(); ++i) {
        const EditorRegistration& r = editors_[i];
        int typeDistance = TypeDistance(propType, *r.type);
        if (typeDistance == kNoMatch) continue;
        int classDistance = r.componentClass ? Distance(&instanceClass, *r.componentClass) : kFarthest;
        if (classDistance == kNoMatch) continue;
        bool named = !r.propertyName.IsEmpty();
        if (named && !AnsiSameText(r.propertyName, prop.Name())) continue;
        Rank rank{named ? 0 : 1, classDistance, typeDistance, -static_cast<std::ptrdiff_t>(i)};
        if (!best || rank < *best) {
            best = rank;
            winner = &r;
        }
    }
    if (!winner) return std::nullopt;
    return winner->editorClass;
}

TPropertyEditorClass TDesignRegistry::GetEditorClass(const TPropInfo& prop, const TClassInfo& instanceClass) const {
    if (auto registered = FindRegisteredEditor(prop, instanceClass)) return *registered;
    return DefaultEditorClass(prop.PropType());
}

void TDesignRegistry::Append(const TDesignRegistry& other) {
    for (const TPalettePage& p : other.pages_) RegisterComponents(p.Name, p.Classes);
    editors_.insert(editors_.end(), other.editors_.begin(), other.editors_.end());
}

TDesignRegistry* RegistrationTarget() { return Target(); }

TRegistrationScope::TRegistrationScope(TDesignRegistry& target) : previous_(Target()) { Target() = &target; }

TRegistrationScope::~TRegistrationScope() { Target() = previous_; }

void RegisterComponents(const AnsiString& page, const std::vector<const TClassInfo*>& classes) {
    if (TDesignRegistry* target = Target()) target->RegisterComponents(page, classes);
}

void RegisterPropertyEditor(const TTypeInfo& type, const TClassInfo* componentClass, const AnsiString& propertyName,
                            const TPropertyEditorClass& editorClass) {
    if (TDesignRegistry* target = Target())
        target->RegisterPropertyEditor(type, componentClass, propertyName, editorClass);
}

void GetComponentProperties(std::span<TPersistent* const> instances, IFormDesigner* designer,
                            const TGetPropEditProc& proc) {
    if (instances.empty()) return;
    const TDesignRegistry* registry = designer ? &designer->Registry() : nullptr;
    auto editorClass = [&](const TPropInfo& prop, const TPersistent& instance) {
        return registry ? registry->GetEditorClass(prop, instance.ClassType())
                        : DefaultEditorClass(prop.PropType());
    };
    const int count = static_cast<int>(instances.size());
    for (const TPropInfo* prop : instances.front()->ClassType().Properties()) {
        TPropertyEditorClass cls = editorClass(*prop, *instances.front());
        std::vector<const TPropInfo*> props{prop};
        for (std::size_t i = 1; i < instances.size(); ++i) {
            const TPropInfo* other = instances[i]->ClassType().FindProperty(prop->Name().bytes());
            if (!other || &other->PropType() != &prop->PropType() || !(editorClass(*other, *instances[i]) == cls))
                break;
            props.push_back(other);
        }
        if (props.size() != instances.size()) continue;
        std::unique_ptr<TPropertyEditor> editor = cls.Create(designer, count);
        for (int i = 0; i < count; ++i) editor->SetPropEntry(i, instances[static_cast<std::size_t>(i)], *props[i]);
        if (count > 1 && !editor->GetAttributes().Contains(paMultiSelect)) continue;
        editor->Initialize();
        proc(std::move(editor));
    }
}

}  // namespace scribpak
