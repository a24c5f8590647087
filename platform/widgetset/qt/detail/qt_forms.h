// The window of a form while it is shown: its frame from BorderStyle and BorderIcons, its
// client size, place and colour, and a view for each of its controls.
//
// A fixed frame without a close box (the progress window's bsDialog with biHelp only) is drawn
// by the window itself, with the classic metrics the form's size counts (3-pixel border,
// 19-pixel caption) and no buttons: window managers keep a close button whatever the hints say
// (openbox never lets them remove it, nor minimise), and so does Qt's own decoration on Wayland.
// The caption moves the window as a title bar does.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "platform/vcl/forms.h"
#include "platform/widgetset/qt/detail/qt_controls.h"

namespace scribpak::qt {

class FormWindow : public QWidget {
public:
    // The window lives while the form is shown: the back end deletes it when the form is
    // hidden or destroyed, so the form outlives it.
    explicit FormWindow(TForm& form);

    TForm& Form() const { return form_; }
    // The inside of the frame, which holds the controls' views: the window itself, or the area
    // inside the frame that the window draws.
    QWidget& Client() const { return *client_; }
    // Whether the window draws its own frame (see above).
    bool OwnFrame() const { return client_ != this; }
    // Copies what the form and its controls show; the views are made again when the form's
    // controls have changed.
    void Sync();
    // The views, in the order of the form's controls (depth first); for tests and screenshots.
    const std::vector<std::pair<const TControl*, ControlView*>>& Views() const { return views_; }

protected:
    // The frame's close box closes the form through the message queue; a form without a close
    // box ignores it.
    void closeEvent(QCloseEvent* event) override;
    // Enter presses the focused button, else the default one; Escape the cancel button, else
    // the form's only button. The press is posted as a click is, so it runs the button's
    // OnClick (the progress window's BitBtn1Click) from the message queue.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ApplyFrame();
    void Rebuild(const std::vector<const TControl*>& shape);
    void AddViews(const TWinControl& parent, QWidget* widget);

    TForm& form_;
    QWidget* client_ = this;
    std::vector<const TControl*> shape_;
    std::vector<std::pair<const TControl*, ControlView*>> views_;
};

// Every control of the form, depth first, in each parent's order.
std::vector<const TControl*> ControlsOf(const TWinControl& parent);

}  // namespace scribpak::qt
