#include "platform/vcl/forms.h"

namespace scribpak {

template <>
const TTypeInfo& TypeInfo<TPosition>() {
    static const TTypeInfo t = TTypeInfo::Enumeration(
        "TPosition", {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                      "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"});
    return t;
}

template <>
const TTypeInfo& TypeInfo<TFormBorderStyle>() {
    static const TTypeInfo t = TTypeInfo::Enumeration(
        "TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
    return t;
}

template <>
const TTypeInfo& TypeInfo<TBorderIcon>() {
    static const TTypeInfo t =
        TTypeInfo::Enumeration("TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
    return t;
}

// TForm

TForm::TForm(TComponent* owner) : TWinControl(owner) {
    TControl::setVisible(false);
    setParentFont(false);
    setColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
}

TForm::~TForm() {
    if (Visible() && !ComponentState().Contains(csDesigning)) Widgetset().HideForm(*this);
}

const TClassInfo& TForm::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TForm, TWinControl>("TForm")
        .Property("BorderIcons", &TForm::BorderIcons, &TForm::setBorderIcons)
        .Property("BorderStyle", &TForm::BorderStyle, &TForm::setBorderStyle).Default(bsSizeable)
        .Property("ClientHeight", &TForm::ClientHeight, &TForm::setClientHeight)
        .Property("ClientWidth", &TForm::ClientWidth, &TForm::setClientWidth)
        .Property("OldCreateOrder", &TForm::OldCreateOrder, &TForm::setOldCreateOrder)
        .Property("OnCreate", &TForm::OnCreate, &TForm::setOnCreate)
        .Property("PixelsPerInch", &TForm::PixelsPerInch, &TForm::setPixelsPerInch)
        .Property("Position", &TForm::Position, &TForm::setPosition).Default(poDesigned)
        .Property("TextHeight", &TForm::TextHeight, &TForm::setTextHeight)
        .Property("Visible", &TControl::Visible, &TControl::setVisible).Default(false);  // hidden until shown
    return info;
}

namespace {
// Form files name TForm as a root (and as the ancestor of the application's own forms).
[[maybe_unused]] const bool registered = (RegisterClass(TForm::ClassInfo()), true);
}  // namespace

int TForm::BorderWidth() const {
    switch (borderStyle_) {
        case bsNone: return 0;
        case bsSingle:
        case bsDialog:
        case bsToolWindow: return 3;
        case bsSizeable:
        case bsSizeToolWin: return 4;
    }
    return 0;
}

int TForm::CaptionHeight() const {
    switch (borderStyle_) {
        case bsNone: return 0;
        case bsToolWindow:
        case bsSizeToolWin: return 16;
        default: return 19;
    }
}

void TForm::setBorderStyle(TFormBorderStyle v) {
    int cw = ClientWidth(), ch = ClientHeight();
    borderStyle_ = v;
    SetBounds(Left(), Top(), cw + 2 * BorderWidth(), ch + 2 * BorderWidth() + CaptionHeight());
}

void TForm::setVisible(bool v) {
    if (v == Visible()) return;
    if (ComponentState().Contains(csDesigning)) return TControl::setVisible(v);  // kept, not shown
    if (v && (position_ == poScreenCenter || position_ == poDesktopCenter)) {
        TScreenSize screen = Widgetset().ScreenSize();
        SetBounds((screen.Width - Width()) / 2, (screen.Height - Height()) / 2, Width(), Height());
    }
    TControl::setVisible(v);
    if (v) {
        Widgetset().ShowForm(*this);
        RequestPaint();
    } else {
        Widgetset().HideForm(*this);
    }
}

TModalResult TForm::ShowModal() {
    if (Visible()) throw EInvalidOperation::Utf8("cannot make a visible window modal");
    modalResult_ = mrNone;
    modal_ = true;
    try {
        Show();
        Update();
        Widgetset().RunModal(*this);
    } catch (...) {
        modal_ = false;
        Hide();
        throw;
    }
    modal_ = false;
    Hide();
    return modalResult_;
}

void TForm::Close() {
    if (modal_) modalResult_ = mrCancel;
    else Hide();
}

void TForm::Update() { PaintIfPending(); }

void TForm::RequestPaint() {
    if (paintPending_ || !Visible() || WidgetsetDrawsNothing()) return;
    paintPending_ = true;
    Application->PostMessage([form = Tracked<TForm>(this)] {
        if (form.IsAlive()) form->PaintIfPending();
    });
}

void TForm::PaintIfPending() {
    if (!paintPending_) return;
    paintPending_ = false;
    if (Visible()) Widgetset().PaintForm(*this);
}

void TForm::DoCreate() {
    if (onCreate_) onCreate_(this);
}

void TForm::Loaded() {
    TWinControl::Loaded();
    if (oldCreateOrder_) DoCreate();
}

void TForm::GetChildren(std::vector<TComponent*>& children, const TComponent* root) const {
    for (int i = 0; i < ComponentCount(); ++i)
        if (!dynamic_cast<TControl*>(Components(i))) children.push_back(Components(i));
    TWinControl::GetChildren(children, root);
}

// TApplication

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

// The forms and dialogs go first, while the widgetset that shows them is still there.
TApplication::~TApplication() {
    while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
}

const TClassInfo& TApplication::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TApplication, TComponent>("TApplication")
        .Property("Title", &TApplication::Title, &TApplication::setTitle);
    return info;
}

void TApplication::PostMessage(std::function<void()> message) { queue_.push_back(std::move(message)); }

void TApplication::ProcessMessages() {
    ++passes_;
    Widgetset().PumpInput();
    for (std::size_t waiting = queue_.size(); waiting > 0 && !queue_.empty(); --waiting) HandleMessage();
}

bool TApplication::HandleMessage() {
    if (queue_.empty()) return false;
    std::function<void()> message = std::move(queue_.front());
    queue_.pop_front();
    message();
    return true;
}

namespace {

TApplication theApplication(nullptr);

}  // namespace

TApplication* const Application = &theApplication;

}  // namespace scribpak
