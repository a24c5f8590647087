// The default widgetset of a program that chooses none: the terminal back end, its messages on
// standard error, and its progress bars only while standard error is a terminal (a service's
// log gets no progress lines).
#include <unistd.h>

#include "platform/widgetset/terminal.h"

extern "C" scribpak::TWidgetset* scribpak_default_widgetset() {
    scribpak::TerminalOptions options;
    options.Quiet = ::isatty(STDERR_FILENO) == 0;
    return new scribpak::TerminalWidgetset(options);
}
