// NonCopyable: the base of an object that holds something for its life (a registration, a
// process, a file being written), so that a copy cannot hold it twice.
#pragma once

namespace scribpak {

// Neither copied nor moved; derive privately: `class TSignalHold : NonCopyable`.
class NonCopyable {
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};

}  // namespace scribpak
