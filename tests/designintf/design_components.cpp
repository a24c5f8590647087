/*
 * Builds the class descriptions through which the design-time tests reach their component classes
 * by name. Each ClassInfo fills a function-local static on its first call, naming the parent class
 * and tying property names to getters and setters, and returns that same object afterwards.
 * RegisterDesignTestClasses puts the component classes into the class registry so that form text
 * can create them.
 */
#include "tests/designintf/design_components.h"


namespace scribpak::test {

const TClassInfo& TAboutThing::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TAboutThing, TObject>("TAboutThing");
    return info;
}

const TClassInfo& TWidget::ClassInfo() {
    // A value equal to its declared default is left out of the form text, so the defaults must
    // agree with the member initialisers: Count starts at 1 and is declared 1, or a reloaded
    // widget would differ.
    static const TClassInfo info = TClassBuilder<TWidget, TComponent>("TWidget")
        .Property("Caption", &TWidget::Caption, &TWidget::setCaption)
        .Property("FILEName", &TWidget::FILEName, &TWidget::setFILEName)
        .Property("Count", &TWidget::Count, &TWidget::setCount).Default(1)
        .Property("Enabled", &TWidget::Enabled, &TWidget::setEnabled)
        .Property("Kind", &TWidget::Kind, &TWidget::setKind).Default(tkdPlain)
        .Property("Options", &TWidget::Options, &TWidget::setOptions).Default(TTestOptions{})
        .Property("Buddy", &TWidget::Buddy, &TWidget::setBuddy)
        .Property("Font", &TWidget::Font, &TWidget::setFont)
        .Property("Lines", &TWidget::Lines, &TWidget::setLines)
        .Property("OnClick", &TWidget::OnClick, &TWidget::setOnClick)
        .Property("About", &TWidget::About, &TWidget::setAbout);
    return info;
}

const TClassInfo& TFancyWidget::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TFancyWidget, TWidget>("TFancyWidget");
    return info;
}

const TClassInfo& TOtherThing::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TOtherThing, TComponent>("TOtherThing")
        .Property("Caption", &TOtherThing::Caption, &TOtherThing::setCaption)
        .Property("FILEName", &TOtherThing::FILEName, &TOtherThing::setFILEName)
        .Property("About", &TOtherThing::About, &TOtherThing::setAbout)
        .Property("Fancy", &TOtherThing::Fancy, &TOtherThing::setFancy);
    return info;
}

const TClassInfo& TDesignForm::ClassInfo() {
    // Publishing the method under its name lets an event in a form refer to it by that name.
    static const TClassInfo info = TClassBuilder<TDesignForm, TComponent>("TDesignForm")
        .Method("WidgetClick", &TDesignForm::WidgetClick);
    return info;
}

void RegisterDesignTestClasses() {
    // TAboutThing is left out: it is no TComponent and serves only as the type of a property.
    for (const TClassInfo* cls : {&TWidget::ClassInfo(), &TFancyWidget::ClassInfo(), &TOtherThing::ClassInfo(),
                                  &TDesignForm::ClassInfo()})
        RegisterClass(*cls);
}

}  // namespace scribpak::test
