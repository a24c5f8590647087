// Forms and the application object with its message queue.
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "platform/vcl/controls.h"
#include "platform/vcl/widgetset.h"

namespace scribpak {

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

enum TPosition {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly,
    poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter
};
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
template <> const TTypeInfo& TypeInfo<TPosition>();
template <> const TTypeInfo& TypeInfo<TFormBorderStyle>();
template <> const TTypeInfo& TypeInfo<TBorderIcon>();

// A top-level window. Hidden until shown. Its Width and Height include the frame that its
// BorderStyle draws (the classic metrics: 3-pixel dialog border, 4-pixel sizing border,
// 19-pixel caption, 16 for tool windows); ClientWidth and ClientHeight are the inside.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    // Makes the form visible, not modal; centred first when Position asks for it.
    void Show() { setVisible(true); }
    void Hide() { setVisible(false); }
    void setVisible(bool v) override;
    // Shows the form modally and returns its ModalResult once something has set it (a button
    // with a modal result, Close, the user). The form is hidden again on return.
    // EInvalidOperation when the form is already visible.
    TModalResult ShowModal();
    bool Modal() const { return modal_; }
    // Closes the form: a modal form ends with mrCancel, a modeless one is hidden.
    void Close();
    // Paints now whatever waits to be painted.
    void Update();

    TModalResult ModalResult() const { return modalResult_; }
    void setModalResult(TModalResult v) { modalResult_ = v; }

    TPosition Position() const { return position_; }
    void setPosition(TPosition v) { position_ = v; }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void setBorderStyle(TFormBorderStyle v);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void setBorderIcons(TBorderIcons v) { borderIcons_ = v; }
    // The frame has a close button: a system menu and a border.
    bool HasCloseBox() const { return borderIcons_.Contains(biSystemMenu) && borderStyle_ != bsNone; }

    int ClientWidth() const { return Width() - 2 * BorderWidth(); }
    void setClientWidth(int v) { setWidth(v + 2 * BorderWidth()); }
    int ClientHeight() const { return Height() - 2 * BorderWidth() - CaptionHeight(); }
    void setClientHeight(int v) { setHeight(v + 2 * BorderWidth() + CaptionHeight()); }

    int PixelsPerInch() const { return pixelsPerInch_; }
    void setPixelsPerInch(int v) { pixelsPerInch_ = v; }
    int TextHeight() const { return textHeight_; }
    void setTextHeight(int v) { textHeight_ = v; }

    // With OldCreateOrder the creation event runs inside construction, as soon as the design
    // has been read (Loaded); otherwise the form's class runs DoCreate when it is ready.
    bool OldCreateOrder() const { return oldCreateOrder_; }
    void setOldCreateOrder(bool v) { oldCreateOrder_ = v; }
    const TNotifyEvent& OnCreate() const { return onCreate_; }
    void setOnCreate(TNotifyEvent v) { onCreate_ = std::move(v); }
    void DoCreate();
    void Loaded() override;

    // The form's owned non-visual components and its controls, for a form file.
    void GetChildren(std::vector<TComponent*>& children, const TComponent* root) const override;

    // Marks the form as needing paint; the paint runs on the next message-queue pass or Update.
    void RequestPaint();
    bool PaintPending() const { return paintPending_; }

private:
    int BorderWidth() const;
    int CaptionHeight() const;
    void PaintIfPending();

    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    TPosition position_ = poDesigned;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
    int pixelsPerInch_ = 96;
    int textHeight_ = 13;
    bool oldCreateOrder_ = false;
    TNotifyEvent onCreate_;
    bool paintPending_ = false;
};

// The application object: the owner of dialogs and forms, and the message queue. Everything
// runs on the main thread; the queue has no lock.
class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    // Puts a message (a closure) at the end of the queue.
    void PostMessage(std::function<void()> message);
    // Lets the widgetset post the input that has arrived, then handles every message waiting at
    // the moment of the call and returns; messages posted meanwhile wait for the next call.
    void ProcessMessages();
    // Handles the first waiting message, if there is one; returns whether there was.
    bool HandleMessage();
    int MessageCount() const { return static_cast<int>(queue_.size()); }
    // How many ProcessMessages passes have begun.
    int PassCount() const { return passes_; }

    const AnsiString& Title() const { return title_; }
    void setTitle(const AnsiString& v) { title_ = v; }

private:
    friend TWidgetset& Widgetset();
    friend void SetWidgetset(std::unique_ptr<TWidgetset>);
    friend bool WidgetsetDrawsNothing();

    std::deque<std::function<void()>> queue_;
    int passes_ = 0;
    AnsiString title_;
    std::unique_ptr<TWidgetset> widgetset_;
};

extern TApplication* const Application;

}  // namespace scribpak
