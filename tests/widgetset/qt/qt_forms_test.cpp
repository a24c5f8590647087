// The designed forms as Qt windows: each window against its design (frame, size, place,
// captions, fonts, colours, bevels, the gauge and the glyph), and the ways the about box closes.
#include <QIcon>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <chrono>
#include <memory>
#include <thread>

#include "forms/uAbout.h"
#include "forms/uWait.h"
#include "platform/widgetset/qt/detail/qt_style.h"
#include "tests/widgetset/qt/qt_fixture.h"

namespace scribpak::testing {
namespace {

const QColor kBtnFace = Rgb(0xF0F0F0), kShadow = Rgb(0xA0A0A0), kHighlight = Rgb(0xFFFFFF);
const QColor kInfoBk = Rgb(0xFFFFE1), kFuchsia = Rgb(0xFF00FF);

// Whether every character of text is drawn from a font that has it (no empty boxes).
bool AllGlyphsFound(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int found = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        for (quint32 glyph : run.glyphIndexes()) found += glyph != 0 ? 1 : 0;
    return found == text.size();
}

// Where the 16 by 16 image starts in picture, its transparent pixels ignored; (-1, -1) if nowhere.
QPoint FindImage(const QImage& picture, const QImage& image) {
    for (int y = 0; y + image.height() <= picture.height(); ++y)
        for (int x = 0; x + image.width() <= picture.width(); ++x) {
            bool same = true;
            for (int j = 0; j < image.height() && same; ++j)
                for (int i = 0; i < image.width() && same; ++i) {
                    const QColor want = image.pixelColor(i, j);
                    same = want.alpha() == 0 || picture.pixelColor(x + i, y + j) == want;
                }
            if (same) return {x, y};
        }
    return {-1, -1};
}

// Both bevel rings of a panel at r: the outer one lowered, the inner one raised.
void ExpectLoweredOuterRaisedInner(const QImage& p, const QRect& r) {
    EXPECT_EQ(p.pixelColor(r.left(), r.top()), kShadow);
    EXPECT_EQ(p.pixelColor(r.left() + 20, r.top()), kShadow);
    EXPECT_EQ(p.pixelColor(r.left(), r.top() + 20), kShadow);
    EXPECT_EQ(p.pixelColor(r.right(), r.top() + 20), kHighlight);
    EXPECT_EQ(p.pixelColor(r.left() + 20, r.bottom()), kHighlight);
    EXPECT_EQ(p.pixelColor(r.left() + 1, r.top() + 1), kHighlight);
    EXPECT_EQ(p.pixelColor(r.left() + 20, r.top() + 1), kHighlight);
    EXPECT_EQ(p.pixelColor(r.right() - 1, r.top() + 20), kShadow);
    EXPECT_EQ(p.pixelColor(r.left() + 20, r.bottom() - 1), kShadow);
    EXPECT_EQ(p.pixelColor(r.left() + 2, r.top() + 2), kBtnFace);
}

class QtWaitTest : public QtTest {
protected:
    QtWaitTest() : wait(new TfWait(nullptr)) {
        wait->Show();
        wait->Update();
    }
    std::unique_ptr<TfWait> wait;
};

TEST_F(QtWaitTest, WindowIsTheDesignedDialogCentredOnTheScreen) {
    qt::FormWindow& w = Window(*wait);
    EXPECT_EQ(w.windowTitle(), QString(u8"正在进行打印"));
    // biHelp only: no buttons on the title bar, so the window draws its own frame (3 + 19 caption).
    ASSERT_TRUE(w.OwnFrame());
    EXPECT_EQ(w.size(), QSize(365, 158));
    EXPECT_EQ(w.Client().geometry(), QRect(3, 22, 359, 133));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());  // a dialog frame: not resizable
    const Qt::WindowFlags flags = w.windowFlags();
    EXPECT_TRUE(flags & Qt::Dialog);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);  // nothing of the window manager's
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
    EXPECT_FALSE(w.isModal());
    const TScreenSize s = screen.ScreenSize();
    EXPECT_EQ(w.pos(), QPoint((s.Width - 365) / 2, (s.Height - 158) / 2));

