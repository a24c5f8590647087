#include "platform/widgetset/terminal.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <iostream>

#include "platform/rtl/tracked.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/stdctrls.h"
#include "platform/widgetset/terminal_text.h"

namespace scribpak {

namespace {

using Clock = std::chrono::steady_clock;

// At most 20 redraws a second, so that a fill of many records spends nothing on its bars.
constexpr auto kRedrawInterval = std::chrono::milliseconds(50);

void CollectButtons(const TWinControl& parent, std::vector<TButton*>& buttons) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        if (!c->Visible() || !c->Enabled()) continue;
        if (auto button = dynamic_cast<TButton*>(c)) buttons.push_back(button);
        else if (auto container = dynamic_cast<const TWinControl*>(c)) CollectButtons(*container, buttons);
    }
}

std::vector<TButton*> Buttons(const TForm& form) {
    std::vector<TButton*> buttons;
    CollectButtons(form, buttons);
    return buttons;
}

// Every button of the form, shown or not, in the order Buttons lists them.
void CollectAllButtons(const TWinControl& parent, std::vector<Tracked<TButton>>& buttons) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        if (auto button = dynamic_cast<TButton*>(c)) buttons.emplace_back(button);
        else if (auto container = dynamic_cast<const TWinControl*>(c)) CollectAllButtons(*container, buttons);
    }
}

