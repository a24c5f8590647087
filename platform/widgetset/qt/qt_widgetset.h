// The Qt widgetset, for desktop programs: every form is a window drawn as its design says, a
// message is a message box and TOpenDialog is a file dialog. It runs on X11, on Wayland and on
// Qt's offscreen platform (QT_QPA_PLATFORM=offscreen), on the application's main thread.
//
// A modeless form (the progress window) stays responsive while the program works: each
// ProcessMessages pass lets Qt deliver input and paint, and a click is posted to the message
// queue like the other back ends' clicks. Repainting a form is put off while its last one is
// less than kRepaintInterval old, so that a fill of many records spends nothing on its window;
// the form shows its latest state once the interval has passed. A paint copies every control's
// current state (both gauges, whichever moved), and a gauge that moves between two message
// passes paints the form at once when the interval has passed.
//
// Ctrl-C (SIGINT) presses the cancel button of the topmost modeless form at the next pass, as
// the terminal back end does; a second Ctrl-C, or one while no such form is shown, ends the
// process at once (terminal_input.h).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/widgetset.h"
#include "platform/widgetset/terminal_input.h"

class QTimer;

namespace scribpak {

class TButton;

namespace qt {
class FormWindow;
}

class QtWidgetset : public TWidgetset {
public:
    static constexpr std::chrono::milliseconds kRepaintInterval{40};

    // Starts Qt (a QApplication, unless the program has made one; it stays for the process). EInvalidOperation, saying
    // why, when there is no display to show windows on (see DisplayProblem).
    QtWidgetset();
    ~QtWidgetset() override;

    // The window of a visible form; nullptr when the form is not shown. For tests and tools.
    qt::FormWindow* Window(const TForm& form) const;

    TScreenSize ScreenSize() const override;
    void ShowForm(TForm& form) override;
    void HideForm(TForm& form) override;
    void PaintForm(TForm& form) override;
    void RunModal(TForm& form) override;
    void MessageBox(const AnsiString& text) override;
    std::optional<AnsiString> AskFileName(const TOpenDialog& dialog) override;
    void NameRefused(const TOpenDialog& dialog, const AnsiString& reason) override;
    void PumpInput() override;
    // Paints the form now when its last paint is kRepaintInterval old: the steps of a gauge
    // that moves inside a record (the field gauge) are seen, not only its state at the record's
    // start.
    void ControlMoved(TForm& form) override;

private:
    struct Shown;
    Shown* Find(const TForm& form) const;
    void RepaintStale();
    // The button that Ctrl-C presses: in the topmost modeless form that has one, its button
    // whose Cancel is set, else its only button.
    TButton* InterruptButton() const;
    void UpdateInterruptTarget() const;

    terminal::InterruptCatcher interrupts_;

    std::unique_ptr<QTimer> repaintTimer_;
    std::vector<std::unique_ptr<Shown>> shown_;
};

// Why Qt cannot show windows here (no display, or a display that is not running), or "" when
// it can. Ask before UseQtWidgetset to report the reason in the program's own words.
std::string QtDisplayProblem();

// Chooses a new Qt widgetset for the process and returns it; EInvalidOperation when there is
// no display.
QtWidgetset& UseQtWidgetset();

}  // namespace scribpak
