// The Word-made test corpus lives beside the repository (SCRIBPAK_CORPUS_DIR), not in it: a
// test that reads it skips, naming the folder, in a clone of the repository alone.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#define SKIP_WITHOUT_CORPUS()                                        \
    if (!std::filesystem::is_directory(SCRIBPAK_CORPUS_DIR))         \
    GTEST_SKIP() << "the corpus folder " SCRIBPAK_CORPUS_DIR " is absent"
