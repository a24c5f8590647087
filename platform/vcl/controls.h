// Controls: TControl (a rectangle with caption, font and colour inside a parent) and
// TWinControl (a control that holds other controls).
#pragma once

#include <vector>

#include "platform/vcl/graphics.h"

namespace scribpak {

class TWinControl;
class TForm;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    int Left() const { return left_; }
    void setLeft(int v) { SetBounds(v, top_, width_, height_); }
    int Top() const { return top_; }
    void setTop(int v) { SetBounds(left_, v, width_, height_); }
    int Width() const { return width_; }
    void setWidth(int v) { SetBounds(left_, top_, v, height_); }
    int Height() const { return height_; }
    void setHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);

    const AnsiString& Caption() const { return caption_; }
    void setCaption(const AnsiString& v) { SetLook(caption_, v); }
    bool Visible() const { return visible_; }
    virtual void setVisible(bool v);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool v) { SetLook(enabled_, v); }

    // The control that holds this one; setting it moves the control into that parent's list.
    TWinControl* Parent() const { return parent_; }
    void setParent(TWinControl* parent);

    // The font; with ParentFont it follows the parent's, and changing it clears ParentFont.
    TFont* Font() const { return font_.get(); }
    void setFont(TFont* v) { font_->Assign(v); }
    bool ParentFont() const { return parentFont_; }
    void setParentFont(bool v);
    // The colour, following the parent's with ParentColor; setting it clears ParentColor.
    TColor Color() const { return color_; }
    void setColor(TColor v);
    bool ParentColor() const { return parentColor_; }
    void setParentColor(bool v);

    // Runs OnClick; what a press of the control does.
    virtual void Click();
    const TNotifyEvent& OnClick() const { return onClick_; }
    void setOnClick(TNotifyEvent v) { onClick_ = std::move(v); }

    // Visible, and so are all its parents.
    bool Showing() const;
    // Asks the form holding the control to repaint when the message queue runs.
    void Invalidate();

    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;

protected:
    // Sets a property that changes how the control looks, and repaints it when the value changes.
    template <class T>
    void SetLook(T& field, const T& value) {
        if (field == value) return;
        field = value;
        Invalidate();
    }

private:
    friend class TWinControl;

    // The parent's font or colour has changed: follow it when told to.
    void ParentFontChanged();
    void ParentColorChanged();
    // Repaints and passes the change on to the children that follow this control.
    void FontChanged();
    void ColorChanged();
    bool FontStored() const { return !parentFont_; }
    bool ColorStored() const { return !parentColor_; }

    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    AnsiString caption_;
    bool visible_ = true;
    bool enabled_ = true;
    TWinControl* parent_ = nullptr;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    bool followingParent_ = false;  // the font is being copied from the parent
    TColor color_ = clWindow;
    bool parentColor_ = false;
    TNotifyEvent onClick_;
};

// A control that holds child controls; it destroys the ones still inside it with itself.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const;  // from 0; EInvalidOperation out of range

    // The position among the parent's controls that Tab walks through.
    int TabOrder() const { return tabOrder_; }
    void setTabOrder(int v) { tabOrder_ = v; }

    // The child controls owned by root, for a form file.
    void GetChildren(std::vector<TComponent*>& children, const TComponent* root) const override;

private:
    friend class TControl;

    std::vector<TControl*> controls_;
    int tabOrder_ = -1;
};

// The form that holds control (itself when it is a form), or nullptr.
TForm* GetParentForm(const TControl* control);

}  // namespace scribpak
