#include "platform/widgetset/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

#include "platform/vcl/buttons.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/gauges.h"
#include "platform/widgetset/headless.h"
#include "platform/widgetset/terminal_text.h"
#include "tests/rtl/acp_guard.h"
#include "tests/support/temp_dir.h"

namespace scribpak {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const AnsiString& s) { return s.ToUtf8(); }

// The progress window's shape: a panel with a label, the record gauge jd, a cancel button and
// the field gauge jd2.
struct ProgressWindow {
    ProgressWindow() : form(std::make_unique<TForm>(nullptr)) {
        form->setName("fWait");
        form->setCaption(u8"正在进行打印");
        form->setBorderIcons({biHelp});
        form->setBorderStyle(bsDialog);
        auto* panel = new TPanel(form.get());
        panel->setParent(form.get());
        auto* label = new TLabel(form.get());
        label->setCaption(u8"正在进行打印");
        label->setParent(panel);
        jd = AddGauge(panel, "jd");
        button = new TBitBtn(form.get());
        button->setName("BitBtn1");
        button->setCaption(u8"取消");
        button->setParent(panel);
        button->setOnClick([this](TObject*) { ++presses; });
        jd2 = AddGauge(panel, "jd2");
    }
    TGauge* AddGauge(TPanel* panel, const AnsiString& name) {
        auto* g = new TGauge(form.get());
        g->setName(name);
        g->setParent(panel);
        return g;
    }
    void Show() {
        form->Show();
        form->Update();
    }
    // What the fill does for each record: let the queue run, then move the record gauge.
    void Record(int total, int number) {
        Application->ProcessMessages();
        jd->setMaxValue(total);
        jd->setProgress(number);
    }
    std::unique_ptr<TForm> form;
    TGauge* jd;
    TGauge* jd2;
    TBitBtn* button;
    int presses = 0;
};

// The about box's shape: a panel with the title and a default OK button.
struct AboutBox {
    AboutBox() : form(std::make_unique<TForm>(nullptr)) {
        form->setName("AboutBox");
        form->setCaption("Scribix ");
        form->setBorderStyle(bsDialog);
        auto* panel = new TPanel(form.get());
        panel->setCaption("Scribix");
        panel->setParent(form.get());
        ok = new TButton(form.get());
        ok->setCaption(u8"确定");
        ok->setDefault(true);
        ok->setModalResult(mrOk);
        ok->setParent(form.get());
    }
    std::unique_ptr<TForm> form;
    TButton* ok;
};

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        while (Application->HandleMessage()) {
        }
    }
    // Back to headless, which also gives SIGINT back its handler from before.
    void TearDown() override { UseHeadlessWidgetset(); }

    void Use(bool live = false, bool quiet = false) {
        UseTerminalWidgetset({quiet, &out, &in, live, -1});
    }

    std::ostringstream out;
    std::istringstream in;
};

TEST(TerminalTextTest, DisplayWidthCountsWideCharactersTwice) {
    EXPECT_EQ(terminal::DisplayWidth("Scribix"), 7);
    EXPECT_EQ(terminal::DisplayWidth("正在进行打印"), 12);
    EXPECT_EQ(terminal::DisplayWidth("e\xcc\x81"), 1);  // e and a combining accent
    EXPECT_EQ(terminal::DisplayWidth("\xff"), 1);       // a broken byte
}

