// Saves that run on a few writer threads while the caller goes on. A save has two steps: its
// work (writing and syncing a file), which saves do side by side, and its claim (giving the file
// its name), which they do one at a time in the order they were added, so names are taken as a
// caller saving one file after another would take them. The first failure is kept until
// raise_failure() raises it; the saves added before it is raised stop before their claim, as
// they would have had the caller stopped at the failure.
//
// Threads: add(), wait() and raise_failure() are called by one thread, the queue's owner; the
// saves run on the writer threads, their claims one at a time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace scribpak::word {

class SaveQueue {
public:
    // A save does its work, then calls claim_turn() and, once it returns, claims its name.
    // claim_turn() raises instead when the save is to stop (see above); the save then leaves
    // nothing behind, as on any failure.
    using Save = std::function<void(const std::function<void()>& claim_turn)>;

    // At most max_waiting saves wait for a thread: add() blocks while that many do, until half
    // of them have been taken (so that the caller wakes once for several saves, not for each).
    // threads: 0 for one a core the process may run on, at most 4.
    explicit SaveQueue(unsigned threads = 0, std::size_t max_waiting = 16);
    // Finishes every save added; a failure not raised by then is lost to the caller, so the
    // owner calls wait() and raise_failure() first.
    ~SaveQueue();
    SaveQueue(const SaveQueue&) = delete;
    SaveQueue& operator=(const SaveQueue&) = delete;

    void add(Save save);
    // Returns once every save added has ended.
    void wait();
    // Raises the first failure of a save (once), or returns when there is none.
    void raise_failure();

private:
    void run();
    // Waits, with lock held, until the claims before save number's are done.
    void wait_for_turn(std::unique_lock<std::mutex>& lock, std::uint64_t number);
    // Ends the save whose turn it is, with the lock held, and wakes whoever waits for that.
    void next_turn();
    // Destroys the saves ended so far; called by the owner, without the lock.
    void release_ended();

    const unsigned thread_count_;
    const std::size_t max_waiting_;
    std::mutex mutex_;
    std::condition_variable work_;       // writer threads: a save waits, or the queue stops
    std::condition_variable room_;       // the owner in add(): room for saves again
    std::condition_variable all_ended_;  // wait(): every save added has ended
    // A save waiting, with the lock, for the saves before it to end.
    struct TurnWaiter {
        std::uint64_t number;
        std::condition_variable turn;
    };
    std::vector<TurnWaiter*> turn_waiters_;
    std::deque<std::pair<std::uint64_t, Save>> waiting_;
    std::vector<std::thread> threads_;  // started by the first add()
    std::uint64_t added_ = 0;           // saves numbered so far
    std::uint64_t turn_ = 0;            // the save whose claim comes next
    std::uint64_t drop_before_ = 0;     // saves numbered below this stop before their claim
    std::exception_ptr failure_;
    std::atomic<bool> failed_{false};  // failure_ is set: read without the lock
    // Saves ended, destroyed by the owner: what they hold was mostly allocated on its thread,
    // and freeing it there keeps the writer threads off its allocator's lock.
    std::vector<Save> ended_;
    bool stopping_ = false;
};

}  // namespace scribpak::word
