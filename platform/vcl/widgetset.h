// The widgetset: what the controls need of a back end to be seen and answered. One widgetset
// serves the whole process; it is chosen by one call at start-up (SetWidgetset, or the back
// end's own Use...Widgetset()), or is the default of a program that links the widgetset
// library: the terminal back end.
//
// Names: the classes the controls see carry the framework's T prefix (TWidgetset, TScreenSize);
// a back end's own classes are infrastructure and do not (HeadlessWidgetset, TerminalWidgetset,
// ScreenForm).
#pragma once

#include <memory>
#include <optional>

#include "platform/rtl/ansistring.h"

namespace scribpak {

class TForm;
class TOpenDialog;

struct TScreenSize {
    int Width;
    int Height;
};

class TWidgetset {
public:
    virtual ~TWidgetset() = default;

    virtual TScreenSize ScreenSize() const = 0;

    // A form became visible, or stopped being visible (hidden, or destroyed while shown).
    virtual void ShowForm(TForm& form) = 0;
    virtual void HideForm(TForm& form) = 0;
    // Draws what the form shows now: its caption, its controls and what they hold.
    virtual void PaintForm(TForm& form) = 0;
    // Runs the modal form, which is visible, until its ModalResult is no longer mrNone: the
    // back end handles the user's input, through the message queue where it posts it.
    virtual void RunModal(TForm& form) = 0;
    // A modal message box with one OK button; returns when it is closed.
    virtual void MessageBox(const AnsiString& text) = 0;
    // Asks for a file name in a file-open dialog: the name typed or chosen, or nullopt when the
    // user cancelled. Called again after the dialog refused a name (NameRefused).
    virtual std::optional<AnsiString> AskFileName(const TOpenDialog& dialog) = 0;
    virtual void NameRefused(const TOpenDialog& dialog, const AnsiString& reason) = 0;
    // Called at the start of each ProcessMessages pass: posts the input that has arrived since
    // (clicks, keys) to the application's message queue.
    virtual void PumpInput() = 0;
    // A control of the visible form moved (a gauge's value) while the program works between two
    // message passes. A back end that shows such steps (Qt) may paint the form now; by default
    // the change waits for the next pass.
    virtual void ControlMoved(TForm& form) { (void)form; }
    // False for a back end that draws no form (a quiet terminal): forms then post no paint and
    // gauges give no notice of their steps, while every control keeps what it holds.
    virtual bool DrawsForms() const { return true; }
};

// The widgetset in use: the one chosen, else the default, made on first use. Raises
// EInvalidOperation when none is chosen and the program links no widgetset library.
TWidgetset& Widgetset();
// Chooses the widgetset; the previous one is released (with nullptr, the next use makes the
// default).
void SetWidgetset(std::unique_ptr<TWidgetset> widgetset);
// Whether the widgetset in use draws no form (DrawsForms); false while none is in use yet.
bool WidgetsetDrawsNothing();

}  // namespace scribpak

// A new default widgetset. The widgetset library defines it, as the terminal back end, and its
// link option keeps that definition in every program that links the library; no other back end
// defines it, so the default never depends on what else is linked or initialised first.
extern "C" scribpak::TWidgetset* scribpak_default_widgetset();
