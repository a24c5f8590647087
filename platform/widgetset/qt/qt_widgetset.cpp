#include "platform/widgetset/qt/qt_widgetset.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "platform/rtl/sysutils.h"
#include "platform/widgetset/qt/detail/qt_controls.h"
#include "platform/widgetset/qt/detail/qt_dialogs.h"
#include "platform/widgetset/qt/detail/qt_display.h"
#include "platform/widgetset/qt/detail/qt_forms.h"
#include "platform/widgetset/qt/detail/qt_stdctrls.h"
#include "platform/widgetset/qt/detail/qt_translations.h"

// The icon's resource (icons.qrc), linked in from a static library: it is registered by hand.
static void InitIconResource() { Q_INIT_RESOURCE(icons); }

namespace scribpak {

namespace {

using Clock = std::chrono::steady_clock;

// QApplication keeps argc and argv for its lifetime.
int qtArgc = 1;
std::string qtProgram;
char* qtArgv[] = {nullptr, nullptr};

// Qt is started once per process and stays up for the widgetsets chosen after this one: Qt
// cannot start again after its application object is gone.
void StartQt() {
    if (QApplication::instance()) return;
    const std::string path = ParamStr(0).ToUtf8();
    qtProgram = path.empty() ? std::string("scribpak") : path.substr(path.find_last_of('/') + 1);
    qtArgv[0] = qtProgram.data();
    static QApplication* const app = new QApplication(qtArgc, qtArgv);
    (void)app;
    qt::UseTranslations(QLocale());
}

// The windows carry the project's icon, unless the program has given its own.
void UseApplicationIcon() {
    if (!QGuiApplication::windowIcon().isNull()) return;
    InitIconResource();
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QString(":/scribpak/scribix-%1.png").arg(size));
    QGuiApplication::setWindowIcon(icon);
}

void RegisterViews() {
    static const bool registered = (qt::RegisterStdCtrlsViews(), qt::RegisterExtCtrlsViews(),
                                    qt::RegisterGaugesViews(), qt::RegisterButtonsViews(), true);
    (void)registered;
}

// A form placed at the screen's centre goes to the centre of the screen the pointer is on (or
// of the whole desktop for poDesktopCenter), where the user is looking.
void CentreWherePointerIs(TForm& form) {
    if (form.Position() != poScreenCenter && form.Position() != poDesktopCenter) return;
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area =
        form.Position() == poDesktopCenter ? screen->virtualGeometry() : screen->geometry();
    form.SetBounds(area.x() + (area.width() - form.Width()) / 2,
                   area.y() + (area.height() - form.Height()) / 2, form.Width(), form.Height());
}

}  // namespace

struct QtWidgetset::Shown {
    std::unique_ptr<qt::FormWindow> Window;
    Clock::time_point Painted{};
    bool Stale = false;  // a repaint was put off
};

std::string QtDisplayProblem() { return qt::DisplayProblem(); }

QtWidgetset::QtWidgetset() {
    if (const std::string problem = qt::DisplayProblem(); !problem.empty())
        throw EInvalidOperation::Utf8("cannot show windows: " + problem);
    StartQt();
    UseApplicationIcon();
    RegisterViews();
    repaintTimer_ = std::make_unique<QTimer>();
    repaintTimer_->setSingleShot(true);
    QObject::connect(repaintTimer_.get(), &QTimer::timeout, [this] { RepaintStale(); });
}

QtWidgetset::~QtWidgetset() {
    shown_.clear();
    repaintTimer_.reset();
}

QtWidgetset::Shown* QtWidgetset::Find(const TForm& form) const {
    for (const auto& s : shown_)
        if (&s->Window->Form() == &form) return s.get();
    return nullptr;
}

qt::FormWindow* QtWidgetset::Window(const TForm& form) const {
    Shown* s = Find(form);
    return s ? s->Window.get() : nullptr;
}