    // The frame: bevel rings, then the caption bar with the caption at its left and nothing at
    // its right, where a title bar's buttons would be.
    Picture(*wait);
    const QImage frame = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(frame.pixelColor(0, 50), Rgb(0xE3E3E3));    // cl3DLight
    EXPECT_EQ(frame.pixelColor(364, 50), Rgb(0x696969));  // cl3DDkShadow
    EXPECT_EQ(frame.pixelColor(1, 50), kHighlight);
    EXPECT_EQ(frame.pixelColor(363, 50), kShadow);
    const QColor caption = Rgb(0x99B4D1);  // clActiveCaption
    int text = 0, right = 0;
    for (int y = 3; y < 21; ++y) {
        for (int x = 3; x < 120; ++x) text += frame.pixelColor(x, y) != caption ? 1 : 0;
        for (int x = 250; x < 362; ++x) right += frame.pixelColor(x, y) != caption ? 1 : 0;
    }
    EXPECT_GT(text, 30);
    EXPECT_EQ(right, 0);
}

TEST_F(QtWaitTest, PanelLabelAndGaugesAreDrawnAsDesigned) {
    QImage p = Picture(*wait);
    EXPECT_EQ(p.pixelColor(2, 1), kBtnFace);
    ExpectLoweredOuterRaisedInner(p, QRect(5, 3, 350, 123));

    // The label: 13-pixel bold characters, the Chinese ones from a font that has them.
    EXPECT_EQ(View(*wait, *wait->Label1).geometry(), QRect(50, 24, 85, 16));

    // The gauges: jd (12, 79) in the panel, jd2 above it, drawn over its first row.
    EXPECT_EQ(p.pixelColor(5 + 12, 3 + 79 + 10), Qt::black);  // jd's frame
    EXPECT_EQ(p.pixelColor(5 + 12 + 5, 3 + 79 + 5), kInfoBk);
    EXPECT_EQ(p.pixelColor(5 + 12 + 5, 3 + 79), Qt::black);  // jd2's last row, jd's first
    EXPECT_EQ(p.pixelColor(5 + 12 + 5, 3 + 68 + 5), kInfoBk);

    wait->jd->setMaxValue(10);
    wait->jd->setProgress(3);  // 30 %: the inner 331 pixels filled up to 99
    wait->jd2->setMaxValue(4);
    wait->jd2->setProgress(4);  // full
    p = Picture(*wait);
    const int inner = 5 + 12 + 1, y = 3 + 79 + 6;
    EXPECT_EQ(p.pixelColor(inner, y), kFuchsia);
    EXPECT_EQ(p.pixelColor(inner + 98, y), kFuchsia);
    EXPECT_EQ(p.pixelColor(inner + 99, y), kInfoBk);
    EXPECT_EQ(p.pixelColor(inner + 330, y), kInfoBk);
    EXPECT_EQ(p.pixelColor(inner + 330, 3 + 68 + 3), kFuchsia);
    int dark = 0;  // "30%" in black, centred over the empty part
    for (int x = inner + 140; x < inner + 190; ++x)
        for (int row = 3 + 80; row < 3 + 107; ++row) dark += p.pixelColor(x, row).lightness() < 100 ? 1 : 0;
    EXPECT_GT(dark, 20);

    wait->jd->setMaxValue(-1);  // a dataset that cannot count: an empty bar
    wait->jd->setProgress(5);
    p = Picture(*wait);
    EXPECT_EQ(p.pixelColor(inner, y), kInfoBk);
}

// The filled pixels of a gauge's bar in picture, along its first inner row.
int Filled(const QImage& picture) {
    int filled = 0;
    while (filled < picture.width() - 2 && picture.pixelColor(1 + filled, 1) == kFuchsia) ++filled;
    return filled;
}

TEST_F(QtWaitTest, FieldGaugeStepsArePaintedBetweenMessagePasses) {
    QWidget& field = View(*wait, *wait->jd2);
    QWidget& record = View(*wait, *wait->jd);
    constexpr int inner = 333 - 2;
    wait->jd->setMaxValue(10);
    wait->jd->setProgress(1);
    wait->jd2->setMaxValue(3);
    wait->jd2->setProgress(1);
    Picture(*wait);  // the message pass at the record's start
    EXPECT_EQ(Filled(field.grab().toImage()), inner * 33 / 100);

    // Inside a record no message pass runs. A step once the interval has passed is painted at
    // once, and the record gauge with it, from their current values.
    wait->jd->setProgress(2);
    std::this_thread::sleep_for(QtWidgetset::kRepaintInterval + std::chrono::milliseconds(10));
    wait->jd2->setProgress(2);
    EXPECT_EQ(Filled(field.grab().toImage()), inner * 66 / 100);
    EXPECT_EQ(Filled(record.grab().toImage()), inner * 20 / 100);
    wait->jd2->setProgress(3);
    Picture(*wait);  // the next pass shows the last step
    EXPECT_EQ(Filled(field.grab().toImage()), inner);
}

