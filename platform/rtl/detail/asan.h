// SCRIBPAK_ASAN is defined when AddressSanitizer is on, as GCC (__SANITIZE_ADDRESS__) and clang
// (__has_feature) each say it.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define SCRIBPAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCRIBPAK_ASAN 1
#endif
#endif