// Whether Buttons would list the button now: it is alive, and it and its containers below the
// form are visible and enabled.
bool Listed(const Tracked<TButton>& button, const TForm& form) {
    if (!button.IsAlive()) return false;
    for (const TControl* c = button.Get(); c && c != &form; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

// The button that Enter presses: the default one, else the only one.
TButton* EnterButton(const TForm& form) {
    std::vector<TButton*> buttons = Buttons(form);
    for (TButton* b : buttons)
        if (b->Default()) return b;
    return buttons.size() == 1 ? buttons[0] : nullptr;
}

// A press goes through the message queue, as a click of the user's would.
void PostClick(TButton* button) {
    Application->PostMessage([b = Tracked<TControl>(button)] {
        if (b.IsAlive() && b->Showing() && b->Enabled()) b->Click();
    });
}

std::string ButtonCaption(const TButton& button) {
    return button.Caption().IsEmpty() ? std::string("OK") : button.Caption().ToUtf8();
}

std::string Quoted(const std::string& text) {
    std::string quoted = text;
    quoted.insert(quoted.begin(), '"');
    return quoted += '"';
}

std::ostream& OutputOf(const TerminalOptions& o) { return o.Output ? *o.Output : std::cerr; }
std::istream& InputOf(const TerminalOptions& o) { return o.Input ? *o.Input : std::cin; }

bool LiveOf(const TerminalOptions& o) {
    if (o.OutputIsTerminal) return *o.OutputIsTerminal;
    const char* term = std::getenv("TERM");
    return !o.Output && isatty(STDERR_FILENO) == 1 && !(term && std::string_view(term) == "dumb");
}

// The rows that lines take on a terminal of this width, counting the ones it wrapped.
int RowsOf(const std::vector<std::string>& lines, int columns) {
    int rows = 0;
    for (const std::string& line : lines) {
        const int width = terminal::DisplayWidth(line);
        rows += columns > 0 && width > columns ? (width + columns - 1) / columns : 1;
    }
    return rows;
}

int KeyboardOf(const TerminalOptions& o) {
    if (o.KeyboardFd) return *o.KeyboardFd;
    return o.Input ? -1 : STDIN_FILENO;
}

}  // namespace

TerminalWidgetset::TerminalWidgetset(TerminalOptions options)
    : out_(OutputOf(options)),
      in_(InputOf(options)),
      quiet_(options.Quiet),
      live_(LiveOf(options)),
      columns_(options.Columns),
      keyboard_(KeyboardOf(options)) {
    // A run in the background (`&`, or under timeout(1)) writes its progress and runs to its end.
    if (!options.Output || !options.Input) terminal::KeepRunningInTheBackground();
    if (live_ && !columns_ && !options.Output && isatty(STDERR_FILENO) == 1)
        width_ = std::make_unique<terminal::TerminalWidth>(STDERR_FILENO);
}

TerminalWidgetset::~TerminalWidgetset() = default;

void TerminalWidgetset::ShowForm(TForm& form) {
    if (form.Modal()) return;  // RunModal prints it
    auto it = std::find_if(shown_.begin(), shown_.end(), [&](const ShownForm& s) { return s.Form == &form; });
    if (it != shown_.end()) return;
    ShownForm shown{&form, 0, {}, Clock::now(), 0, {}};
    CollectAllButtons(form, shown.Buttons);
    shown_.push_back(std::move(shown));
    keyboard_.Enter();
    UpdateInterruptTarget();
    if (!quiet_ && !live_) Print(form.Caption().ToUtf8() + "\n");
}

void TerminalWidgetset::HideForm(TForm& form) {
    auto it = std::find_if(shown_.begin(), shown_.end(), [&](const ShownForm& s) { return s.Form == &form; });
    if (it == shown_.end()) return;
    if (!quiet_) {
        if (live_) DrawLiveIfChanged();
        else LogProgress(*it, true);
    }
    shown_.erase(it);
    if (shown_.empty()) {
        keyboard_.Leave();
        drawn_.clear();
    }
    UpdateInterruptTarget();
}

void TerminalWidgetset::PaintForm(TForm& form) {
    auto it = std::find_if(shown_.begin(), shown_.end(), [&](const ShownForm& s) { return s.Form == &form; });
    if (it == shown_.end()) return;
    UpdateInterruptTarget();
    if (quiet_) return;
    if (!live_) {
        LogProgress(*it, false);
        return;
    }
    if (!drawn_.empty() && Clock::now() - lastDraw_ < kRedrawInterval) {
        liveStale_ = true;
        return;
    }
    DrawLive(LiveLines());
}

int TerminalWidgetset::Columns() {
    if (width_) return width_->Columns();
    return columns_.value_or(0);
}

std::string TerminalWidgetset::RateSuffix(ShownForm& shown, const ScreenForm& snapshot) const {
    const ScreenControl* gauge = terminal::FirstGauge(snapshot);
    if (!gauge) return "";
    const Clock::time_point now = Clock::now();
    if (gauge->Progress < shown.RateFrom) {  // the gauge started again
        shown.RateStart = now;
        shown.RateFrom = gauge->Progress;
    }
    const double seconds = std::chrono::duration<double>(now - shown.RateStart).count();
    const int done = gauge->Progress - shown.RateFrom;
    if (seconds < 1 || done <= 0) return "";
    const long left = gauge->MaxValue < 0 ? -1 : std::max(0L, static_cast<long>(gauge->MaxValue) - gauge->Progress);
    return "  " + terminal::RateText(done / seconds, left);
}

std::vector<std::string> TerminalWidgetset::LiveLines() {
    TButton* cancel = CancelButton();
    std::string keys = keyboard_.Active() ? "Esc or Ctrl-C" : "Ctrl-C";
    // One column is left free: a line that fills the last one makes some terminals wrap.
    const int columns = Columns();
    const int width = columns > 1 ? columns - 1 : 0;
    std::vector<std::string> lines;
    for (ShownForm& s : shown_) {
        std::string hint;
        if (cancel && GetParentForm(cancel) == s.Form) hint = "(" + keys + ": " + ButtonCaption(*cancel) + ")";
        const ScreenForm snapshot = Snapshot(*s.Form);
        for (std::string& line : terminal::ProgressLines(snapshot, hint, width, RateSuffix(s, snapshot)))
            lines.push_back(std::move(line));
    }
    return lines;
}

void TerminalWidgetset::DrawLive(std::vector<std::string> lines) {
    std::string block;
    // After a resize the terminal may have wrapped the lines drawn before.
    if (!drawn_.empty()) block = "\x1b[" + std::to_string(RowsOf(drawn_, Columns())) + "A\r\x1b[J";
    for (const std::string& line : lines) block += line + "\n";
    Print(block);
    drawn_ = std::move(lines);
    liveStale_ = false;
    lastDraw_ = Clock::now();
}

// The last state is always drawn, also when its paint was put off or has not come yet.
void TerminalWidgetset::DrawLiveIfChanged() {
    std::vector<std::string> lines = LiveLines();
    if (lines != drawn_) DrawLive(std::move(lines));
}

void TerminalWidgetset::EndLive() {
    if (!drawn_.empty()) DrawLiveIfChanged();
    drawn_.clear();
}

// One line per tenth of the first gauge; at the end, the state it ended in when that was not
// logged yet (a fill cancelled half-way, or one whose total is not known).
void TerminalWidgetset::LogProgress(ShownForm& shown, bool final) {
    ScreenForm snapshot = Snapshot(*shown.Form);
    const ScreenControl* gauge = terminal::FirstGauge(snapshot);
    if (!gauge) return;
    std::string line = terminal::GaugeLogLine(*gauge);
    if (final) {
        if (line != shown.LoggedLine) Print("  " + line + "\n");
        return;
    }
    if (gauge->MaxValue < 0) return;
    int step = gauge->Percent / 10;
    if (step < shown.LoggedStep) shown.LoggedStep = step;  // the gauge started again
    if (step <= shown.LoggedStep) return;
    Print("  " + line + "\n");
    shown.LoggedStep = step;
    shown.LoggedLine = line;
}

void TerminalWidgetset::RunModal(TForm& form) {
    EndLive();
    std::string text = terminal::FramedForm(Snapshot(form));
    std::vector<TButton*> buttons = Buttons(form);
    if (!buttons.empty()) {
        text += " ";
        for (TButton* b : buttons) text += " [" + ButtonCaption(*b) + "]";
        text += "\n";
    }
    Print(text);
    while (form.ModalResult() == mrNone) {
        TButton* enter = EnterButton(form);
        Print(enter ? "Press Enter for " + ButtonCaption(*enter) + ": " : std::string("Press Enter to close: "));
        std::optional<std::string> line = ReadLine();
        if (enter) {
            PostClick(enter);
            while (form.ModalResult() == mrNone && Application->HandleMessage()) {
            }
        }
        // Without a button that closes it, Enter (and the end of the input) closes it as its frame would.
        if (form.ModalResult() == mrNone && (!enter || !line)) form.Close();
    }
}

void TerminalWidgetset::MessageBox(const AnsiString& text) {
    EndLive();
    Print(terminal::MessageText(text) + "\n");
}

namespace {

// The files of the dialog's folder that its filter lets through, as a file dialog lists them;
// a name typed at the prompt is taken whatever the filter, as in a file dialog.
std::string FilesShown(const TOpenDialog& dialog) {
    constexpr std::size_t kMostShown = 20;
    const std::filesystem::path folder =
        dialog.InitialDir().IsEmpty() ? std::filesystem::path(".") : std::filesystem::path(dialog.InitialDir().ToUtf8());
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && dialog.MatchesFilter(AnsiString::FromUtf8(name))) names.push_back(name);
    }
    if (names.empty()) return "";
    std::sort(names.begin(), names.end());
    std::string text = "  Files:";
    for (std::size_t i = 0; i < names.size() && i < kMostShown; ++i) text += " " + names[i];
    if (names.size() > kMostShown) text += " ... (" + std::to_string(names.size()) + " in all)";
    return text + "\n";
}

}  // namespace

