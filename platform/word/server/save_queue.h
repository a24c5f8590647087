// Saves that run on a few writer threads while the caller goes on. A save has two steps: its
// work (writing and syncing a file), which saves do side by side, and its claim (giving the file
// its name), which they do one at a time in the order they were added, so names are taken as a
// caller saving one file after another would take them. A writer thread whose claim's turn has not
// come leaves it to the thread running the claims before it and takes the next save's work, so the
// claims follow one another without a thread waking for each. The first failure is kept until
// raise_failure() raises it; the saves added before it is raised stop before their claim, as
// they would have had the caller stopped at the failure.
//
// Threads: add(), wait() and raise_failure() are called by one thread, the queue's owner; the
// work of saves runs on the writer threads side by side, their claims one at a time on any of them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace scribpak::word {

class SaveQueue {
public:
    // A save does its work and returns its claim, or raises when it fails. A claim that is not
    // run (the save stops, see above) is destroyed unrun, which leaves nothing behind, as a
    // failure does.
    using Claim = std::function<void()>;
    using Save = std::function<Claim()>;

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
    // A save whose work has ended, waiting for its claim's turn.
    struct Ready {
        Claim claim;
        std::exception_ptr error;  // of the work, or of the claim once run
    };

    void run();
    // Runs, in turn, the claims whose work has ended, with the lock held (released around each
    // claim), until the next one's work is still running.
    void run_claims(std::unique_lock<std::mutex>& lock);
    // Destroys the saves and claims ended so far; called by the owner, without the lock.
    void release_ended();

    const unsigned thread_count_;
    const std::size_t max_waiting_;
    std::mutex mutex_;
    std::condition_variable work_;       // writer threads: a save waits, or the queue stops
    std::condition_variable room_;       // the owner in add(): room for saves again
    std::condition_variable all_ended_;  // wait(): every save added has ended
    std::deque<std::pair<std::uint64_t, Save>> waiting_;
    // From save number ready_from_ on, by number: those whose work has ended.
    std::deque<std::optional<Ready>> ready_;
    std::uint64_t ready_from_ = 0;
    bool claiming_ = false;             // a thread is running claims
    std::vector<std::thread> threads_;  // started by the first add()
    std::uint64_t added_ = 0;           // saves numbered so far
    std::uint64_t turn_ = 0;            // the save whose claim comes next
    std::uint64_t drop_before_ = 0;     // saves numbered below this stop before their claim
    std::exception_ptr failure_;
    std::atomic<bool> failed_{false};  // failure_ is set: read without the lock
    // Saves and claims ended, destroyed by the owner: what they hold was mostly allocated on its
    // thread, and freeing it there keeps the writer threads off its allocator's lock.
    std::vector<Save> ended_;
    std::vector<Claim> ended_claims_;
    bool stopping_ = false;
};

}  // namespace scribpak::word
