/*
 * Moves saves through stages guarded by one mutex: add() numbers a save into waiting_, a thread in
 * run() does its work unlocked and files the result in ready_ by number, and run_claims() takes
 * results from the front in number order. What is left of a save goes to ended_ and ended_claims_,
 * which the owner empties in add() and wait(). A failure sets failure_ and drop_before_ together,
 * and raise_failure() resets both.
 */
#include "platform/word/server/save_queue.h"

#include <algorithm>
#include <limits>

#include "platform/word/package/detail/parallel_deflate.h"

namespace scribpak::word {
namespace {

constexpr unsigned kMostThreads = 4;

}  // namespace

SaveQueue::SaveQueue(unsigned threads, std::size_t max_waiting)
    : thread_count_(threads > 0 ? threads
                                : std::min(ParallelDeflate::usable_cores(), kMostThreads)),
      max_waiting_(max_waiting > 0 ? max_waiting : 1) {}

SaveQueue::~SaveQueue() {
    wait();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void SaveQueue::add(Save save) {
    // Destroyed once the lock is released.
    std::vector<Save> ended;
    std::vector<Claim> ended_claims;
    std::unique_lock lock(mutex_);
    ended.swap(ended_);
    ended_claims.swap(ended_claims_);
    if (threads_.empty())
        for (unsigned i = 0; i < thread_count_; ++i) threads_.emplace_back([this] { run(); });
    if (waiting_.size() >= max_waiting_)
        room_.wait(lock, [&] { return waiting_.size() <= max_waiting_ / 2; });
    waiting_.emplace_back(added_++, std::move(save));
    work_.notify_one();
}

void SaveQueue::wait() {
    {
        std::unique_lock lock(mutex_);
        all_ended_.wait(lock, [&] { return turn_ == added_; });
    }
    release_ended();
}

void SaveQueue::release_ended() {
    std::vector<Save> ended;
    std::vector<Claim> ended_claims;
    std::lock_guard lock(mutex_);
    ended.swap(ended_);
    ended_claims.swap(ended_claims_);
}

void SaveQueue::raise_failure() {
    if (!failed_.load(std::memory_order_acquire)) return;
    std::lock_guard lock(mutex_);
    if (!failure_) return;
    // The saves added until now learn of the failure only through this: they stop.
    drop_before_ = added_;
    failed_.store(false, std::memory_order_release);
    std::rethrow_exception(std::exchange(failure_, nullptr));
}

void SaveQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        // Reached with nothing waiting only when stopping, so a thread never leaves saves behind.
        if (waiting_.empty()) return;
        auto [number, save] = std::move(waiting_.front());
        waiting_.pop_front();
        // Equality is enough: each pop takes one save, and an owner blocked in add() adds none
        // meanwhile. With max_waiting_ at 16, the pop that leaves 8 wakes it.
        if (waiting_.size() == max_waiting_ / 2) room_.notify_one();
        lock.unlock();

        Ready done;
        try {
            done.claim = save();
        } catch (...) {
            done.error = std::current_exception();
        }
        lock.lock();
        ended_.push_back(std::move(save));  // what it held goes before wait() returns
        // With ready_from_ at 5, save 7 goes to slot 2; slots 0 and 1 belong to saves 5 and 6 and
        // stay empty until their work ends.
        const std::size_t at = number - ready_from_;
        if (ready_.size() <= at) ready_.resize(at + 1);
        ready_[at] = std::move(done);
        // A thread already claiming looks at the front again under the lock before it clears
        // claiming_, so this result is not missed.
        if (!claiming_) run_claims(lock);
    }
}

void SaveQueue::run_claims(std::unique_lock<std::mutex>& lock) {
    claiming_ = true;
    while (!ready_.empty() && ready_.front()) {
        Ready save = std::move(*ready_.front());
        ready_.pop_front();
        const std::uint64_t number = ready_from_++;
        if (!save.error && number >= drop_before_) {
            lock.unlock();
            try {
                save.claim();
            } catch (...) {
                save.error = std::current_exception();
            }
            lock.lock();
        }
        // Claims end in order, so a failure is kept as the first one by print order.
        if (save.error && !failure_ && number >= drop_before_) {
            failure_ = save.error;
            failed_.store(true, std::memory_order_release);
            // Drops every later save until raise_failure() lowers the limit to added_.
            drop_before_ = std::numeric_limits<std::uint64_t>::max();
        }
        ended_claims_.push_back(std::move(save.claim));
        // Dropped and failed saves count too, or wait() would never return.
        if (++turn_ == added_) all_ended_.notify_all();
    }
    claiming_ = false;
}

}  // namespace scribpak::word
