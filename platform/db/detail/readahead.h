// ReadAhead: a driver's rows read on a thread of their own, a few blocks ahead of the dataset.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/db/fieldvalue.h"
#include "platform/rtl/noncopyable.h"

namespace scribpak {

// The thread steps the driver's cursor (step) and turns each column of each row into its field
// value and, where the driver wants, its text (column) while the dataset's own thread takes the
// rows already made. Between Start and Pause (or the end of the rows) only the thread touches the
// cursor; outside them only the caller does. step and column run on the thread: they may throw, and
// the failure reaches Next once the rows read before it have been taken. Threads: one caller, the
// dataset's thread, calls every member.
class ReadAhead : NonCopyable {
public:
    // A column of a row: its value, and its text when that is not the value's own.
    struct Cell {
        FieldValue value;
        AnsiString text;
    };
    using Step = std::function<bool()>;             // to the next row; false past the last
    using Column = std::function<Cell(int index)>;  // of the row the cursor stands on
    using Wanted = std::function<bool(int number)>;  // the row of that number is made

    // wanted, when given, is asked of each row after its step, with its number (counted on from
    // Start's): a row it refuses is passed over with no cells made.
    ReadAhead(int columns, Step step, Column column, Wanted wanted = {});
    ~ReadAhead();  // stops the thread (waiting for the row it is reading)

    // Reads on from the row the cursor stands on, which the caller has already used; the rows
    // taken before are dropped. next_number: the number of the row after it, for wanted.
    void Start(int next_number = 0);
    // Waits until the thread no longer touches the cursor; the rows read stay to be taken, and
    // Resume goes on reading after them.
    void Pause();
    void Resume();
    // Stops reading and drops the rows not taken.
    void Stop();

    // To the next row read: false past the last; the thread's failure, raised again at every
    // call, once the rows before it are taken.
    bool Next();
    // A column of the row Next moved to; only while there is one, and it was made.
    const Cell& At(int index) const { return current_.cells[row_ * columns_ + index]; }
    // Whether the row Next moved to has its cells (see wanted).
    bool Made() const { return current_.made[row_] != 0; }

private:
    struct Block {
        std::vector<Cell> cells;  // rows × columns; a row not made keeps what its cells held
        std::vector<char> made;   // by row
        std::size_t rows = 0;
        bool last = false;           // no block follows
        std::exception_ptr failure;  // with last: why the rows ended
    };
    enum class State { Idle, Reading, Pausing };

    void Run();
    void Fill(Block& block);  // ends early, with the rows read, when hold_ is set
    void WaitIdle(std::unique_lock<std::mutex>& lock);
    void DropBlocks();
    void Spare(Block block);  // kept for the thread to fill again, up to a few

    const std::size_t columns_;
    const std::size_t blockRows_;
    const Step step_;
    const Column column_;
    const Wanted wanted_;
    int nextNumber_ = 0;  // of the next row to read: the thread's while it reads

    std::mutex mutex_;
    std::condition_variable changed_;  // state_, ready_ or quit_
    State state_ = State::Idle;
    bool ended_ = false;  // the thread has read the last row of this run
    bool quit_ = false;
    std::atomic<bool> hold_{false};  // the thread stops at the next row (pause, stop, quit)
    std::deque<Block> ready_;
    std::vector<Block> spare_;
    std::thread thread_;

    Block current_;  // the block Next is in (only the caller's)
    std::size_t row_ = 0;
};

}  // namespace scribpak
