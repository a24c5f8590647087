#include "platform/word/package/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/exceptions.h"
#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"

namespace scribpak::word {
namespace {

using scribpak::testing::file_contents;
using scribpak::testing::TempDir;

TEST(AtomicFile, ReplacesWholeFileAndLeavesNoTemp) {
    TempDir dir;
    write_file_atomically(dir.file("a.txt"), "old");
    {
        AtomicFile file(dir.file("a.txt"));
        file.write("header--");
        file.write(std::string(200000, 'x'));  // past the buffer
        file.write_at(6, "OK");
        EXPECT_EQ(file_contents(dir.file("a.txt")), "old");  // nothing visible before commit
        file.commit();
    }
    EXPECT_EQ(file_contents(dir.file("a.txt")), "headerOK" + std::string(200000, 'x'));
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"a.txt"});
}

TEST(AtomicFile, UncommittedLeavesNothing) {
    TempDir dir;
    {
        AtomicFile file(dir.file("a.txt"));
        file.write("data");
    }
    EXPECT_TRUE(dir.listing().empty());
}

TEST(AtomicFile, FailedRenameRemovesTemp) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("report.docx/inner"));
    EXPECT_ERROR(write_file_atomically(dir.file("report.docx"), "data"), EInOutError,
                 "cannot write " + dir.file("report.docx") + ": Is a directory");
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"report.docx"});
}

TEST(AtomicFile, ReadOnlyFolderNamesIt) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0500);
    EXPECT_ERROR(AtomicFile file(dir.file("r.docx")), EInOutError,
                 "cannot write " + dir.file("r.docx") + ": Permission denied");
}

}  // namespace
}  // namespace scribpak::word