TScreenSize QtWidgetset::ScreenSize() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {1024, 768};
    return {screen->size().width(), screen->size().height()};
}

void QtWidgetset::ShowForm(TForm& form) {
    if (Find(form)) return;
    CentreWherePointerIs(form);
    auto shown = std::make_unique<Shown>();
    shown->Window = std::make_unique<qt::FormWindow>(form);
    shown->Window->Sync();
    qt::FormWindow& window = *shown->Window;
    shown_.push_back(std::move(shown));
    // Before the window is on the screen (show returns after its first paint): a Ctrl-C as soon
    // as it is seen cancels.
    UpdateInterruptTarget();
    window.show();
}

void QtWidgetset::HideForm(TForm& form) {
    std::erase_if(shown_, [&](const std::unique_ptr<Shown>& s) { return &s->Window->Form() == &form; });
    UpdateInterruptTarget();
}

void QtWidgetset::PaintForm(TForm& form) {
    Shown* s = Find(form);
    if (!s) return;
    const Clock::time_point now = Clock::now();
    if (now - s->Painted < kRepaintInterval) {
        s->Stale = true;
        if (!repaintTimer_->isActive()) repaintTimer_->start(kRepaintInterval);
        return;
    }
    s->Painted = now;
    s->Stale = false;
    s->Window->Sync();
    s->Window->repaint();
}

void QtWidgetset::ControlMoved(TForm& form) {
    const Shown* s = Find(form);
    if (s && Clock::now() - s->Painted >= kRepaintInterval) form.Update();
}

void QtWidgetset::RepaintStale() {
    for (const auto& s : shown_)
        if (s->Stale) {
            s->Stale = false;
            s->Painted = Clock::now();
            s->Window->Sync();
        }
}

// The application's messages and Qt's events are handled in turn until the form has a result;
// between them Qt runs until the user does something that posts a message.
void QtWidgetset::RunModal(TForm& form) {
    while (form.ModalResult() == mrNone) {
        Application->ProcessMessages();
        if (form.ModalResult() != mrNone) break;
        if (!Find(form)) {  // hidden by the program: the run ends as if cancelled
            form.setModalResult(mrCancel);
            break;
        }
        if (Application->MessageCount() == 0) qt::WaitForInput();
    }
}

void QtWidgetset::MessageBox(const AnsiString& text) { qt::RunMessageBox(text); }

std::optional<AnsiString> QtWidgetset::AskFileName(const TOpenDialog& dialog) { return qt::RunFileDialog(dialog); }

void QtWidgetset::NameRefused(const TOpenDialog& dialog, const AnsiString& reason) { qt::ShowRefusal(dialog, reason); }

void QtWidgetset::PumpInput() {
    QCoreApplication::processEvents();
    if (terminal::InterruptCatcher::TakePending()) {
        if (TButton* cancel = InterruptButton())
            qt::PostClick(*cancel);
        else
            terminal::InterruptCatcher::EndProcess();
    }
    UpdateInterruptTarget();
}

TButton* QtWidgetset::InterruptButton() const {
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
        const TForm& form = (*it)->Window->Form();
        if (form.Modal()) continue;
        std::vector<TButton*> buttons;
        for (const TControl* c : qt::ControlsOf(form))
            if (auto b = dynamic_cast<TButton*>(const_cast<TControl*>(c));
                b && b->Showing() && b->Enabled())
                buttons.push_back(b);
        for (TButton* b : buttons)
            if (b->Cancel()) return b;
        if (buttons.size() == 1) return buttons.front();
    }
    return nullptr;
}

void QtWidgetset::UpdateInterruptTarget() const {
    terminal::InterruptCatcher::SetCanTake(InterruptButton() != nullptr);
}

QtWidgetset& UseQtWidgetset() {
    auto widgetset = std::make_unique<QtWidgetset>();
    QtWidgetset& result = *widgetset;
    SetWidgetset(std::move(widgetset));
    return result;
}

}  // namespace scribpak