TEST(TerminalTextTest, GaugeLines) {
    struct Case {
        const char* name;
        int max, progress;
        const char* line;
    };
    const Case cases[] = {
        {"jd", 10, 3, "[#########.....................]  30%  record 3 of 10"},
        {"jd2", 4, 4, "[##############################] 100%  field 4 of 4"},
        {"jd", 0, 0, "[..............................]   0%  record 0 of 0"},
        {"jd", -1, 57, "record 57"},  // a dataset that cannot count its records
        {"Gauge1", 2, 1, "[###############...............]  50%  1 of 2"},
    };
    for (const Case& c : cases) {
        TForm form(nullptr);
        auto* gauge = new TGauge(&form);
        gauge->setName(AnsiString::FromAnsiBytes(c.name));
        gauge->setParent(&form);
        gauge->setMaxValue(c.max);
        gauge->setProgress(c.progress);
        EXPECT_EQ(terminal::GaugeLine(*Snapshot(form).Find(AnsiString::FromAnsiBytes(c.name))),
                  c.line)
            << c.name << " " << c.max;
    }
}

// Fitted to a terminal's width: the bar takes what the rest leaves, the rate goes first when
// the room is short, and no line is longer than the width.
TEST(TerminalTextTest, LinesFitTheWidth) {
    TForm form(nullptr);
    auto* gauge = new TGauge(&form);
    gauge->setName("jd");
    gauge->setParent(&form);
    gauge->setMaxValue(10);
    gauge->setProgress(3);
    const ScreenForm snapshot = Snapshot(form);
    const ScreenControl& jd = *snapshot.Find("jd");
    EXPECT_EQ(terminal::GaugeLine(jd, 50, "  5.0/s  ETA 0:01"), "[###.......]  30%  record 3 of 10  5.0/s  ETA 0:01");
    EXPECT_EQ(terminal::GaugeLine(jd, 40, "  5.0/s  ETA 0:01"), "[#####............]  30%  record 3 of 10");
    EXPECT_EQ(terminal::GaugeLine(jd, 10, ""), "[###.......]  30%  record 3 of 10");  // the narrowest bar
    EXPECT_EQ(terminal::Fitted("正在进行打印", 7), "正在进");
    EXPECT_EQ(terminal::Fitted("abc", 0), "abc");

    form.setCaption(u8"正在进行打印");
    for (const std::string& line : terminal::ProgressLines(Snapshot(form), "(Ctrl-C: 取消)", 20, "  5.0/s"))
        EXPECT_LE(terminal::DisplayWidth(line), 20) << line;
}

TEST(TerminalTextTest, RateAndTimeLeftAsPvShowsThem) {
    EXPECT_EQ(terminal::RateText(152.4, 608), "152/s  ETA 0:04");
    EXPECT_EQ(terminal::RateText(2.5, 10000), "2.5/s  ETA 1:06:40");
    EXPECT_EQ(terminal::RateText(40, -1), "40/s");  // the total is not known
}

TEST_F(TerminalTest, WithoutATerminalProgressIsOneLinePerTenth) {
    Use();
    ProgressWindow w;
    w.Show();
    for (int i = 1; i <= 1000; ++i) w.Record(1000, i);
    w.form->Hide();
    std::string expected = "正在进行打印\n";
    for (int tenth = 1; tenth <= 9; ++tenth)
        expected += "  record " + std::to_string(tenth * 100) + " of 1000  " + std::to_string(tenth * 10) + "%\n";
    expected += "  record 1000 of 1000 100%\n";
    EXPECT_EQ(out.str(), expected);
}

TEST_F(TerminalTest, WithoutATerminalTheStateAtTheEndIsLoggedWhenNotYetShown) {
    Use();
    ProgressWindow w;
    w.Show();
    for (int i = 1; i <= 25; ++i) w.Record(100, i);  // stopped at a quarter
    w.form->Hide();
    EXPECT_EQ(out.str(), "正在进行打印\n  record 10 of 100  10%\n  record 20 of 100  20%\n  record 25 of 100  25%\n");

    out.str("");
    ProgressWindow unknown;
    unknown.Show();
    for (int i = 1; i <= 57; ++i) unknown.Record(-1, i);
    unknown.form->Hide();
    EXPECT_EQ(out.str(), "正在进行打印\n  record 57\n");
}

