// Binding a designed form's fields to the components that reading its design made.
#pragma once

#include <string>

#include "platform/rtl/classes.h"
#include "platform/rtl/typinfo.h"

namespace scribpak {

// The component of that name and class owned by form; EComponentError when its design made
// none, so that a design and its class that disagree fail at once.
template <class T>
T* DesignedComponent(const TComponent& form, const AnsiString& name) {
    auto* component = dynamic_cast<T*>(form.FindComponent(name));
    if (!component)
        throw EComponentError::Utf8("the design of " + form.ClassName().ToUtf8() + " has no " +
                                    T::ClassInfo().Name().ToUtf8() + " named " + name.ToUtf8());
    return component;
}

}  // namespace scribpak
