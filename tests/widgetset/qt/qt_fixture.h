// What the Qt back-end tests share: the widgetset on Qt's offscreen platform, a way to act
// once a modal window is up, the view of a control and pictures of what is on the screen.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "platform/widgetset/qt/detail/qt_forms.h"
#include "platform/widgetset/qt/qt_widgetset.h"

namespace scribpak::testing {

class QtTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
    QtTest() : screen(UseQtWidgetset()) {}

    // Runs action once Qt handles events again: inside the modal loop that the next statement
    // starts.
    static void Later(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }
    // Runs action on the next modal window as soon as it is up.
    static void OnNextModal(std::function<void(QWidget&)> action) {
        auto* timer = new QTimer(QApplication::instance());
        QObject::connect(timer, &QTimer::timeout, [timer, action] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            timer->stop();
            timer->deleteLater();
            action(*modal);
        });
        timer->start(5);
    }

    qt::FormWindow& Window(const TForm& form) {
        qt::FormWindow* window = screen.Window(form);
        if (!window) throw std::runtime_error("the form is not on the screen");
        return *window;
    }
    QWidget& View(const TForm& form, const TControl& control) {
        for (auto& [c, view] : Window(form).Views())
            if (c == &control) return view->Widget();
        throw std::runtime_error("the control has no view");
    }
    // What the form shows inside its frame now, once the repaint that the back end put off has
    // run.
    QImage Picture(const TForm& form) {
        Application->ProcessMessages();
        QTest::qWait(static_cast<int>(QtWidgetset::kRepaintInterval.count()) + 20);
        return Window(form).Client().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QtWidgetset& screen;
};

inline QColor Rgb(unsigned rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace scribpak::testing
