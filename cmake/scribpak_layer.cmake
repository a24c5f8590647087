include(GNUInstallDirs)

# scribpak_layer(NAME name SOURCES ... [HEADERS ...] DEPS ... [PRIVATE_DEPS ...])
# Defines the library target scribpak_<name> with the alias scribpak::<name>. HEADERS are its
# public headers, the ones installed: every header of the layer outside its detail/ folders
# (tests/install checks it). An internal header (one that includes pugixml, say) sits in a
# detail/ folder beside them and stays out of the installed package. A header in a subfolder of
# the layer (platform/word/model/document.h) keeps that subfolder.
function(scribpak_layer)
  cmake_parse_arguments(L "" "NAME" "SOURCES;HEADERS;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(scribpak_${L_NAME} ${L_SOURCES})
  add_library(scribpak::${L_NAME} ALIAS scribpak_${L_NAME})
  set_target_properties(scribpak_${L_NAME} PROPERTIES EXPORT_NAME ${L_NAME})
  target_include_directories(scribpak_${L_NAME} PUBLIC
    $<BUILD_INTERFACE:${SCRIBPAK_INCLUDE_ROOT}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/scribpak>)
  target_compile_features(scribpak_${L_NAME} PUBLIC cxx_std_20)
  target_link_libraries(scribpak_${L_NAME} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
  scribpak_build_flags(scribpak_${L_NAME})
  scribpak_install_layer(scribpak_${L_NAME} ${L_HEADERS})
endfunction()

# Installs a layer's library into the export set scribpakTargets and its public headers under
# include/scribpak/<the folder's path in the tree>; cmake/install.cmake writes the package
# files from the list of layers kept here, in the order they were defined (bottom up).
function(scribpak_install_layer target)
  file(RELATIVE_PATH folder ${SCRIBPAK_INCLUDE_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  install(TARGETS ${target} EXPORT scribpakTargets)
  foreach(header IN LISTS ARGN)
    get_filename_component(subfolder ${header} DIRECTORY)
    install(FILES ${header}
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/scribpak/${folder}/${subfolder})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY SCRIBPAK_INSTALLED_LAYERS ${target})
endfunction()

# scribpak_test(NAME name SOURCES ... DEPS ... [LSAN_SUPPRESSIONS file])
# A GoogleTest executable test_<name>, its cases registered with CTest; LeakSanitizer reads the
# suppressions file when one is given.
function(scribpak_test)
  cmake_parse_arguments(T "" "NAME;LSAN_SUPPRESSIONS" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(test_${T_NAME} ${T_SOURCES})
  target_link_libraries(test_${T_NAME} PRIVATE ${T_DEPS} GTest::gmock GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_${T_NAME} PRIVATE
    SCRIBPAK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  scribpak_build_flags(test_${T_NAME})
  include(GoogleTest)
  set(lsan "")
  if(T_LSAN_SUPPRESSIONS)
    set(lsan ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:suppressions=${T_LSAN_SUPPRESSIONS}")
  endif()
  # The ANSI code page follows the locale: the tests run in a UTF-8 one, whatever the machine's,
  # and those that need another code page set it. (One value per property: the discovered
  # tests' properties do not take lists.) A test that hangs fails after five minutes.
  gtest_discover_tests(test_${T_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" TIMEOUT 300 ${lsan})
endfunction()
