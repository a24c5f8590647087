// The design host's window: the palette pages, the form file's components and an object
// inspector of the selected one's published properties. A value is typed in place where its
// editor allows it; a "…" button runs the editor's own Edit where its attributes ask for a
// dialog (the file dialog, the about box); Save writes the form file.
#pragma once

#include <memory>

#include "platform/designintf/designhost.h"

class QWidget;

namespace scribpak::qt {

class DesignWindow {
public:
    // The window for the form that host has loaded from formFile; hidden until Run.
    DesignWindow(TDesignHost& host, const AnsiString& formFile);
    ~DesignWindow();

    // Shows the window and handles Qt's events and the application's messages until the user
    // closes it.
    void Run();
    QWidget& Widget() const;  // for tests and screenshots

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace scribpak::qt
