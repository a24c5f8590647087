# Packages and the programs that host them. Installed with the CMake package, so a program
# outside this tree hosts the installed package in a few lines:
#
#     find_package(scribpak REQUIRED)
#     add_executable(host host.cpp)
#     scribpak_design_host(host LAYERS rtl ole db db_sqlite vcl widgetset designintf)
#     target_compile_definitions(host PRIVATE PACKAGE="$<TARGET_FILE:scribpak::package>")

# scribpak_design_host(target LAYERS rtl designintf ...)
# Makes an executable able to load packages: it carries every object of the given platform
# layers and exports their symbols, which a package's units resolve against when it is loaded.
function(scribpak_design_host target)
  cmake_parse_arguments(H "" "" "LAYERS" ${ARGN})
  set(archives "")
  foreach(layer ${H_LAYERS})
    target_link_libraries(${target} PRIVATE scribpak::${layer})
    list(APPEND archives "$<TARGET_FILE:scribpak::${layer}>")
  endforeach()
  list(JOIN archives "," archive_list)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_options(${target} PRIVATE "LINKER:--whole-archive,${archive_list},--no-whole-archive")
endfunction()

# scribpak_package(NAME name SOURCES ... [UNITS targets...] [LIBS libraries...])
# A package: a shared library with the entry of platform/designintf/package_entry.h. It holds
# its sources and the objects of the UNITS libraries (targets of the same build:
# scribpak_report, ...), and links LIBS (third-party libraries those need). The platform
# layers are not linked in: the host program that loads the package provides them
# (scribpak_design_host); their headers come from scribpak::rtl's include folder.
function(scribpak_package)
  cmake_parse_arguments(P "" "NAME" "SOURCES;UNITS;LIBS" ${ARGN})
  add_library(${P_NAME} MODULE ${P_SOURCES})
  target_include_directories(${P_NAME} PRIVATE
    $<TARGET_PROPERTY:scribpak::rtl,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_features(${P_NAME} PRIVATE cxx_std_20)
  foreach(unit ${P_UNITS})
    target_sources(${P_NAME} PRIVATE $<TARGET_OBJECTS:${unit}>)
    target_include_directories(${P_NAME} PRIVATE
      $<TARGET_PROPERTY:${unit},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${P_NAME} PRIVATE
      $<TARGET_PROPERTY:${unit},INTERFACE_COMPILE_DEFINITIONS>)
  endforeach()
  target_link_libraries(${P_NAME} PRIVATE ${P_LIBS})
  set_target_properties(${P_NAME} PROPERTIES PREFIX "")
endfunction()
