// The library's version record: file and product version 1.0.0.0, language Chinese (PRC) in
// code page 936, every other version text empty.
#pragma once

#include <cstdint>

extern "C" {

struct ScribpakVersionInfo {
    std::uint16_t FileVersion[4];
    std::uint16_t ProductVersion[4];
    std::uint16_t Language;  // 0x0804: Chinese (PRC)
    std::uint16_t CodePage;  // 936
    const char* CompanyName;
    const char* FileDescription;
    const char* FileVersionText;
    const char* InternalName;
    const char* LegalCopyright;
    const char* OriginalFilename;
    const char* ProductName;
    const char* ProductVersionText;
    const char* Comments;
};

const ScribpakVersionInfo* scribpak_version_info();
}
