#include "platform/designintf/qt/qt_module.h"

#include "platform/designintf/qt/design_window.h"
#include "platform/widgetset/qt/qt_widgetset.h"

namespace {

std::string UseWidgetset() {
    std::string problem = scribpak::QtDisplayProblem();
    if (problem.empty()) scribpak::UseQtWidgetset();
    return problem;
}

void RunDesignWindow(scribpak::TDesignHost& host, const scribpak::AnsiString& formFile) {
    scribpak::qt::DesignWindow(host, formFile).Run();
}

constexpr ScribpakQtModule kModule{&UseWidgetset, &RunDesignWindow};

}  // namespace

extern "C" const ScribpakQtModule* scribpak_qt_module() { return &kModule; }
