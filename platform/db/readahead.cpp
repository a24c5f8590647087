#include "platform/db/detail/readahead.h"

#include <algorithm>
#include <utility>

namespace scribpak {

namespace {

// A block holds about this many cells (128 rows of 6 columns), and at least 16 rows.
constexpr std::size_t kBlockCells = 768;
constexpr std::size_t kBlocksAhead = 3;

}  // namespace

ReadAhead::ReadAhead(int columns, Step step, Column column, Wanted wanted)
    : columns_(static_cast<std::size_t>(columns)),
      blockRows_(std::max<std::size_t>(16, kBlockCells / std::max<std::size_t>(columns_, 1))),
      step_(std::move(step)),
      column_(std::move(column)),
      wanted_(std::move(wanted)) {}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        hold_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ReadAhead::Start(int next_number) {
    std::unique_lock lock(mutex_);
    WaitIdle(lock);
    DropBlocks();
    ended_ = false;
    nextNumber_ = next_number;
    state_ = State::Reading;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    lock.unlock();
    changed_.notify_all();
}

void ReadAhead::Pause() {
    std::unique_lock lock(mutex_);
    WaitIdle(lock);
}

void ReadAhead::Resume() {
    {
        std::lock_guard lock(mutex_);
        if (ended_ || state_ != State::Idle) return;
        state_ = State::Reading;
    }
    changed_.notify_all();
}

void ReadAhead::Stop() {
    std::unique_lock lock(mutex_);
    WaitIdle(lock);
    DropBlocks();
    ended_ = false;
}

bool ReadAhead::Next() {
    if (row_ + 1 < current_.rows) {
        ++row_;
        return true;
    }
    if (current_.last) {
        if (current_.failure) std::rethrow_exception(current_.failure);
        return false;
    }
    {
        std::unique_lock lock(mutex_);
        Spare(std::move(current_));
        changed_.wait(lock, [this] { return !ready_.empty() || state_ == State::Idle; });
        if (ready_.empty()) {
            current_ = Block{};  // paused with nothing read: no rows to give
            current_.last = true;
            return false;
        }
        current_ = std::move(ready_.front());
        ready_.pop_front();
        row_ = 0;
    }
    changed_.notify_all();
    if (current_.rows > 0) return true;
    if (current_.failure) std::rethrow_exception(current_.failure);
    return false;
}

void ReadAhead::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] {
            return quit_ || state_ == State::Pausing ||
                   (state_ == State::Reading && ready_.size() < kBlocksAhead);
        });
        if (quit_) return;
        if (state_ == State::Reading) {
            Block block;
            if (!spare_.empty()) {
                block = std::move(spare_.back());
                spare_.pop_back();
            }
            lock.unlock();
            Fill(block);
            lock.lock();
            const bool last = block.last;
            if (block.rows > 0 || last) ready_.push_back(std::move(block));
            if (last) {
                ended_ = true;
                state_ = State::Idle;
            }
        }
        if (state_ == State::Pausing) state_ = State::Idle;
        changed_.notify_all();
    }
}

void ReadAhead::Fill(Block& block) {
    // The cells of the rows already taken are overwritten one by one: their values are freed on
    // this thread, not the caller's, each as the next one is made.
    std::vector<Cell>& cells = block.cells;
    std::size_t made = 0;
    block.rows = 0;
    block.last = false;
    block.failure = nullptr;
    block.made.clear();
    // Counted here and kept once a block: the caller's thread reads the members beside it.
    int number = nextNumber_;
    try {
        while (block.rows < blockRows_ && !hold_.load(std::memory_order_relaxed)) {
            if (!step_()) {
                block.last = true;
                break;
            }
            const bool wanted = !wanted_ || wanted_(number++);
            if (made + columns_ > cells.size()) cells.resize(made + columns_);
            for (std::size_t c = 0; c < columns_; ++c, ++made)
                if (wanted) cells[made] = column_(static_cast<int>(c));
            block.made.push_back(wanted);
            ++block.rows;
        }
    } catch (...) {
        block.failure = std::current_exception();
        block.last = true;
    }
    cells.resize(block.rows * columns_);  // without a row that failed, or cells left from before
    block.made.resize(block.rows);
    nextNumber_ = number;
}

void ReadAhead::WaitIdle(std::unique_lock<std::mutex>& lock) {
    if (state_ == State::Reading) {
        state_ = State::Pausing;
        hold_ = true;
        changed_.notify_all();
    }
    changed_.wait(lock, [this] { return state_ == State::Idle; });
    hold_ = false;
}

void ReadAhead::DropBlocks() {
    for (Block& block : ready_) Spare(std::move(block));
    ready_.clear();
    Spare(std::move(current_));
    current_ = Block{};
    row_ = 0;
}

void ReadAhead::Spare(Block block) {
    if (spare_.size() < kBlocksAhead + 1) spare_.push_back(std::move(block));
}

}  // namespace scribpak
