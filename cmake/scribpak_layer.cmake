# scribpak_layer(NAME name SOURCES ... DEPS ... [PRIVATE_DEPS ...])
# Defines the library target scribpak_<name> with the alias scribpak::<name>.
function(scribpak_layer)
  cmake_parse_arguments(L "" "NAME" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(scribpak_${L_NAME} ${L_SOURCES})
  add_library(scribpak::${L_NAME} ALIAS scribpak_${L_NAME})
  set_target_properties(scribpak_${L_NAME} PROPERTIES EXPORT_NAME ${L_NAME})
  target_include_directories(scribpak_${L_NAME} PUBLIC
    $<BUILD_INTERFACE:${SCRIBPAK_INCLUDE_ROOT}>
    $<INSTALL_INTERFACE:include/scribpak>)
  target_link_libraries(scribpak_${L_NAME} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
endfunction()

# scribpak_test(NAME name SOURCES ... DEPS ...)
# A GoogleTest executable test_<name>, its cases registered with CTest.
function(scribpak_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(test_${T_NAME} ${T_SOURCES})
  target_link_libraries(test_${T_NAME} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_${T_NAME} PRIVATE
    SCRIBPAK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    SCRIBPAK_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus/word-made")
  include(GoogleTest)
  gtest_discover_tests(test_${T_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SCRIBPAK_TEST=1")
endfunction()
