# scribpak_build_flags(target)
# The project's own build settings, put on each of its targets rather than on the directory, so
# that a project that adds scribpak as a subdirectory keeps its own: warnings (errors with
# SCRIBPAK_WERROR), the sanitizers (SCRIBPAK_SANITIZE) or the fuzzer's coverage (SCRIBPAK_FUZZ),
# and ccache as the compiler launcher when it is installed and no launcher is set.
find_program(SCRIBPAK_CCACHE ccache)

function(scribpak_build_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(SCRIBPAK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(SCRIBPAK_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(SCRIBPAK_FUZZ)
    # Coverage for the fuzzer and the sanitizers in every library a fuzz target links.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                             -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(SCRIBPAK_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set_target_properties(${target} PROPERTIES C_COMPILER_LAUNCHER ${SCRIBPAK_CCACHE}
                                               CXX_COMPILER_LAUNCHER ${SCRIBPAK_CCACHE})
  endif()
endfunction()
