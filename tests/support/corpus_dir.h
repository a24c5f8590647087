// The Word-made test corpus lives beside the repository, not in it: SCRIBPAK_CORPUS names its
// folder, else it is ../shared/corpus/word-made beside the checkout. A test that reads it skips,
// naming the folder, where it is absent (a clone of the repository alone).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace scribpak::testing {

// The corpus folder, found when first asked (SCRIBPAK_SOURCE_DIR is the checkout).
inline const std::string& corpus_dir() {
    static const std::string dir = [] {
        const char* named = std::getenv("SCRIBPAK_CORPUS");
        if (named && *named) return std::string(named);
        return std::string(SCRIBPAK_SOURCE_DIR) + "/../shared/corpus/word-made";
    }();
    return dir;
}

}  // namespace scribpak::testing

// In a test (after <gtest/gtest.h>): skips it when the corpus folder is absent.
#define SKIP_WITHOUT_CORPUS()                                                 \
    if (!std::filesystem::is_directory(::scribpak::testing::corpus_dir()))    \
    GTEST_SKIP() << "the corpus folder " << ::scribpak::testing::corpus_dir() \
                 << " is absent (SCRIBPAK_CORPUS names another)"
