#include "platform/rtl/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace scribpak {
namespace {

// A signal during a wait stops that wait (and its nested ones), not the process; the next
// wait starts afresh.
TEST(StopSignals, ASignalStopsTheWaitInProgress) {
    HandleStopSignals();
    {
        TSignalWait outer;
        {
            TSignalWait inner;
            raise(SIGTERM);
            EXPECT_TRUE(inner.Stopped());
        }
        EXPECT_TRUE(outer.Stopped());
    }
    EXPECT_EQ(StoppedBySignal(), SIGTERM);
    TSignalWait later;
    EXPECT_FALSE(later.Stopped());
}

// Outside a wait, or at a second signal during one, the process ends as the signal ends it,
// and the files and folders being written are removed first.
TEST(StopSignals, EndingTheProcessRemovesTheFilesBeingWritten) {
    testing::TempDir dir;
    const std::string folder = dir.path();
    const std::string kept = folder + "/kept", removed = folder + "/half-written";
    auto write = [](const std::string& path) { std::ofstream(path) << "x"; };
    const std::string tree = folder + "/tree";
    EXPECT_EXIT(
        {
            HandleStopSignals();
            write(kept);
            write(removed);
            TRemoveOnSignal remove(removed);
            mkdir(tree.c_str(), 0700);
            mkdir((tree + "/a").c_str(), 0700);
            for (int i = 0; i < 300; ++i) write(tree + "/a/file-with-a-long-name-" + std::to_string(i));
            TRemoveOnSignal remove_tree(tree);
            raise(SIGHUP);
        },
        ::testing::KilledBySignal(SIGHUP), "");
    EXPECT_NE(access(removed.c_str(), F_OK), 0);
    EXPECT_NE(access(tree.c_str(), F_OK), 0);
    EXPECT_EXIT(
        {
            HandleStopSignals();
            write(removed);
            TRemoveOnSignal remove(removed);
            TSignalWait wait;
            raise(SIGINT);  // stops the wait
            raise(SIGINT);  // ends the process
        },
        ::testing::KilledBySignal(SIGINT), "");
    EXPECT_EQ(access(kept.c_str(), F_OK), 0);
    EXPECT_NE(access(removed.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace scribpak