// Run at QT_SCALE_FACTOR 1, 1.5 and 2 (see CMakeLists.txt): every frame line of the gauges and
// the panel is there, a whole number of device pixels wide, at its scaled place.
TEST_F(QtWaitTest, FrameLinesAreWholeDevicePixelsAtEveryScale) {
    Picture(*wait);
    const qreal scale = Window(*wait).devicePixelRatioF();
    const QString expected = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
    EXPECT_DOUBLE_EQ(scale, expected.toDouble());
    const int line = std::max(1, static_cast<int>(scale));  // device pixels of a 1-pixel line
    for (const TGauge* gauge : {wait->jd, wait->jd2}) {
        const QImage p = View(*wait, *gauge).grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int w = p.width(), h = p.height(), midX = w / 2 + 40, midY = h / 2;
        EXPECT_EQ(w, std::lround(gauge->Width() * scale));
        for (int i = 0; i < line; ++i) {
            EXPECT_EQ(p.pixelColor(midX, i), Qt::black)
                << gauge->Name().ToUtf8() << " top, row " << i;
            EXPECT_EQ(p.pixelColor(i, midY), Qt::black)
                << gauge->Name().ToUtf8() << " left, column " << i;
            EXPECT_EQ(p.pixelColor(midX, h - 1 - i), Qt::black)
                << gauge->Name().ToUtf8() << " bottom";
            EXPECT_EQ(p.pixelColor(w - 1 - i, midY), Qt::black)
                << gauge->Name().ToUtf8() << " right";
        }
        EXPECT_EQ(p.pixelColor(midX, line), kInfoBk)
            << gauge->Name().ToUtf8() << " inside the top line";
        EXPECT_EQ(p.pixelColor(line, midY), kInfoBk)
            << gauge->Name().ToUtf8() << " inside the left line";
    }
    const QImage panel =
        View(*wait, *wait->Panel1).grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int midY = panel.height() / 2;
    for (int i = 0; i < line; ++i) {
        EXPECT_EQ(panel.pixelColor(i, midY), kShadow) << "outer bevel, column " << i;
        EXPECT_EQ(panel.pixelColor(line + i, midY), kHighlight)
            << "inner bevel, column " << line + i;
    }
    EXPECT_EQ(panel.pixelColor(2 * line, midY), kBtnFace);
}

TEST_F(QtWaitTest, LabelFontFallsBackToAFontWithTheChineseCharacters) {
    const QFont label = View(*wait, *wait->Label1).font();
    EXPECT_EQ(label.family(), QString("MS Sans Serif"));
    EXPECT_EQ(label.pixelSize(), 13);
    EXPECT_TRUE(label.bold());
    EXPECT_TRUE(AllGlyphsFound(QString(u8"正在进行打印"), label));
    const QFont button = View(*wait, *wait->BitBtn1).font();
    EXPECT_EQ(button.pixelSize(), 12);
    EXPECT_TRUE(AllGlyphsFound(QString(u8"取消"), button));
    TFont song;
    song.setName(AnsiString(u8"宋体"));
    song.setHeight(-12);
    EXPECT_TRUE(AllGlyphsFound(QString(u8"正在进行打印"), qt::ToQFont(song)));
}

TEST_F(QtWaitTest, CancelButtonShowsItsGlyphNormalAndDisabled) {
    const TBitmap& glyph = *wait->BitBtn1->Glyph();
    const QImage images = qt::ToTransparentImage(glyph);
    EXPECT_EQ(images.pixelColor(0, 15).alpha(), 0);  // the bottom-left pixel's olive
    const QImage normal = images.copy(0, 0, 16, 16), disabled = images.copy(16, 0, 16, 16);

    QWidget& button = View(*wait, *wait->BitBtn1);
    EXPECT_EQ(button.geometry(), QRect(216, 8, 102, 49));
    QImage p = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = FindImage(p, normal);
    ASSERT_NE(at, QPoint(-1, -1));
    EXPECT_LT(at.x(), 102 / 2 - 8);  // left of the caption
    EXPECT_EQ(at.y(), (49 - 16) / 2);
    const QColor olive = Rgb(0x808000);
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) EXPECT_NE(p.pixelColor(at.x() + i, at.y() + j), olive);

    wait->BitBtn1->setEnabled(false);
    Picture(*wait);
    p = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(FindImage(p, disabled), at);
    EXPECT_EQ(FindImage(p, normal), QPoint(-1, -1));
}