// Nor does it post a paint for it: the gauges keep their values all the same.
TEST_F(TerminalTest, QuietPrintsNothingOfTheProgressWindow) {
    for (bool live : {false, true}) {
        Use(live, true);
        ProgressWindow w;
        w.Show();
        for (int i = 1; i <= 20; ++i) w.Record(20, i);
        EXPECT_EQ(Application->MessageCount(), 0) << live;
        EXPECT_EQ(w.jd->Progress(), 20);
        EXPECT_EQ(w.jd->PercentDone(), 100);
        w.form->Hide();
        EXPECT_EQ(out.str(), "") << live;
    }
    Use(false, false);
    ProgressWindow shown;
    shown.Show();
    shown.Record(20, 1);
    EXPECT_EQ(Application->MessageCount(), 1);  // the repaint, at the next pass
    shown.form->Hide();
    Application->ProcessMessages();
}

TEST_F(TerminalTest, LiveBarsAreRedrawnInPlaceAndEndInTheFinalState) {
    Use(true);
    ProgressWindow w;
    w.Show();
    const std::string first =
        "正在进行打印  (Ctrl-C: 取消)\n"
        "  [..............................]   0%  record 0 of 100\n"
        "  [..............................]   0%  field 0 of 100\n";
    ASSERT_EQ(out.str(), first);
    for (int i = 1; i <= 1000; ++i) {
        w.Record(1000, i);
        w.jd2->setMaxValue(4);
        for (int f = 1; f <= 4; ++f) w.jd2->setProgress(f);
    }
    w.form->Hide();
    const std::string up = "\x1b[3A\r\x1b[J";
    const std::string last =
        "正在进行打印  (Ctrl-C: 取消)\n"
        "  [##############################] 100%  record 1000 of 1000\n"
        "  [##############################] 100%  field 4 of 4\n";
    std::string text = out.str();
    EXPECT_EQ(text.substr(0, first.size()), first);
    ASSERT_GE(text.size(), up.size() + last.size());
    EXPECT_EQ(text.substr(text.size() - up.size() - last.size()), up + last);
    // The redraws are throttled: far fewer than the 1000 records.
    int redraws = 0;
    for (std::size_t at = text.find(up); at != std::string::npos; at = text.find(up, at + 1)) ++redraws;
    EXPECT_LT(redraws, 500);
}

TEST_F(TerminalTest, LiveBarsShowTheLastStateAlsoWhenItsPaintHasNotCome) {
    Use(true);
    ProgressWindow w;
    w.Show();
    w.jd->setMaxValue(10);
    w.jd->setProgress(10);  // the paint waits in the queue
    w.form->Hide();
    EXPECT_NE(out.str().find("\x1b[3A\r\x1b[J正在进行打印  (Ctrl-C: 取消)\n  [##############################] 100%  record 10 of 10\n"),
              std::string::npos);
}

TEST_F(TerminalTest, AMessageGoesBelowLiveBars) {
    Use(true);
    ProgressWindow w;
    w.Show();
    ShowMessage("note");
    w.Record(10, 5);
    Application->ProcessMessages();
    std::string text = out.str();
    std::size_t note = text.find("note\n");
    ASSERT_NE(note, std::string::npos);
    // After the message the bars start again below it, with no move back over the message.
    EXPECT_EQ(text.find("\x1b["), std::string::npos);
    EXPECT_NE(text.find("record 5 of 10", note), std::string::npos);
}

TEST_F(TerminalTest, MessageBoxTextIsUtf8WithALineForEachCr) {
    Use();
    ShowMessage(AnsiString(u8"模板文件不存在\r第二行\r\n第三行"));
    EXPECT_EQ(out.str(), "模板文件不存在\n第二行\n第三行\n");
}

