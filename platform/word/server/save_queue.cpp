#include "platform/word/server/save_queue.h"

#include <algorithm>
#include <limits>

#include "platform/word/package/detail/parallel_deflate.h"

namespace scribpak::word {
namespace {

constexpr unsigned kMostThreads = 4;

// Thrown by claim_turn() to stop a save after an earlier one failed; not a failure itself.
struct Dropped {};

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
    std::vector<Save> ended;  // destroyed once the lock is released
    std::unique_lock lock(mutex_);
    ended.swap(ended_);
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
    {
        std::lock_guard lock(mutex_);
        ended.swap(ended_);
    }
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

void SaveQueue::wait_for_turn(std::unique_lock<std::mutex>& lock, std::uint64_t number) {
    if (turn_ == number) return;
    TurnWaiter me{number, {}};
    turn_waiters_.push_back(&me);
    me.turn.wait(lock, [&] { return turn_ == number; });
    std::erase(turn_waiters_, &me);
}

void SaveQueue::next_turn() {
    ++turn_;
    // Only the save whose turn it is now wakes, and the owner once every save has ended.
    for (TurnWaiter* waiter : turn_waiters_)
        if (waiter->number == turn_) waiter->turn.notify_one();
    if (turn_ == added_) all_ended_.notify_all();
}

void SaveQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        auto [number, save] = std::move(waiting_.front());
        waiting_.pop_front();
        if (waiting_.size() == max_waiting_ / 2) room_.notify_one();
        lock.unlock();

        std::exception_ptr error;
        auto claim_turn = [this, number = number] {
            std::unique_lock turn_lock(mutex_);
            wait_for_turn(turn_lock, number);
            if (number < drop_before_) throw Dropped{};
        };
        try {
            save(claim_turn);
        } catch (const Dropped&) {
            // Stopped because an earlier save failed: that failure is the one reported.
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        ended_.push_back(std::move(save));  // what it held goes before wait() returns
        // Saves end in order too, so a failure is kept as the first one by print order.
        wait_for_turn(lock, number);
        if (error && !failure_ && number >= drop_before_) {
            failure_ = error;
            failed_.store(true, std::memory_order_release);
            drop_before_ = std::numeric_limits<std::uint64_t>::max();
        }
        next_turn();
    }
}

}  // namespace scribpak::word
