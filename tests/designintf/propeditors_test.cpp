/*
 * Runs the property editors against live components on a form. GetComponentProperties makes the
 * editors for a selection and hands them one by one to a callback, and the fixture gathers them in
 * a map by property name. Text set through an editor lands in the component, which the tests then
 * read directly, and the designer hears of each successful store through Modified. Other tests
 * cover refused text, value lists, selections of several components, and the base editor used on
 * its own.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/designintf/designintf.h"
#include "platform/designintf/propeditors.h"
#include "tests/designintf/design_components.h"

namespace scribpak::test {
namespace {

// Supplies editors with a root and a registry, and counts change notices. The root stays null
// until the fixture points it at the form.
class FakeDesigner : public IFormDesigner {
public:
    TComponent* Root() const override { return root; }
    const TDesignRegistry& Registry() const override { return registry; }
    void Modified() override { ++modified; }

    TComponent* root = nullptr;
    TDesignRegistry registry;
    // Lets a test prove both that each store was reported and that a refused text reported
    // nothing.
    int modified = 0;
};

// A form with two widgets and an unrelated component, and the editors of a selection.
class PropertyEditors : public ::testing::Test {
protected:
    // The names matter: component references are shown and entered as text by them, as in setting
    // Buddy to "Fancy1".
    PropertyEditors() {
        a->setName("A");
        b->setName("B");
        fancy->setName("Fancy1");
        other->setName("Other1");
        designer.root = &form;
        designer.registry.RegisterPropertyEditor(TypeInfo<AnsiString>(), &TWidget::ClassInfo(), "FILEName",
                                                 TFileNameEditor::Class());
    }

    // The map orders editors by name, not in the order they arrive, and owns them.
    std::map<std::string, std::unique_ptr<TPropertyEditor>> Editors(std::vector<TPersistent*> instances) {
        std::map<std::string, std::unique_ptr<TPropertyEditor>> editors;
        GetComponentProperties(instances, &designer, [&](std::unique_ptr<TPropertyEditor> e) {
            // std::move is only a cast here; e is emptied inside the assignment, after its name
            // has been read for the key.
            editors[e->GetName().ToUtf8()] = std::move(e);
        });
        return editors;
    }
    // Makes all editors of the instance anew and keeps them in kept_. The returned reference lasts
    // only until the next call, so use it within one statement. An unknown name raises instead of
    // giving a null editor.
    TPropertyEditor& Of(TPersistent* instance, const std::string& name) {
        kept_ = Editors({instance});
        auto it = kept_.find(name);
        if (it == kept_.end()) throw std::runtime_error("no editor for " + name);
        return *it->second;
    }

    FakeDesigner designer;
    // Declared before the components because each takes its address as owner during construction.
    TDesignForm form{nullptr};
    TWidget* a = new TWidget(&form);
    TWidget* b = new TWidget(&form);
    TFancyWidget* fancy = new TFancyWidget(&form);
    TOtherThing* other = new TOtherThing(&form);

private:
    // Owns the editors from the latest Of call. Being the last member, it is destroyed first,
    // while the designer and the form still exist.
    std::map<std::string, std::unique_ptr<TPropertyEditor>> kept_;
};

// The attribute numbers are sums of bits: 137 for Enabled is the usual 136 plus 1 for paValueList.
// About gets the ordinary class editor because this fixture registers only the file name editor.
TEST_F(PropertyEditors, EveryPropertyHasAnOrdinaryEditorShowingItsValue) {
    a->setCaption("Hello");
    a->setCount(7);
    a->setKind(tkdBold);
    a->setOptions({toFirst, toThird});
    a->setBuddy(b);
    a->setLines({"x"});
    struct Case {
        const char* prop;
        AnsiString editor;
        AnsiString value;
        std::uint16_t attributes;
    } cases[] = {
        {"Name", "TStringProperty", "A", 136},
        {"Caption", "TStringProperty", "Hello", 136},
        {"FILEName", "TFileNameEditor", "", 132},
        {"Count", "TIntegerProperty", "7", 136},
        {"Enabled", "TBoolProperty", "False", 137},
        {"Kind", "TEnumProperty", "tkdBold", 169},
        {"Options", "TSetProperty", "[toFirst,toThird]", 136},
        {"Buddy", "TComponentProperty", "B", 169},
        {"Font", "TClassProperty", "(TTestFont)", 74},
        {"Lines", "TOpaqueProperty", "(TStrings)", 64},
        {"OnClick", "TMethodProperty", "", 136},
        {"About", "TClassProperty", "(TAboutThing)", 74},
    };
    auto editors = Editors({a});
    // Twelve rows and Tag make 13, so a property added to TWidget fails here until it gets a row.
    EXPECT_EQ(editors.size(), std::size(cases) + 1);  // and Tag
    for (const Case& c : cases) {
        // This must stop the test: the operator[] below would insert a null editor for a missing
        // name, and the next use would dereference it.
        ASSERT_TRUE(editors.count(c.prop)) << c.prop;
        TPropertyEditor& e = *editors[c.prop];
        EXPECT_EQ(e.EditorClassName(), c.editor) << c.prop;
        EXPECT_EQ(e.GetValue(), c.value) << c.prop;
        EXPECT_EQ(AttributesValue(e.GetAttributes()), c.attributes) << c.prop;
    }
}

// The texts also show what is tolerated: blanks around a number, any letter case in an enum name,
// and a blank after a comma in a set.
TEST_F(PropertyEditors, SetValueStoresTextIntoTheComponent) {
    Of(a, "Caption").SetValue("Report");
    Of(a, "Count").SetValue(" 42 ");
    Of(a, "Enabled").SetValue("true");
    Of(a, "Kind").SetValue("TKDBOXED");
    Of(a, "Options").SetValue("[toSecond, toThird]");
    Of(a, "Buddy").SetValue("Fancy1");
    Of(a, "OnClick").SetValue("WidgetClick");
    // Nested properties have editors of their own, delivered through the callback; each one dies
    // when its call returns.
    Of(a, "Font").GetProperties([](std::unique_ptr<TPropertyEditor> e) {
        if (e->GetName() == "Size") e->SetValue("12");
    });

    EXPECT_EQ(a->Caption(), AnsiString("Report"));
    EXPECT_EQ(a->Count(), 42);
    EXPECT_TRUE(a->Enabled());
    EXPECT_EQ(a->Kind(), tkdBoxed);
    EXPECT_EQ(a->Options(), (TTestOptions{toSecond, toThird}));
    EXPECT_EQ(a->Buddy(), fancy);
    ASSERT_TRUE(a->OnClick());
    // Calling the handler shows that the name was bound to the form's method and not just stored.
    a->OnClick()(a);
    EXPECT_EQ(form.clicks, 1);
    EXPECT_EQ(a->OnClick().Name(), AnsiString("WidgetClick"));
    EXPECT_EQ(a->Font()->Size(), 12);
    // Seven direct stores and one through Font's Size: nested editors report to the same designer.
    EXPECT_EQ(designer.modified, 8);

    // Empty text clears a reference or a handler, while the set is emptied with "[]".
    Of(a, "Buddy").SetValue("");
    Of(a, "OnClick").SetValue("");
    Of(a, "Options").SetValue("[]");
    EXPECT_EQ(a->Buddy(), nullptr);
    EXPECT_FALSE(a->OnClick());
    EXPECT_TRUE(a->Options().Empty());
}

TEST_F(PropertyEditors, TextThatIsNoValueRaisesAndChangesNothing) {
    // A value other than zero, so a failed conversion that stored 0 would be noticed.
    a->setCount(3);
    struct Case {
        const char* prop;
        AnsiString text;
    } cases[] = {
        {"Count", "4x2"},         {"Count", ""},           {"Count", "99999999999"},  // out of int's range
        {"Enabled", "yes"},       {"Kind", "tkdNone"},      {"Options", "[toFirst,toFourth]"},
        {"Options", "[toFirst"},  {"Buddy", "Nobody"},     {"Buddy", "Other1"},       // not a TWidget
        {"OnClick", "NoSuchHandler"}, {"Lines", "x"},
    };
    for (const Case& c : cases)
        EXPECT_THROW(Of(a, c.prop).SetValue(c.text), EPropertyError)
            << c.prop << " " << c.text.c_str();
    EXPECT_EQ(a->Count(), 3);
    EXPECT_EQ(a->Buddy(), nullptr);
    // Covers the properties not read back above, since a store would have been reported.
    EXPECT_EQ(designer.modified, 0);
}

TEST_F(PropertyEditors, ValueListsAndEditCyclingThroughThem) {
    std::vector<AnsiString> values;
    Of(a, "Buddy").GetValues([&](const AnsiString& v) { values.push_back(v); });
    // The list offers components that fit the property's type, the edited one included, so Other1
    // is absent.
    EXPECT_EQ(values, (std::vector<AnsiString>{"A", "B", "Fancy1"}));

    // Edit steps to the next value in the list, here tkdBold. Setting tkdBoxed below jumps to the
    // last value, from which the next step wraps round.
    Of(a, "Kind").Edit();
    EXPECT_EQ(a->Kind(), tkdBold);
    a->setKind(tkdBoxed);
    Of(a, "Kind").Edit();
    EXPECT_EQ(a->Kind(), tkdPlain);  // after the last, the first
    Of(a, "Enabled").Edit();
    EXPECT_TRUE(a->Enabled());
    Of(a, "Caption").Edit();  // no value list: nothing happens
    EXPECT_EQ(a->Caption(), AnsiString(""));
}

TEST_F(PropertyEditors, SeveralInstancesShareOnlyMultiSelectPropertiesTheyAllHave) {
    a->setCaption("same");
    b->setCaption("same");
    a->setCount(1);
    b->setCount(2);
    // One editor now stands for both widgets, and only properties that every selected instance can
    // share are left.
    auto both = Editors({a, b});
    EXPECT_FALSE(both.count("FILEName"));  // its editor has no paMultiSelect
    EXPECT_FALSE(both.count("Lines"));     // nor has TOpaqueProperty
    ASSERT_TRUE(both.count("Caption"));
    EXPECT_TRUE(both["Caption"]->AllEqual());
    EXPECT_FALSE(both["Count"]->AllEqual());
    // A single store reaches both instances, replacing the differing 1 and 2.
    both["Count"]->SetValue("5");
    EXPECT_EQ(a->Count(), 5);
    EXPECT_EQ(b->Count(), 5);

    auto mixed = Editors({a, other});
    std::vector<std::string> names;
    // The map yields names in sorted order, so the expected list has to be alphabetical.
    for (auto& [name, e] : mixed) names.push_back(name);
    // FILEName exists in both, but gets another editor in each.
    EXPECT_EQ(names, (std::vector<std::string>{"About", "Caption", "Name", "Tag"}));

    // Both are widgets and get the same file name editor, so here FILEName drops out only for lack
    // of paMultiSelect.
    auto fancyAndWidget = Editors({a, fancy});
    EXPECT_TRUE(fancyAndWidget.count("Kind"));
    EXPECT_FALSE(fancyAndWidget.count("FILEName"));
}

TEST(TPropertyEditor, BaseEditorShowsUnknownAndCannotBeSetFromText) {
    TWidget w(nullptr);
    TPropertyEditor e(nullptr, 1);
    // An editor made by hand needs its entry filled before its value is read. It was made for one
    // instance, so index 0 is the only valid one, and index 1 raises below.
    e.SetPropEntry(0, &w, *w.ClassType().FindProperty("About"));
    EXPECT_EQ(e.GetValue(), AnsiString("(unknown)"));
    EXPECT_EQ(AttributesValue(e.GetAttributes()), 136);
    EXPECT_EQ(e.GetEditLimit(), 255);
    EXPECT_TRUE(e.AllEqual());
    EXPECT_THROW(e.SetValue("x"), EPropertyError);
    EXPECT_THROW(e.GetComponent(1), EPropertyError);
    EXPECT_THROW(e.SetPropEntry(1, &w, *w.ClassType().FindProperty("About")), EPropertyError);
    EXPECT_THROW(e.GetStrValue(), EPropertyError);  // About holds an object, not a string
    TStringProperty s(nullptr, 1);
    EXPECT_EQ(s.GetEditLimit(), 255);
}

}  // namespace
}  // namespace scribpak::test
