// The message box and the file-open dialog as Qt's own (non-native) dialogs, so that they look
// and behave the same on every desktop and a test can answer them.
#pragma once

#include <optional>

#include "platform/vcl/dialogs.h"

namespace scribpak::qt {

// A modal box with the text and an OK button, titled with the application's title (the
// program's name when it has none); returns when it is closed.
void RunMessageBox(const AnsiString& text);
// A modal file-open dialog set up from the dialog's settings: the chosen file's full path, or
// nullopt when cancelled.
std::optional<AnsiString> RunFileDialog(const TOpenDialog& dialog);
// Tells why the file dialog refused a name (a warning box titled as the dialog).
void ShowRefusal(const TOpenDialog& dialog, const AnsiString& reason);

}  // namespace scribpak::qt
