// Saves on writer threads: claims in the order the saves were added whatever order their work
// ends in, the first failure raised once, and the saves after a failure stopped before their
// claim until it is raised.
#include "platform/word/server/save_queue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace scribpak::word {
namespace {

// A save whose work lasts longer the earlier it was added, then claims by appending its number.
SaveQueue::Save numbered(int number, std::vector<int>& claimed, int slow_until = 0) {
    return [number, &claimed, slow_until](const std::function<void()>& claim_turn) {
        if (number < slow_until) usleep(static_cast<useconds_t>((slow_until - number) * 2000));
        claim_turn();
        claimed.push_back(number);
    };
}

SaveQueue::Save failing(const std::string& why) {
    return [why](const std::function<void()>&) { throw std::runtime_error(why); };
}

TEST(SaveQueue, ClaimsInTheOrderAdded) {
    std::vector<int> claimed, expected;
    SaveQueue queue(4, 3);
    for (int i = 0; i < 40; ++i) {
        queue.add(numbered(i, claimed, 8));
        expected.push_back(i);
    }
    queue.wait();
    EXPECT_EQ(claimed, expected);
    queue.raise_failure();  // none
}

TEST(SaveQueue, FirstFailureRaisedOnceAndLaterSavesStopUntilThen) {
    std::vector<int> claimed;
    SaveQueue queue(3);
    queue.add(numbered(0, claimed));
    queue.add(failing("first"));
    queue.add(failing("second"));
    queue.add(numbered(3, claimed));
    queue.wait();
    EXPECT_EQ(claimed, std::vector<int>{0});
    try {
        queue.raise_failure();
        ADD_FAILURE() << "no failure raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    queue.raise_failure();  // raised once: gone
    queue.add(numbered(4, claimed));
    queue.wait();
    EXPECT_EQ(claimed, (std::vector<int>{0, 4}));
}

// A save added after the failure ended but before it was raised learns of it at its claim.
TEST(SaveQueue, SaveAddedBeforeTheFailureIsRaisedStops) {
    std::vector<int> claimed;
    SaveQueue queue(2);
    queue.add(failing("lost"));
    queue.wait();
    queue.add(numbered(1, claimed));
    queue.wait();
    EXPECT_TRUE(claimed.empty());
    EXPECT_THROW(queue.raise_failure(), std::runtime_error);
}

TEST(SaveQueue, DestructorFinishesEverySave) {
    std::atomic<int> done{0};
    {
        SaveQueue queue(2, 1);
        for (int i = 0; i < 10; ++i)
            queue.add([&done](const std::function<void()>& claim_turn) {
                usleep(1000);
                claim_turn();
                ++done;
            });
    }
    EXPECT_EQ(done, 10);
}

}  // namespace
}  // namespace scribpak::word
