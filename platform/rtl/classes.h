// The root classes: TObject (class metadata), TPersistent (assignable, streamable) and
// TComponent (owner and owned components, name, component state).
#pragma once

#include <vector>

#include "platform/rtl/ansistring.h"
#include "platform/rtl/events.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sets.h"
#include "platform/rtl/tracked.h"

namespace scribpak {

class TClassInfo;  // platform/rtl/typinfo.h

// Bad or duplicate component names.
class EComponentError : public ExceptionOf<EComponentError> {
public:
    using ExceptionOf::ExceptionOf;
};

// Every class with metadata declares, in its public part,
//     static const TClassInfo& ClassInfo();
//     const TClassInfo& ClassType() const override { return ClassInfo(); }
// and defines ClassInfo() in its .cpp with TClassInfo's builder (platform/rtl/typinfo.h).
class TObject {
public:
    virtual ~TObject() = default;

    static const TClassInfo& ClassInfo();
    virtual const TClassInfo& ClassType() const;  // the metadata of the object's own class
    const AnsiString& ClassName() const;
    bool InheritsFrom(const TClassInfo& cls) const;  // true for the class itself too

    // Destroys the object, as delete does.
    void Free() { delete this; }
};

// An object whose state can be copied from another object (Assign) and whose published
// properties a form file stores.
class TPersistent : public TObject {
public:
    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    // Copies source's state. The base asks source->AssignTo(this) and raises EConvertError
    // ("Cannot assign a TX to a TY") when neither class knows how.
    virtual void Assign(const TPersistent* source);

protected:
    virtual void AssignTo(TPersistent* dest) const;
};

enum TComponentStates { csLoading, csReading, csWriting, csDestroying, csDesigning };
using TComponentState = TSet<TComponentStates>;

// A component has an owner (or none) and owns the components made with it as owner: it
// destroys them with itself, the last one first. A component destroyed before its owner leaves
// the owner's list. TComponent is TTrackable, so a Tracked<T> handle can outlive it.
class TComponent : public TPersistent, public TTrackable {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;  // from 0; EComponentError out of range
    // The owned component of that name, case-insensitive; nullptr when there is none.
    TComponent* FindComponent(const AnsiString& name) const;

    // Published "Name". A name is empty or an identifier (letter or '_', then letters, digits,
    // '_'), unique among the owner's components; otherwise EComponentError.
    const AnsiString& Name() const { return name_; }
    void setName(const AnsiString& name);
    // Published "Tag": an integer for the application's own use (default 0).
    int Tag() const { return tag_; }
    void setTag(int value) { tag_ = value; }

    TComponentState ComponentState() const { return state_; }
    // Puts this component and the components it owns into design mode or out of it; the
    // design host does this for what it loads.
    void SetDesigning(bool value);

    // Called by the form-file reader once every component of the file has its properties
    // (with references resolved). The base ends the loading state.
    virtual void Loaded();

    // A handler of this component (usually the form-file root) by its name, for an event
    // property read from a form file. The base looks through the methods that the class
    // metadata publishes; an empty TMethod means there is none.
    virtual TMethod ResolveMethod(const AnsiString& name);

    // How a form file nests components. The writer nests under a component what its
    // GetChildren lists; the base lists, for the root or a component that owns its children
    // (GetChildOwner() == this), its owned components whose parent component is none or
    // itself. The reader makes the components nested under this one with GetChildOwner() as
    // owner (the root when nullptr) and calls SetParentComponent(this) on each, the root
    // included. A visual container overrides these to nest its controls by parent while the
    // form owns them.
    virtual void GetChildren(std::vector<TComponent*>& children, const TComponent* root) const;
    virtual TComponent* GetChildOwner() const { return nullptr; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent*) {}

    // The form-file reader's part: the loading and reading flags.
    void SetLoading(bool value);
    void SetReading(bool value);

private:
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    AnsiString name_;
    int tag_ = 0;
    TComponentState state_;
};

}  // namespace scribpak
