#include "platform/vcl/controls.h"

#include <algorithm>

#include "platform/vcl/forms.h"

namespace scribpak {

// TControl

TControl::TControl(TComponent* owner) : TComponent(owner), font_(std::make_unique<TFont>()) {
    font_->OnChange = [this] { FontChanged(); };
}

TControl::~TControl() { setParent(nullptr); }

const TClassInfo& TControl::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TControl, TComponent>("TControl")
        .Property("Left", &TControl::Left, &TControl::setLeft).Default(0)
        .Property("Top", &TControl::Top, &TControl::setTop).Default(0)
        .Property("Width", &TControl::Width, &TControl::setWidth)
        .Property("Height", &TControl::Height, &TControl::setHeight)
        .Property("Caption", &TControl::Caption, &TControl::setCaption)
        .Property("Color", &TControl::Color, &TControl::setColor).Stored(&TControl::ColorStored)
        .Property("Enabled", &TControl::Enabled, &TControl::setEnabled).Default(true)
        .Property("Font", &TControl::Font, &TControl::setFont).Stored(&TControl::FontStored)
        .Property("ParentColor", &TControl::ParentColor, &TControl::setParentColor).Default(false)
        .Property("ParentFont", &TControl::ParentFont, &TControl::setParentFont).Default(true)
        .Property("Visible", &TControl::Visible, &TControl::setVisible).Default(true)
        .Property("OnClick", &TControl::OnClick, &TControl::setOnClick);
    return info;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Invalidate();
}

void TControl::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    if (parent_) parent_->Invalidate();
}

void TControl::setParent(TWinControl* parent) {
    if (parent == parent_) return;
    for (const TWinControl* p = parent; p; p = p->parent_)
        if (p == this) throw EInvalidOperation::Utf8("a control cannot be its own parent");
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        parent_->Invalidate();
    }
    parent_ = parent;
    if (!parent_) return;
    parent_->controls_.push_back(this);
    if (auto self = dynamic_cast<TWinControl*>(this); self && self->tabOrder_ < 0)
        self->tabOrder_ = static_cast<int>(std::count_if(
                              parent_->controls_.begin(), parent_->controls_.end(),
                              [](TControl* c) { return dynamic_cast<TWinControl*>(c) != nullptr; })) - 1;
    if (parentFont_) ParentFontChanged();
    if (parentColor_) ParentColorChanged();
    Invalidate();
}

void TControl::setParentFont(bool v) {
    parentFont_ = v;
    if (v && parent_) ParentFontChanged();
}

void TControl::setColor(TColor v) {
    parentColor_ = false;
    if (v == color_) return;
    color_ = v;
    ColorChanged();
}

void TControl::setParentColor(bool v) {
    parentColor_ = v;
    if (v && parent_) ParentColorChanged();
}

void TControl::ParentFontChanged() {
    if (!parentFont_ || !parent_) return;
    followingParent_ = true;
    font_->Assign(parent_->Font());
    followingParent_ = false;
}

void TControl::ParentColorChanged() {
    if (!parentColor_ || !parent_) return;
    color_ = parent_->Color();
    ColorChanged();
}

void TControl::FontChanged() {
    if (!followingParent_) parentFont_ = false;
    if (auto self = dynamic_cast<TWinControl*>(this))
        for (TControl* c : self->controls_) c->ParentFontChanged();
    Invalidate();
}

void TControl::ColorChanged() {
    if (auto self = dynamic_cast<TWinControl*>(this))
        for (TControl* c : self->controls_) c->ParentColorChanged();
    Invalidate();
}

void TControl::Click() {
    if (onClick_) onClick_(this);
}

bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_) return false;
    return true;
}

void TControl::Invalidate() {
    if (TForm* form = GetParentForm(this)) form->RequestPaint();
}

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* parent) {
    auto container = dynamic_cast<TWinControl*>(parent);
    if (parent && !container)
        throw EInvalidOperation::Utf8("control " + Name().ToUtf8() + " cannot be placed in " +
                                      parent->ClassName().ToUtf8() + ", which holds no controls");
    setParent(container);
}

// TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    while (!controls_.empty()) delete controls_.back();
}

const TClassInfo& TWinControl::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TWinControl, TControl>("TWinControl")
        .Property("TabOrder", &TWinControl::TabOrder, &TWinControl::setTabOrder).Default(-1);
    return info;
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount())
        throw EInvalidOperation::Utf8("control index " + std::to_string(index) + " out of range (" +
                                      std::to_string(ControlCount()) + " controls)");
    return controls_[index];
}

void TWinControl::GetChildren(std::vector<TComponent*>& children, const TComponent* root) const {
    for (TControl* c : controls_)
        if (c->Owner() == root) children.push_back(c);
}

// Asked by every Invalidate (a gauge moving, say), so the root is recognised by its class
// information, which is a few pointer steps, rather than by dynamic_cast.
TForm* GetParentForm(const TControl* control) {
    const TControl* c = control;
    while (c && c->Parent()) c = c->Parent();
    if (!c || !c->InheritsFrom(TForm::ClassInfo())) return nullptr;
    return const_cast<TForm*>(static_cast<const TForm*>(c));
}

}  // namespace scribpak
