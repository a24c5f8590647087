// Saves on writer threads: claims in the order the saves were added whatever order their work
// ends in, later work going on while a claim waits, the first failure raised once, and the saves
// after a failure stopped before their claim until it is raised.
#include "platform/word/server/save_queue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace scribpak::word {
namespace {

// A save whose work lasts longer the earlier it was added, then claims by appending its number.
SaveQueue::Save numbered(int number, std::vector<int>& claimed, int slow_until = 0) {
    return [number, &claimed, slow_until]() -> SaveQueue::Claim {
        if (number < slow_until) usleep(static_cast<useconds_t>((slow_until - number) * 2000));
        return [number, &claimed] { claimed.push_back(number); };
    };
}

// A save that fails in its work, or, with in_claim, when it claims.
SaveQueue::Save failing(const std::string& why, bool in_claim = false) {
    return [why, in_claim]() -> SaveQueue::Claim {
        if (!in_claim) throw std::runtime_error(why);
        return [why] { throw std::runtime_error(why); };
    };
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
    for (bool in_claim : {false, true}) {
        std::vector<int> claimed;
        SaveQueue queue(3);
        queue.add(numbered(0, claimed));
        queue.add(failing("first", in_claim));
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
        EXPECT_EQ(claimed, (std::vector<int>{0, 4})) << in_claim;
    }
}

// A thread whose save's claim must wait goes on with the next saves' work: the first save's work
// here ends only once the last save's work has run, on the queue's other thread.
TEST(SaveQueue, LaterWorkGoesOnWhileAClaimWaitsItsTurn) {
    std::vector<int> claimed;
    std::mutex mutex;
    std::condition_variable last_worked;
    bool done = false, in_time = false;
    SaveQueue queue(2, 8);
    queue.add([&]() -> SaveQueue::Claim {
        std::unique_lock lock(mutex);
        in_time = last_worked.wait_for(lock, std::chrono::seconds(10), [&] { return done; });
        return [&claimed] { claimed.push_back(0); };
    });
    for (int i = 1; i < 5; ++i) queue.add(numbered(i, claimed));
    queue.add([&]() -> SaveQueue::Claim {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        last_worked.notify_all();
        return [&claimed] { claimed.push_back(5); };
    });
    queue.wait();
    EXPECT_TRUE(in_time);
    EXPECT_EQ(claimed, (std::vector<int>{0, 1, 2, 3, 4, 5}));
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
            queue.add([&done]() -> SaveQueue::Claim {
                usleep(1000);
                return [&done] { ++done; };
            });
    }
    EXPECT_EQ(done, 10);
}

}  // namespace
}  // namespace scribpak::word
