// The terminal widgetset, for the command line. Messages go to standard error in UTF-8. A
// modeless form with gauges (the progress window) is drawn as live bars while standard error is
// a terminal other than TERM=dumb: as wide as the terminal (following its resizes), the first
// bar followed by the records per second and the time left once a second has passed. Otherwise
// it is one line per 10 % of its first gauge, with no escape sequences. Ctrl-C or Esc presses the
// cancel button of the topmost modeless form; a second Ctrl-C ends the process at once. Modal
// forms are printed and answered with Enter; a file dialog asks for a path at the prompt.
#pragma once

#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/tracked.h"
#include "platform/vcl/stdctrls.h"
#include "platform/widgetset/screen.h"
#include "platform/widgetset/terminal_input.h"
#include "platform/widgetset/terminal_size.h"

namespace scribpak {

struct TerminalOptions {
    // Nothing of the modeless forms is printed (their cancel button still takes Ctrl-C and Esc).
    bool Quiet = false;
    // Where everything is printed: standard error when null.
    std::ostream* Output = nullptr;
    // Where answers are read, line by line: standard input when null.
    std::istream* Input = nullptr;
    // Whether Output is a terminal, which live bars need. Unset: whether standard error is one
    // and TERM is not "dumb", when Output is standard error; false for another stream.
    std::optional<bool> OutputIsTerminal;
    // The terminal that Esc is read from while a modeless form is shown, when it is one. Unset:
    // standard input, when Input is standard input; none (-1) for another stream.
    std::optional<int> KeyboardFd;
    // The width of Output in columns, for the live bars. Unset: the terminal's, when Output is
    // standard error and a terminal; otherwise the bars are 30 wide and lines are not cut.
    std::optional<int> Columns{};
};

class TerminalWidgetset : public TWidgetset {
public:
    explicit TerminalWidgetset(TerminalOptions options = {});
    ~TerminalWidgetset() override;

    TScreenSize ScreenSize() const override { return {1024, 768}; }
    void ShowForm(TForm& form) override;
    void HideForm(TForm& form) override;
    void PaintForm(TForm& form) override;
    void RunModal(TForm& form) override;
    void MessageBox(const AnsiString& text) override;
    std::optional<AnsiString> AskFileName(const TOpenDialog& dialog) override;
    void NameRefused(const TOpenDialog& dialog, const AnsiString& reason) override;
    void PumpInput() override;
    bool DrawsForms() const override { return !quiet_; }

private:
    struct ShownForm {
        TForm* Form;
        int LoggedStep;         // the last tenth of the first gauge logged
        std::string LoggedLine;  // the last line logged
        // Where the rate of the first gauge is measured from: when, and its progress then.
        std::chrono::steady_clock::time_point RateStart;
        int RateFrom;
        std::vector<Tracked<TButton>> Buttons;  // every button of the form, found when it is shown
    };

    // The live bars of the modeless forms shown, and drawing them over the ones on the screen.
    std::vector<std::string> LiveLines();
    // "  152/s  ETA 0:04" for the first gauge of the form, once a second of progress has passed.
    std::string RateSuffix(ShownForm& shown, const ScreenForm& snapshot) const;
    int Columns();  // 0 when the bars have no fixed width
    void DrawLive(std::vector<std::string> lines);
    void DrawLiveIfChanged();
    // Leaves the live bars where they are, up to date, so that other output goes below them.
    void EndLive();
    void LogProgress(ShownForm& shown, bool final);
    // The button that Ctrl-C and Esc press: in the topmost modeless form that has one, its
    // button whose Cancel is set, else its only button.
    TButton* CancelButton() const;
    void UpdateInterruptTarget() const;
    // A line of the input with no line end; nullopt at the end of the input. Ctrl-C ends the
    // process while it waits.
    std::optional<std::string> ReadLine();
    void Print(const std::string& text);

    std::ostream& out_;
    std::istream& in_;
    bool quiet_;
    bool live_;
    std::vector<ShownForm> shown_;  // the visible modeless forms, in the order they were shown
    std::vector<std::string> drawn_;  // the live bars now on the screen
    bool liveStale_ = false;          // a paint was put off: the bars show an older state
    std::chrono::steady_clock::time_point lastDraw_{};
    std::optional<int> columns_;
    std::unique_ptr<terminal::TerminalWidth> width_;  // the terminal's, when it is followed
    terminal::InterruptCatcher interrupts_;
    terminal::KeyboardMode keyboard_;
};

// Chooses a new terminal widgetset for the process and returns it.
TerminalWidgetset& UseTerminalWidgetset(TerminalOptions options = {});

}  // namespace scribpak
