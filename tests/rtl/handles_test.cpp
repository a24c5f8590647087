#include "platform/rtl/handles.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace scribpak {
namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(FileDescriptor, ClosesWhatItHoldsOnceWhereverItWasMoved) {
    int fd = -1;
    {
        FileDescriptor first(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        fd = first.Get();
        ASSERT_TRUE(first.Valid());
        FileDescriptor second = std::move(first);
        EXPECT_FALSE(first.Valid());
        EXPECT_EQ(second.Get(), fd);
        EXPECT_TRUE(IsOpen(fd));
    }
    EXPECT_FALSE(IsOpen(fd));
}

TEST(FileDescriptor, CloseAndReleaseLeaveItEmpty) {
    FileDescriptor none;
    EXPECT_TRUE(none.Close());  // nothing to close

    FileDescriptor closed(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int fd = closed.Get();
    EXPECT_TRUE(closed.Close());
    EXPECT_FALSE(closed.Valid());
    EXPECT_FALSE(IsOpen(fd));

    FileDescriptor released(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int kept = released.Release();
    EXPECT_FALSE(released.Valid());
    EXPECT_TRUE(IsOpen(kept));
    ::close(kept);
}

TEST(ScopeGuard, RunsOnReturnAndExceptionButNotOnceDismissed) {
    int runs = 0;
    {
        ScopeGuard guard([&] { ++runs; });
    }
    EXPECT_EQ(runs, 1);
    try {
        ScopeGuard guard([&] { ++runs; });
        throw std::runtime_error("leaving");
    } catch (const std::runtime_error&) {
        // Thrown only to leave the scope early.
    }
    EXPECT_EQ(runs, 2);
    {
        ScopeGuard guard([&] { ++runs; });
        guard.Dismiss();
    }
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace scribpak
