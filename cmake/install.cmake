# The installed package: the export set of the layers, a CMake package (find_package(scribpak)
# with the targets scribpak::<layer>) and a pkg-config file, scribpak.pc.
include(CMakePackageConfigHelpers)

set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/scribpak)
get_property(layers GLOBAL PROPERTY SCRIBPAK_INSTALLED_LAYERS)

# What a consumer needs of the libraries the layers link: the packages the CMake package finds,
# and the pkg-config modules and plain libraries that scribpak.pc names.
set(icu_components "")
set(packages "")
set(driver_packages "")
set(modules "")
set(private_libs "")
set(link_options "")
foreach(layer IN LISTS layers)
  get_target_property(libs ${layer} LINK_LIBRARIES)
  if(NOT libs)
    set(libs "")
  endif()
  foreach(lib IN LISTS libs)
    if(lib MATCHES "^scribpak::")
      continue()
    elseif(lib MATCHES "^ICU::(uc|i18n|io)$")
      list(APPEND icu_components ${CMAKE_MATCH_1})
      list(APPEND modules icu-${CMAKE_MATCH_1})
    elseif(lib STREQUAL "ZLIB::ZLIB")
      list(APPEND packages ZLIB)
      list(APPEND modules zlib)
    elseif(lib MATCHES "^pugixml(::pugixml)?$")
      list(APPEND packages pugixml)
      list(APPEND modules pugixml)
    elseif(lib STREQUAL "SQLite::SQLite3")
      list(APPEND driver_packages SQLite3)
      list(APPEND modules sqlite3)
    elseif(lib STREQUAL "PostgreSQL::PostgreSQL")
      list(APPEND driver_packages PostgreSQL)
      list(APPEND modules libpq)
    elseif(lib STREQUAL "Qt6::Widgets")
      list(APPEND packages "Qt6 COMPONENTS Widgets")
      list(APPEND modules Qt6Widgets)
    elseif(lib STREQUAL "Threads::Threads")
      list(APPEND packages Threads)
      list(APPEND private_libs -pthread)
    elseif(lib MATCHES "^[A-Za-z0-9_.+-]+$")
      list(APPEND private_libs -l${lib})
    else()
      message(WARNING "cmake/install.cmake does not know what ${layer}'s library ${lib} asks of "
                      "a consumer: add it there, or the installed package will not link")
    endif()
  endforeach()
  get_target_property(options ${layer} INTERFACE_LINK_OPTIONS)
  if(options)
    string(REPLACE "LINKER:" "-Wl," options "${options}")
    list(APPEND link_options ${options})
  endif()
endforeach()
foreach(list_name icu_components packages driver_packages modules private_libs link_options)
  list(REMOVE_DUPLICATES ${list_name})
endforeach()

set(find_dependencies "")
if(icu_components)
  list(JOIN icu_components " " components)
  string(APPEND find_dependencies "find_dependency(ICU COMPONENTS ${components})\n")
endif()
foreach(package IN LISTS packages)
  string(APPEND find_dependencies "find_dependency(${package})\n")
endforeach()
# A database driver's client library is looked for, not required: only a program that links
# that driver's target needs it (and is told the library's target is missing when it is).
foreach(package IN LISTS driver_packages)
  string(APPEND find_dependencies "find_package(${package} QUIET)\n")
endforeach()

install(EXPORT scribpakTargets NAMESPACE scribpak:: DESTINATION ${config_dir})
configure_package_config_file(cmake/scribpakConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/scribpakConfig.cmake INSTALL_DESTINATION ${config_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/scribpakConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/scribpakConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/scribpakConfigVersion.cmake
              cmake/scribpak_package.cmake
        DESTINATION ${config_dir})

# The layers are static libraries (the design host links their archives whole), so what they
# link is needed by every program that uses them: the modules go in Requires, not
# Requires.private, and plain libraries in Libs. The layers link in the reverse of the order
# they were defined in: each before the layers below it.
set(pc_libs ${link_options})
list(REVERSE layers)
foreach(layer IN LISTS layers)
  list(APPEND pc_libs -l${layer})
endforeach()
list(APPEND pc_libs ${private_libs})
list(JOIN pc_libs " " SCRIBPAK_PC_LIBS)
list(JOIN modules " " SCRIBPAK_PC_REQUIRES)
# The file finds its prefix from where it is installed, so a copied or relocated tree works.
# RELATIVE_PATH needs two absolute paths; any root serves, since only the climb from
# <libdir>/pkgconfig back to the prefix ("../..") is kept.
file(RELATIVE_PATH SCRIBPAK_PC_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
string(REGEX REPLACE "/$" "" SCRIBPAK_PC_PREFIX "${SCRIBPAK_PC_PREFIX}")
configure_file(cmake/scribpak.pc.in ${CMAKE_CURRENT_BINARY_DIR}/scribpak.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/scribpak.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# `installed` builds everything `cmake --install` copies: the layers and the programs and
# package the CMakeLists files add to SCRIBPAK_INSTALLED_TARGETS when they install them.
get_property(installed_targets GLOBAL PROPERTY SCRIBPAK_INSTALLED_TARGETS)
add_custom_target(installed)
add_dependencies(installed ${layers} ${installed_targets})
