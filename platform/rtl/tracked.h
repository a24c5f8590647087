// Tracked handles: a reference to an object that may be freed while the reference lives. The
// handle stays non-null, IsAlive() says whether its object still exists, and reaching the
// object through a dead handle raises EInvalidOperation instead of touching freed memory.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "platform/rtl/exceptions.h"

namespace scribpak {

// Base of the objects a Tracked handle can refer to. Its destructor marks the shared control
// block dead; the block is made on first use, so an object never tracked pays one null pointer.
class TTrackable {
public:
    TTrackable() = default;
    TTrackable(const TTrackable&) = delete;
    TTrackable& operator=(const TTrackable&) = delete;

protected:
    ~TTrackable() {
        if (life_) *life_ = false;
    }

private:
    template <class T>
    friend class Tracked;
    std::shared_ptr<bool> Life() const {
        if (!life_) life_ = std::make_shared<bool>(true);
        return life_;
    }
    mutable std::shared_ptr<bool> life_;
};

template <class T>
class Tracked {
public:
    Tracked() = default;
    Tracked(std::nullptr_t) {}
    Tracked(T* object) { *this = object; }

    Tracked& operator=(T* object) {
        static_assert(std::is_base_of_v<TTrackable, T>, "Tracked needs a TTrackable object");
        object_ = object;
        life_ = object ? static_cast<const TTrackable*>(object)->Life() : nullptr;
        if constexpr (requires { object->ClassName(); })
            if (object) className_ = object->ClassName().ToUtf8();
        return *this;
    }

    // Non-null once assigned, also after the object is gone (as a plain pointer would be).
    bool Assigned() const { return object_ != nullptr; }
    explicit operator bool() const { return Assigned(); }
    bool IsAlive() const { return life_ && *life_; }

    // The object; EInvalidOperation when the handle is null or its object has been freed.
    T* Get() const {
        if (!object_) throw EInvalidOperation::Utf8("access through a nil reference");
        if (!*life_)
            throw EInvalidOperation::Utf8("access to a freed object" +
                                          (className_.empty() ? "" : " of class " + className_));
        return object_;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

private:
    T* object_ = nullptr;
    std::shared_ptr<bool> life_;
    std::string className_;
};

}  // namespace scribpak
