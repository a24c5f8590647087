/*
 * Checks which editor class a TDesignRegistry picks for a property, and how it keeps its palette
 * pages. Most tests fill a local registry with marked editor classes, then ask through EditorOf
 * which registration won, so the answer is a plain name to compare. Further tests pin the numeric
 * form of editor attributes and the refusal of bad component lists. The last test covers the free
 * registration functions, which act on the registry that a TRegistrationScope has made current and
 * do nothing while there is none.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/designintf/designintf.h"
#include "tests/designintf/design_components.h"
#include "tests/support/expect_error.h"

namespace scribpak::test {
namespace {

// A named editor class of its own for each registration, so a result says which one won.
template <int N>
class TMarkEditor : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
};
// N only makes the C++ type distinct; the name is what EditorOf returns. With Mark<1>("Named") and
// Mark<2>("NearUnnamed") registered, the winner shows as one of those two strings.
template <int N>
TPropertyEditorClass Mark(const AnsiString& name) {
    return TPropertyEditorClass::Of<TMarkEditor<N>>(name);
}

// The class goes in twice: first to find the property, then as the class being edited. An
// inherited property is thus judged by the descendant that was passed, not by the class that
// declares it. prop must be a property of cls, since the found entry is dereferenced at once.
std::string EditorOf(const TDesignRegistry& r, const TClassInfo& cls, const char* prop) {
    return r.GetEditorClass(*cls.FindProperty(prop), cls).Name().ToUtf8();
}

TEST(TDesignRegistry, FindRegisteredEditorMatchesTypeClassDescendantAndName) {
    TDesignRegistry r;
    // A null class and an empty name set no limit, so this one reaches integers in TWidget and
    // TComponent alike.
    r.RegisterPropertyEditor(TypeInfo<int>(), nullptr, "", Mark<1>("AnyInteger"));
    r.RegisterPropertyEditor(TypeInfo<AnsiString>(), &TWidget::ClassInfo(), "", Mark<2>("WidgetString"));
    // Lower case here against FILEName in the table: the match must ignore case.
    r.RegisterPropertyEditor(TypeInfo<AnsiString>(), &TOtherThing::ClassInfo(), "filename", Mark<3>("OtherFileName"));
    // A registration for a class type also serves properties of a descendant type, which the row
    // for Fancy relies on.
    r.RegisterPropertyEditor(TypeInfo<TWidget>(), nullptr, "", Mark<4>("WidgetReference"));

    struct Case {
        const TClassInfo* cls;
        const char* prop;
        const char* editor;
    } cases[] = {
        {&TWidget::ClassInfo(), "Count", "AnyInteger"},              // by type, no class
        {&TComponent::ClassInfo(), "Tag", "AnyInteger"},
        {&TWidget::ClassInfo(), "Caption", "WidgetString"},          // by class
        {&TFancyWidget::ClassInfo(), "FILEName", "WidgetString"},    // by descendant class
        {&TOtherThing::ClassInfo(), "FILEName", "OtherFileName"},    // by name, case-insensitive
        {&TOtherThing::ClassInfo(), "Caption", "TStringProperty"},   // other names keep the ordinary one
        {&TWidget::ClassInfo(), "Buddy", "WidgetReference"},         // class type itself
        {&TOtherThing::ClassInfo(), "Fancy", "WidgetReference"},     // class type derived from it
        {&TWidget::ClassInfo(), "Enabled", "TBoolProperty"},         // Boolean is not an integer
    };
    // The class and property are added to the message because all rows fail at this same line.
    for (const Case& c : cases) EXPECT_EQ(EditorOf(r, *c.cls, c.prop), c.editor) << c.cls->Name().ToUtf8() << "." << c.prop;
}

// Each block uses a fresh registry, so one rule is tested without registrations left from another.
TEST(TDesignRegistry, MostSpecificRegistrationWins) {
    {  // a named registration over an unnamed one, whatever their classes
        TDesignRegistry r;
        r.RegisterPropertyEditor(TypeInfo<AnsiString>(), nullptr, "Caption", Mark<1>("Named"));
        // This one has the nearer class and also comes later, so "Named" can win below only if a
        // name outranks both.
        r.RegisterPropertyEditor(TypeInfo<AnsiString>(), &TFancyWidget::ClassInfo(), "", Mark<2>("NearUnnamed"));
        EXPECT_EQ(EditorOf(r, TFancyWidget::ClassInfo(), "Caption"), "Named");
        // The named registration does not fit FILEName, which leaves the unnamed one to apply.
        EXPECT_EQ(EditorOf(r, TFancyWidget::ClassInfo(), "FILEName"), "NearUnnamed");
    }
    // With nearFirst true the registration without a class comes last. If the latest simply won,
    // the answer would be "None" instead of "Near".
    for (bool nearFirst : {true, false}) {  // a nearer class over a farther one, in either order
        TDesignRegistry r;
        auto nearer = [&] { r.RegisterPropertyEditor(TypeInfo<AnsiString>(), &TWidget::ClassInfo(), "", Mark<1>("Near")); };
        auto farther = [&] { r.RegisterPropertyEditor(TypeInfo<AnsiString>(), &TComponent::ClassInfo(), "", Mark<2>("Far")); };
        auto none = [&] { r.RegisterPropertyEditor(TypeInfo<AnsiString>(), nullptr, "", Mark<3>("None")); };
        if (nearFirst) { nearer(); farther(); none(); } else { none(); farther(); nearer(); }
        EXPECT_EQ(EditorOf(r, TFancyWidget::ClassInfo(), "Caption"), "Near");
        // TOtherThing is no TWidget, so "Near" is out, and a class that fits, even a distant one,
        // still beats no class.
        EXPECT_EQ(EditorOf(r, TOtherThing::ClassInfo(), "Caption"), "Far");
    }
    {  // the exact class type over an ancestor's
        TDesignRegistry r;
        // Registered first on purpose, so that it cannot win just by being the later one.
        r.RegisterPropertyEditor(TypeInfo<TFancyWidget>(), nullptr, "", Mark<1>("Exact"));
        r.RegisterPropertyEditor(TypeInfo<TWidget>(), nullptr, "", Mark<2>("Ancestor"));
        EXPECT_EQ(EditorOf(r, TOtherThing::ClassInfo(), "Fancy"), "Exact");
    }
    {  // between equals, the later
        TDesignRegistry r;
        r.RegisterPropertyEditor(TypeInfo<AnsiString>(), &TWidget::ClassInfo(), "Caption", Mark<1>("First"));
        // The other spelling still counts as the same name. Both registrations therefore rank
        // equal, and only their order decides.
        r.RegisterPropertyEditor(TypeInfo<AnsiString>(), &TWidget::ClassInfo(), "CAPTION", Mark<2>("Second"));
        EXPECT_EQ(EditorOf(r, TWidget::ClassInfo(), "Caption"), "Second");
    }
}

// The report component's two registrations, on the test classes.
TEST(TDesignRegistry, FileNameAndAboutRegistrationsReachOnlyTheirProperties) {
    TDesignRegistry r;
    // Limited by type alone, so it reaches About in both TWidget and TOtherThing.
    r.RegisterPropertyEditor(TypeInfo<TAboutThing>(), nullptr, "", TAboutEditor::Class());
    r.RegisterPropertyEditor(TypeInfo<AnsiString>(), &TWidget::ClassInfo(), "FILEName", TFileNameEditor::Class());

    EXPECT_EQ(EditorOf(r, TWidget::ClassInfo(), "FILEName"), "TFileNameEditor");
    EXPECT_EQ(EditorOf(r, TFancyWidget::ClassInfo(), "FILEName"), "TFileNameEditor");
    // Type and name both fit here; only the class limit keeps the file name editor away.
    EXPECT_EQ(EditorOf(r, TOtherThing::ClassInfo(), "FILEName"), "TStringProperty");
    EXPECT_EQ(EditorOf(r, TWidget::ClassInfo(), "Caption"), "TStringProperty");
    EXPECT_EQ(EditorOf(r, TWidget::ClassInfo(), "About"), "TAboutEditor");
    EXPECT_EQ(EditorOf(r, TOtherThing::ClassInfo(), "About"), "TAboutEditor");
}

// Each attribute adds 2 to the power of its bit number: paDialog 4 and paRevertable 128 make 132,
// paDialog 4 and paReadOnly 64 make 68.
TEST(TPropertyAttributes, AttributesValueUsesTheBitNumbers) {
    EXPECT_EQ(AttributesValue({paDialog, paRevertable}), 132);
    EXPECT_EQ(AttributesValue({paDialog, paReadOnly}), 68);
    EXPECT_EQ(AttributesValue({paValueList}), 1);
    EXPECT_EQ(AttributesValue({paNotNestable}), 2048);
    // Attributes can be asked of an editor that has no designer and no property entry yet.
    TFileNameEditor file(nullptr, 1);
    TAboutEditor about(nullptr, 1);
    EXPECT_EQ(AttributesValue(file.GetAttributes()), 132);
    EXPECT_EQ(AttributesValue(about.GetAttributes()), 68);
}

TEST(TDesignRegistry, RegisterComponentsMakesPagesInOrderOfFirstUse) {
    TDesignRegistry r;
    r.RegisterComponents("Tamrek", {&TWidget::ClassInfo()});
    r.RegisterComponents("Samples", {&TOtherThing::ClassInfo()});
    // Page names match without regard to case, and the first spelling stays. TWidget is already on
    // the page, so this call adds only TFancyWidget, behind it.
    r.RegisterComponents("tamrek", {&TFancyWidget::ClassInfo(), &TWidget::ClassInfo()});
    // The same class may stand on two pages; duplicates are dropped only within one page.
    r.RegisterComponents("Samples", {&TWidget::ClassInfo()});

    ASSERT_EQ(r.Palette().size(), 2u);
    EXPECT_EQ(r.Palette()[0].Name, AnsiString("Tamrek"));
    EXPECT_EQ(r.Palette()[0].Classes, (std::vector<const TClassInfo*>{&TWidget::ClassInfo(), &TFancyWidget::ClassInfo()}));
    EXPECT_EQ(r.Palette()[1].Name, AnsiString("Samples"));
    EXPECT_EQ(r.Palette()[1].Classes.size(), 2u);
    // Compared by address: FindPage returns the palette's own entry, not a copy.
    EXPECT_EQ(r.FindPage("TAMREK"), &r.Palette()[0]);
    EXPECT_EQ(r.FindPage("Standard"), nullptr);
}

TEST(TDesignRegistry, RegisterComponentsRefusesBadArgumentsBeforeRegistering) {
    TDesignRegistry r;
    EXPECT_THROW(r.RegisterComponents("", {&TWidget::ClassInfo()}), EInvalidOperation);
    // A good class stands before the null one, so registering while still checking would leave
    // TWidget on the palette and fail the last check.
    EXPECT_THROW(r.RegisterComponents("Tamrek", {&TWidget::ClassInfo(), nullptr}), EInvalidOperation);
    // The message has to name the refused class, since the list may hold several.
    EXPECT_ERROR(r.RegisterComponents("Tamrek", {&TWidget::ClassInfo(), &TTestFont::ClassInfo()}),
                 EInvalidOperation, HasSubstr("TTestFont"));
    EXPECT_TRUE(r.Palette().empty());
}

TEST(RegisterComponents, ReachesOnlyTheRegistrationTarget) {
    // The calls that follow rely on there being no target; a scope left open elsewhere would catch
    // them.
    ASSERT_EQ(RegistrationTarget(), nullptr);
    RegisterComponents("Tamrek", {&TWidget::ClassInfo()});  // an application: nothing happens
    RegisterPropertyEditor(TypeInfo<AnsiString>(), nullptr, "", TFileNameEditor::Class());

    TDesignRegistry outer, inner;
    {
        TRegistrationScope a(outer);
        RegisterComponents("Tamrek", {&TWidget::ClassInfo()});
        {
            // The inner scope takes over as target, and its end brings back outer rather than
            // clearing the target.
            TRegistrationScope b(inner);
            RegisterPropertyEditor(TypeInfo<AnsiString>(), nullptr, "", TFileNameEditor::Class());
        }
        EXPECT_EQ(RegistrationTarget(), &outer);
    }
    EXPECT_EQ(RegistrationTarget(), nullptr);
    EXPECT_EQ(outer.Palette().size(), 1u);
    // The editor registered under the inner scope must not have reached outer.
    EXPECT_EQ(EditorOf(outer, TWidget::ClassInfo(), "Caption"), "TStringProperty");
    EXPECT_TRUE(inner.Palette().empty());
    EXPECT_EQ(EditorOf(inner, TWidget::ClassInfo(), "Caption"), "TFileNameEditor");
}

}  // namespace
}  // namespace scribpak::test
