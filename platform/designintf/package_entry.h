// The entry of a package: a shared library that a design host loads (TDesignHost::LoadPackage).
// The package exports one C function, scribpak_package_info, that lists its units and their
// Register procedures:
//
//     static const ScribpakPackageUnit units[] = {{"Scribix", &Scribix::Register},
//                                                 {"funcself", &funcself::Register}};
//     static const ScribpakPackageInfo info = {SCRIBPAK_PACKAGE_VERSION, "scribpak", units, 2};
//     extern "C" const ScribpakPackageInfo* scribpak_package_info() { return &info; }
//
// A package shares the platform layers with the host that loads it: it holds only its own
// units and leaves the platform's symbols to the host program (see scribpak_package() and
// scribpak_design_host() in cmake/scribpak_package.cmake, installed with the CMake package),
// so that its classes derive from the host's TComponent and its registrations reach the host's
// registries.
#pragma once

#include <cstddef>
#include <cstdint>

#define SCRIBPAK_PACKAGE_VERSION 1u
#define SCRIBPAK_PACKAGE_ENTRY "scribpak_package_info"

extern "C" {

// A unit of the package: its name and its Register procedure (nullptr when it has none).
struct ScribpakPackageUnit {
    const char* Name;
    void (*Register)();
};

struct ScribpakPackageInfo {
    std::uint32_t Version;  // SCRIBPAK_PACKAGE_VERSION of the headers the package was built with
    const char* Name;
    const ScribpakPackageUnit* Units;
    std::size_t UnitCount;
};

// Implemented by the package; called once by each host that loads it.
const ScribpakPackageInfo* scribpak_package_info();
}