std::optional<AnsiString> TerminalWidgetset::AskFileName(const TOpenDialog& dialog) {
    EndLive();
    std::string text = (dialog.Title().IsEmpty() ? std::string("Open") : dialog.Title().ToUtf8()) + "\n";
    std::vector<TFilterEntry> entries = dialog.FilterEntries();
    std::string kind;
    if (!entries.empty()) {
        int index = dialog.FilterIndex();
        const TFilterEntry& entry = entries[index >= 1 && index <= static_cast<int>(entries.size()) ? index - 1 : 0];
        std::string masks;
        for (const AnsiString& m : entry.Masks) {
            if (!masks.empty()) masks += ';';
            masks += m.ToUtf8();
        }
        kind = entry.Caption.ToUtf8() + " [" + masks + "]";
        text += "  " + kind + "\n";
    }
    if (!dialog.FileName().IsEmpty()) text += "  Current: " + dialog.FileName().ToUtf8() + "\n";
    text += FilesShown(dialog);
    Print(text);
    for (;;) {
        Print("File name (empty to cancel): ");
        std::optional<std::string> line = ReadLine();
        if (!line || line->empty()) return std::nullopt;
        bool lossy = false;
        AnsiString name = AnsiString::FromUtf8(*line, &lossy);
        if (lossy) {
            Print(Quoted(*line) + " has characters that code page " + std::to_string(GetACP()) + " cannot hold.\n");
            continue;
        }
        return name;
    }
}

void TerminalWidgetset::NameRefused(const TOpenDialog&, const AnsiString& reason) {
    Print(terminal::MessageText(reason) + "\n");
}

void TerminalWidgetset::PumpInput() {
    bool interrupted = terminal::InterruptCatcher::TakePending();
    bool esc = keyboard_.EscPressed();
    if (interrupted || esc) {
        if (TButton* cancel = CancelButton()) PostClick(cancel);
        else if (interrupted) terminal::InterruptCatcher::EndProcess();
    }
    if (liveStale_ && Clock::now() - lastDraw_ >= kRedrawInterval) DrawLive(LiveLines());
    UpdateInterruptTarget();
}

// Asked at every paint and every pump of the input, so it reads the buttons found when the form
// was shown instead of walking the form's controls again.
TButton* TerminalWidgetset::CancelButton() const {
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
        TButton* only = nullptr;
        int listed = 0;
        for (const Tracked<TButton>& b : it->Buttons) {
            if (!Listed(b, *it->Form)) continue;
            if (b->Cancel()) return b.Get();
            only = b.Get();
            ++listed;
        }
        if (listed == 1) return only;
    }
    return nullptr;
}

void TerminalWidgetset::UpdateInterruptTarget() const {
    terminal::InterruptCatcher::SetCanTake(CancelButton() != nullptr);
}

std::optional<std::string> TerminalWidgetset::ReadLine() {
    // The line is typed as usual, echoed and editable; Ctrl-C meanwhile ends the process.
    bool keys = keyboard_.Active();
    keyboard_.Leave();
    terminal::InterruptCatcher::SetCanTake(false);
    std::string line;
    bool read = static_cast<bool>(std::getline(in_, line));
    if (keys) keyboard_.Enter();
    UpdateInterruptTarget();
    if (!read) {
        Print("\n");
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void TerminalWidgetset::Print(const std::string& text) { out_ << text << std::flush; }

TerminalWidgetset& UseTerminalWidgetset(TerminalOptions options) {
    auto widgetset = std::make_unique<TerminalWidgetset>(std::move(options));
    TerminalWidgetset& result = *widgetset;
    SetWidgetset(std::move(widgetset));
    return result;
}

}  // namespace scribpak
