// Component classes for the design-time tests, with the shared test values (tests/support): a
// widget with a property of every kind, a class derived from it, an unrelated class with properties
// of the same names, a form root with a handler, and two registered editors shaped like a file-name
// and an about editor.
#pragma once

#include <vector>

#include "platform/designintf/designintf.h"
#include "platform/designintf/propeditors.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/typinfo.h"
#include "tests/support/test_components.h"

namespace scribpak::test {

// Types a property that is never assigned, as an about entry does.
class TAboutThing : public TObject {
public:
    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }
};

// The properties that TWidget and TOtherThing both publish by the same names, each class in its
// own ClassInfo: two texts and a reference to an about entry.
class TNamedValues {
public:
    const AnsiString& Caption() const { return caption_; }
    void setCaption(const AnsiString& v) { caption_ = v; }
    const AnsiString& FILEName() const { return fileName_; }
    void setFILEName(const AnsiString& v) { fileName_ = v; }
    TAboutThing* About() const { return about_; }
    void setAbout(TAboutThing* v) { about_ = v; }

private:
    AnsiString caption_;
    AnsiString fileName_;
    TAboutThing* about_ = nullptr;
};

// Declares Count with the default 1 and holds it when new, so a form file leaves it out.
class TWidget : public TComponent, public TTestValues, public TNamedValues {
public:
    explicit TWidget(TComponent* owner) : TComponent(owner) { setCount(1); }
    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    TWidget* Buddy() const { return buddy_; }
    void setBuddy(TWidget* v) { buddy_ = v; }

private:
    TWidget* buddy_ = nullptr;
};

class TFancyWidget : public TWidget {
public:
    using TWidget::TWidget;
    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }
};

// Not derived from TWidget; has string properties of the same names and references of the
// widget types.
class TOtherThing : public TComponent, public TNamedValues {
public:
    using TComponent::TComponent;
    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    TFancyWidget* Fancy() const { return fancy_; }
    void setFancy(TFancyWidget* v) { fancy_ = v; }

private:
    TFancyWidget* fancy_ = nullptr;
};

class TDesignForm : public TComponent {
public:
    using TComponent::TComponent;
    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    void WidgetClick(TObject*) { ++clicks; }
    int clicks = 0;
};

// {paDialog, paRevertable}; Edit appends "+" to the string.
class TFileNameEditor : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override { return {paDialog, paRevertable}; }
    void Edit() override { SetValue(GetValue() + "+"); }
    static TPropertyEditorClass Class() { return TPropertyEditorClass::Of<TFileNameEditor>("TFileNameEditor"); }
};

// {paDialog, paReadOnly}; Edit counts its calls and changes nothing.
class TAboutEditor : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override { return {paDialog, paReadOnly}; }
    void Edit() override { ++edits; }
    static TPropertyEditorClass Class() { return TPropertyEditorClass::Of<TAboutEditor>("TAboutEditor"); }
    static inline int edits = 0;
};

// Registers the component classes in the class registry once.
void RegisterDesignTestClasses();

}  // namespace scribpak::test