TEST_F(TerminalTest, ModalFormIsPrintedFramedAndAnsweredByEnter) {
    for (const char* input : {"\n", ""}) {  // Enter, or the end of the input
        out.str("");
        in.clear();
        in.str(input);
        Use();
        AboutBox box;
        EXPECT_EQ(box.form->ShowModal(), mrOk) << "input " << input;
        EXPECT_EQ(out.str(),
                  "+----------+\n"
                  "| Scribix  |\n"
                  "+----------+\n"
                  "| Scribix  |\n"
                  "+----------+\n"
                  "  [确定]\n"
                  "Press Enter for 确定: " +
                      std::string(*input ? "" : "\n"));
    }
}

TEST_F(TerminalTest, FrameFitsWideCharacters) {
    Use();
    in.str("\n");
    TForm form(nullptr);
    form.setCaption("About");
    auto* label = new TLabel(&form);
    label->setCaption(u8"统计报表");
    label->setParent(&form);
    EXPECT_EQ(form.ShowModal(), mrCancel);  // no button: Enter closes it as its frame would
    EXPECT_EQ(out.str(),
              "+----------+\n"
              "| About    |\n"
              "+----------+\n"
              "| 统计报表 |\n"
              "+----------+\n"
              "Press Enter to close: ");
}

class TerminalFileDialogTest : public TerminalTest {
protected:
    void SetUp() override {
        TerminalTest::SetUp();
        std::ofstream(dir / "report.doc") << "x";
        std::ofstream(dir / "notes.txt") << "x";
        dialog.setFileName("old.doc");
        dialog.setFilter(u8"Word文档(*.doc)|*.doc");
        dialog.setInitialDir(AnsiString::FromUtf8(dir.string()));
        dialog.setOptions(dialog.Options() + TOpenOptions{ofPathMustExist, ofFileMustExist});
        Use();
    }
    scribpak::testing::TempDir temp;
    const fs::path dir = temp.fs_path();
    TOpenDialog dialog{nullptr};
};

TEST_F(TerminalFileDialogTest, TypedPathIsTaken) {
    in.str("report.doc\n");
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(Utf8(dialog.FileName()), (dir / "report.doc").string());
    EXPECT_EQ(out.str(),
              "Open\n  Word文档(*.doc) [*.doc]\n  Current: old.doc\n  Files: report.doc\n"
              "File name (empty to cancel): ");
}

TEST_F(TerminalFileDialogTest, TypedNameOutsideTheFilterIsTaken) {
    in.str("notes.txt\r\n");  // a CR LF line end is one line end
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(Utf8(dialog.FileName()), (dir / "notes.txt").string());
    EXPECT_NE(out.str().find("  Files: report.doc\n"), std::string::npos);  // the filter lists...
    EXPECT_EQ(out.str().find("notes.txt"), std::string::npos);  // ...but a typed name is taken
}

TEST_F(TerminalFileDialogTest, MissingFileIsRefusedByTheDialog) {
    in.str("missing.doc\nreport.doc\n");
    ASSERT_TRUE(dialog.Execute());
    EXPECT_NE(out.str().find("missing.doc\nFile not found.\n"), std::string::npos);
}

TEST_F(TerminalFileDialogTest, EndOfInputOrAnEmptyLineCancels) {
    for (const char* input : {"", "\n"}) {
        in.clear();
        in.str(input);
        EXPECT_FALSE(dialog.Execute()) << input;
        EXPECT_EQ(dialog.FileName(), AnsiString("old.doc"));
    }
}

TEST_F(TerminalFileDialogTest, NameThatTheCodePageCannotHoldIsRefused) {
    AcpGuard cp(936);
    in.str("r\xc3\xa9sum\xc3\xa9\xf0\x9f\x98\x80.doc\n\n");  // an emoji: not in code page 936
    EXPECT_FALSE(dialog.Execute());
    EXPECT_NE(out.str().find("cannot hold"), std::string::npos);
}

