// Sets the process's code page for one test and restores the previous one after it.
#pragma once

#include "platform/rtl/ansistring.h"

namespace scribpak {

class AcpGuard {
public:
    explicit AcpGuard(int codePage) : saved_(GetACP()) { SetACP(codePage); }
    ~AcpGuard() { SetACP(saved_); }
    AcpGuard(const AcpGuard&) = delete;
    AcpGuard& operator=(const AcpGuard&) = delete;

private:
    int saved_;
};

}  // namespace scribpak