TEST_F(QtWaitTest, EscapeIsTheCancelButtonsClick) {
    QTest::keyClick(&View(*wait, *wait->BitBtn1), Qt::Key_Escape);  // focus on the button
    EXPECT_FALSE(wait->cancelled);  // posted: handled by the next message pass
    Application->ProcessMessages();
    EXPECT_TRUE(wait->cancelled);
    EXPECT_TRUE(wait->Visible());  // the fill hides the window, not the key
    wait->cancelled = false;
    QTest::keyClick(&Window(*wait), Qt::Key_Escape);
    Application->ProcessMessages();
    EXPECT_TRUE(wait->cancelled);

    wait->cancelled = false;
    wait->BitBtn1->setEnabled(false);  // nothing to press
    Application->ProcessMessages();
    QTest::keyClick(&Window(*wait), Qt::Key_Escape);
    Application->ProcessMessages();
    EXPECT_FALSE(wait->cancelled);
}

TEST_F(QtWaitTest, WindowsCarryTheApplicationsIcon) {
    const QIcon icon = Window(*wait).windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(48, 48)));
    const QImage picture = icon.pixmap(QSize(48, 48), 1.0).toImage();
    EXPECT_EQ(picture.pixelColor(10, 40), kFuchsia);  // the gauge at the page's foot
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
}

class QtAboutTest : public QtTest {
protected:
    QtAboutTest() : box(new TAboutBox(Application)) {}
    // Shows the box modally, with action run once it is up.
    TModalResult ShowWith(std::function<void(TAboutBox&)> action) {
        Later([this, action] { action(*box); });
        return box->ShowModal();
    }
    std::unique_ptr<TAboutBox> box;
};

TEST_F(QtAboutTest, WindowIsTheDesignedBox) {
    QImage picture;
    QString caption;
    QFont panelFont;
    Qt::WindowFlags flags;
    ShowWith([&](TAboutBox& b) {
        qt::FormWindow& w = Window(b);
        EXPECT_TRUE(w.isModal());
        EXPECT_EQ(w.size(), QSize(298, 129));
        flags = w.windowFlags();
        caption = w.windowTitle();
        panelFont = View(b, *b.Panel1).font();
        QTest::qWait(100);
        picture = w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        auto& ok = static_cast<QPushButton&>(View(b, *b.OKButton));
        EXPECT_EQ(ok.text(), QString(u8"确定"));
        EXPECT_EQ(ok.geometry(), QRect(119, 92, 75, 25));
        QTest::mouseClick(&ok, Qt::LeftButton);
    });
    EXPECT_EQ(caption, QString("Scribix "));
    EXPECT_EQ(panelFont.pixelSize(), 27);
    EXPECT_TRUE(panelFont.bold());
    EXPECT_TRUE(flags & Qt::Dialog);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);  // close only
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags & (Qt::FramelessWindowHint | Qt::WindowContextHelpButtonHint));
    ExpectLoweredOuterRaisedInner(picture, QRect(8, 8, 281, 65));
    int dark = 0;  // "Scribix" in 27-pixel bold, centred in the panel
    for (int y = 8 + 10; y < 8 + 55; ++y)
        for (int x = 8 + 90; x < 8 + 190; ++x) dark += picture.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    EXPECT_GT(dark, 200);
}

TEST_F(QtAboutTest, ClosesByItsButtonByEnterByEscapeAndByItsCloseBox) {
    EXPECT_EQ(ShowWith([&](TAboutBox& b) { QTest::mouseClick(&View(b, *b.OKButton), Qt::LeftButton); }), mrOk);
    EXPECT_EQ(ShowWith([&](TAboutBox& b) { QTest::keyClick(&Window(b), Qt::Key_Return); }), mrOk);
    EXPECT_EQ(ShowWith([&](TAboutBox& b) { QTest::keyClick(&Window(b), Qt::Key_Escape); }),
              mrOk);  // as OK does
    EXPECT_EQ(
        ShowWith([&](TAboutBox& b) { QTest::keyClick(&View(b, *b.OKButton), Qt::Key_Escape); }),
        mrOk);
    EXPECT_EQ(ShowWith([&](TAboutBox& b) { Window(b).close(); }), mrCancel);
    EXPECT_EQ(screen.Window(*box), nullptr);  // hidden after each
    EXPECT_EQ(AboutBox, nullptr);
}

}  // namespace
}  // namespace scribpak::testing
