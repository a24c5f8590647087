// Events: a handler bound to an object, and the name a form file gives it.
#pragma once

#include <any>
#include <functional>
#include <utility>

#include "platform/rtl/ansistring.h"

namespace scribpak {

class TObject;

// A handler of an event of parameters Args. It converts from any callable (a lambda binding an
// object and its method); a handler read from a form file also keeps its name, so that it can
// be written back. A form read for design keeps names whose code is not in the program: such
// an event has a name and is false.
template <class... Args>
class TEvent {
public:
    using Function = std::function<void(Args...)>;

    TEvent() = default;
    TEvent(std::nullptr_t) {}
    template <class F>
        requires std::is_constructible_v<Function, F> && (!std::is_same_v<std::decay_t<F>, TEvent>)
    TEvent(F&& f, AnsiString name = {}) : fn_(std::forward<F>(f)), name_(std::move(name)) {}

    explicit operator bool() const { return static_cast<bool>(fn_); }
    template <class... A>
    void operator()(A&&... args) const { fn_(std::forward<A>(args)...); }

    const Function& Code() const { return fn_; }
    const AnsiString& Name() const { return name_; }  // empty when set in code

private:
    Function fn_;
    AnsiString name_;
};

using TNotifyEvent = TEvent<TObject*>;

// A handler as type information carries it: the name and the callable, held as the
// std::function of the event's parameters. An empty Code means "no handler". Two handlers
// compare equal when they have the same name and are both set or both unset (callables
// cannot be compared).
struct TMethod {
    AnsiString Name;
    std::any Code;

    friend bool operator==(const TMethod& a, const TMethod& b) {
        return a.Name == b.Name && a.Code.has_value() == b.Code.has_value();
    }
};

}  // namespace scribpak
