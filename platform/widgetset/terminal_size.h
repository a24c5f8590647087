// The width of the terminal that the live bars are drawn on, following its resizes.
#pragma once

namespace scribpak::terminal {

// Catches SIGWINCH while it lives (the handler only records that it came); Columns reads the
// width again after one came. Not for threads other than the main one.
class TerminalWidth {
public:
    explicit TerminalWidth(int fd);
    ~TerminalWidth();
    TerminalWidth(const TerminalWidth&) = delete;
    TerminalWidth& operator=(const TerminalWidth&) = delete;

    // The terminal's columns; else COLUMNS from the environment; else 80.
    int Columns();

private:
    int Read() const;

    int fd_;
    int columns_;
};

}  // namespace scribpak::terminal