TEST_F(TerminalTest, CtrlCPressesTheCancelButtonOnTheNextPass) {
    for (bool quiet : {false, true}) {
        Use(false, quiet);
        ProgressWindow w;
        w.Show();
        std::raise(SIGINT);
        EXPECT_EQ(w.presses, 0);  // the handler only takes note
        Application->ProcessMessages();
        EXPECT_EQ(w.presses, 1);
        EXPECT_TRUE(w.form->Visible());
        std::raise(SIGINT);  // handled, so this is a new press and not a second one
        Application->ProcessMessages();
        EXPECT_EQ(w.presses, 2);
    }
}

TEST_F(TerminalTest, CtrlCPrefersTheButtonMarkedCancel) {
    Use();
    ProgressWindow w;
    auto* other = new TButton(w.form.get());
    other->setParent(w.form.get());
    int otherPresses = 0;
    other->setOnClick([&](TObject*) { ++otherPresses; });
    other->setCancel(true);
    w.Show();
    std::raise(SIGINT);
    Application->ProcessMessages();
    EXPECT_EQ(otherPresses, 1);
    EXPECT_EQ(w.presses, 0);
}

TEST_F(TerminalTest, SecondCtrlCOrOneWithNowhereToGoEndsTheProcess) {
    Use();
    EXPECT_EXIT(std::raise(SIGINT), ::testing::KilledBySignal(SIGINT), "");
    EXPECT_EXIT(
        {
            ProgressWindow w;
            w.Show();
            std::raise(SIGINT);
            std::raise(SIGINT);
        },
        ::testing::KilledBySignal(SIGINT), "");
}

// A pseudo-terminal stands for the keyboard.
class TerminalKeyboardTest : public TerminalTest {
protected:
    void SetUp() override {
        TerminalTest::SetUp();
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        UseTerminalWidgetset({false, &out, &in, false, slave});
    }
    void TearDown() override {
        TerminalTest::TearDown();
        close(master);
        close(slave);
    }
    bool Canonical() const {
        termios t{};
        tcgetattr(slave, &t);
        return (t.c_lflag & ICANON) != 0 && (t.c_lflag & ECHO) != 0;
    }
    int master = -1, slave = -1;
};

TEST_F(TerminalKeyboardTest, EscPressesCancelWhileTheFormIsShownKeyByKey) {
    ProgressWindow w;
    EXPECT_TRUE(Canonical());
    w.Show();
    EXPECT_FALSE(Canonical());
    ASSERT_EQ(write(master, "\x1b[A", 3), 3);  // an arrow key is not Esc
    Application->ProcessMessages();
    EXPECT_EQ(w.presses, 0);
    ASSERT_EQ(write(master, "\x1b", 1), 1);
    Application->ProcessMessages();
    EXPECT_EQ(w.presses, 1);
    w.form->Hide();
    EXPECT_TRUE(Canonical());
}

}  // namespace
}  // namespace scribpak

namespace scribpak {
namespace {

// Standard error sent to a file for the object's life.
class CapturedStandardError {
public:
    CapturedStandardError() : path_(dir_.file("stderr")) {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~CapturedStandardError() { Restore(); }
    // What was written; standard error is given back.
    std::string Text() {
        Restore();
        std::ifstream in(path_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        std::cerr.flush();
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    testing::TempDir dir_;
    std::string path_;
    int saved_ = -1;
};

// A program that chooses no widgetset gets the terminal one. With standard error not a
// terminal its progress bars print nothing; its messages go to standard error.
TEST(DefaultWidgetset, IsTheTerminalOneQuietOffATerminal) {
    CapturedStandardError err;
    SetWidgetset(nullptr);
    EXPECT_NE(dynamic_cast<TerminalWidgetset*>(&Widgetset()), nullptr);
    {
        ProgressWindow window;
        window.Show();
        for (int i = 1; i <= 10; ++i) window.Record(10, i);
    }
    ShowMessage("hello");
    SetWidgetset(nullptr);
    EXPECT_EQ(err.Text(), "hello\n");
}

}  // namespace
}  // namespace scribpak
