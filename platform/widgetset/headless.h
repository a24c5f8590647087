// The headless widgetset: nothing is drawn; what is shown is recorded, the current screen can
// be read, and a test scripts the user's answers. With no script a modal form or message
// box returns at once as if OK was pressed, and a file dialog is cancelled.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "platform/widgetset/screen.h"

namespace scribpak {

enum class HeadlessEventKind {
    Show,         // a form became visible
    Hide,         // a form was hidden or destroyed while visible
    Paint,        // a form was painted; Snapshot holds what it showed
    Modal,        // a modal run began
    Message,      // a message box; Text is its text
    FileDialog,   // a file dialog opened; Text is its file name then
    NameRefused,  // the file dialog refused a name; Text is why
    Click,        // a scripted click was posted; Text is the control's name
    ClickMissed,  // a scripted click found no visible, enabled control; Text says which
};

struct HeadlessEvent {
    HeadlessEventKind Kind;
    AnsiString Form;  // the form's name; empty for message boxes
    AnsiString Text;
    std::optional<ScreenForm> Snapshot;
    int Pass;  // Application->PassCount() when it happened
};

class HeadlessWidgetset : public TWidgetset {
public:
    explicit HeadlessWidgetset(TScreenSize screen = {1024, 768});

    // Script. A control is named "BitBtn1" (searched in the visible forms, the latest shown
    // first) or "fWait.BitBtn1".
    // Clicks the control during the pass-th ProcessMessages from now (1 is the next one): the
    // click is posted at the start of that pass and handled by it.
    void ClickOnPass(int pass, const AnsiString& control);
    // Answers to the next modal forms, in order: end with a result, close through the frame's
    // close box (EInvalidOperation from ShowModal when the form has none), or click a control.
    void CloseNextModal(TModalResult result);
    void CloseNextModalByCloseBox();
    void ClickInNextModal(const AnsiString& control);
    // Answers to the next file dialogs, in order: a name typed and confirmed, or Cancel.
    void ChooseFile(const AnsiString& name);
    void CancelFileDialog();

    // What happened, in order: the latest kKeptEvents events at least, so that a long-running
    // process stays small. A paint that shows what the form's previous paint showed, with
    // nothing recorded in between, takes that paint's place (a fill repaints its progress
    // window once a record, but what it shows changes far less often).
    static constexpr std::size_t kKeptEvents = 4096;
    const std::vector<HeadlessEvent>& Events() const { return events_; }
    std::vector<AnsiString> Messages() const;
    // What each painting of that form showed.
    std::vector<ScreenForm> Paints(const AnsiString& form) const;
    void ClearEvents() { events_.clear(); }
    // The visible forms, in the order they were shown.
    std::vector<ScreenForm> Screen() const;
    // The visible form of that name; nullptr when it is not on the screen.
    TForm* VisibleForm(const AnsiString& name) const;

    TScreenSize ScreenSize() const override { return screen_; }
    void ShowForm(TForm& form) override;
    void HideForm(TForm& form) override;
    void PaintForm(TForm& form) override;
    void RunModal(TForm& form) override;
    void MessageBox(const AnsiString& text) override;
    std::optional<AnsiString> AskFileName(const TOpenDialog& dialog) override;
    void NameRefused(const TOpenDialog& dialog, const AnsiString& reason) override;
    void PumpInput() override;

private:
    struct ModalAnswer {
        enum Kind { GiveResult, CloseBox, Click } Kind;
        TModalResult Result;
        AnsiString Control;
    };
    struct ScheduledClick {
        int Pass;
        AnsiString Control;
    };

    void Record(HeadlessEventKind kind, const AnsiString& form, const AnsiString& text,
                std::optional<ScreenForm> snapshot = std::nullopt);
    // Posts a click of the named control; false (recorded) when it cannot be clicked.
    bool PostClick(const AnsiString& control, const TForm* within);

    TScreenSize screen_;
    std::vector<TForm*> visible_;
    std::vector<HeadlessEvent> events_;
    std::vector<ScheduledClick> clicks_;
    std::deque<ModalAnswer> modalAnswers_;
    std::deque<std::optional<AnsiString>> fileAnswers_;
};

// Chooses a new headless widgetset for the process and returns it.
HeadlessWidgetset& UseHeadlessWidgetset(TScreenSize screen = {1024, 768});

}  // namespace scribpak
