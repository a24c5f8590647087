#include "platform/rtl/classes.h"

#include <gtest/gtest.h>

#include "platform/rtl/typinfo.h"
#include "tests/support/expect_error.h"
#include "tests/support/test_components.h"

namespace scribpak::test {
namespace {

TTestItem* Item(TComponent* owner, const AnsiString& name) {
    auto* item = new TTestItem(owner);
    item->setName(name);
    return item;
}

TEST(TComponent, OwnerDestroysItsComponentsLastFirst) {
    Log().clear();
    auto* root = Item(nullptr, "Root");
    Item(root, "A");
    auto* b = Item(root, "B");
    Item(b, "B1");
    Item(root, "C");
    EXPECT_EQ(root->ComponentCount(), 3);
    EXPECT_EQ(root->Components(1), b);
    EXPECT_EQ(b->Owner(), root);
    delete root;
    EXPECT_EQ(Log(), (std::vector<std::string>{"destroy Root", "destroy C", "destroy B", "destroy B1", "destroy A"}));
}

TEST(TComponent, ComponentFreedFirstLeavesItsOwner) {
    TTestForm root(nullptr);
    Item(&root, "A");
    auto* b = Item(&root, "B");
    Item(&root, "C");
    b->Free();
    ASSERT_EQ(root.ComponentCount(), 2);
    EXPECT_EQ(root.Components(0)->Name(), AnsiString("A"));
    EXPECT_EQ(root.Components(1)->Name(), AnsiString("C"));
    EXPECT_EQ(root.FindComponent("B"), nullptr);
    EXPECT_THROW(root.Components(2), EComponentError);
    EXPECT_THROW(root.Components(-1), EComponentError);
}

TEST(TComponent, FindComponentIgnoresCase) {
    TTestForm root(nullptr);
    auto* label = Item(&root, "Label1");
    EXPECT_EQ(root.FindComponent("LABEL1"), label);
    EXPECT_EQ(root.FindComponent("label1"), label);
    EXPECT_EQ(root.FindComponent(""), nullptr);
}

TEST(TComponent, NamesAreIdentifiersUniqueInTheOwner) {
    TTestForm root(nullptr);
    auto* a = Item(&root, "Panel1");
    auto* b = new TTestItem(&root);
    for (const AnsiString& bad :
         std::initializer_list<AnsiString>{"1Panel", "Panel 1", "Pa-nel", "a.b"})
        EXPECT_THROW(b->setName(bad), EComponentError) << bad.c_str();
    EXPECT_THROW(b->setName("PANEL1"), EComponentError);
    a->setName("panel1");  // the component's own name in another case
    b->setName("_Panel2");
    b->setName("");
    EXPECT_EQ(b->Name(), AnsiString(""));
}

TEST(TComponent, DesigningReachesOwnedComponentsAndNewOnes) {
    TTestForm root(nullptr);
    auto* a = Item(&root, "A");
    EXPECT_FALSE(root.ComponentState().Contains(csDesigning));
    root.SetDesigning(true);
    EXPECT_TRUE(a->ComponentState().Contains(csDesigning));
    EXPECT_TRUE(Item(&root, "B")->ComponentState().Contains(csDesigning));
    root.SetDesigning(false);
    EXPECT_TRUE(root.ComponentState().Empty());
    EXPECT_FALSE(a->ComponentState().Contains(csDesigning));
}

TEST(TObject, ClassNameAndInheritance) {
    TTestItem item(nullptr);
    TObject& obj = item;
    EXPECT_EQ(obj.ClassName(), AnsiString("TTestItem"));
    EXPECT_EQ(&obj.ClassType(), &TTestItem::ClassInfo());
    EXPECT_TRUE(obj.InheritsFrom(TComponent::ClassInfo()));
    EXPECT_TRUE(obj.InheritsFrom(TObject::ClassInfo()));
    EXPECT_TRUE(obj.InheritsFrom(TTestItem::ClassInfo()));
    EXPECT_FALSE(obj.InheritsFrom(TTestForm::ClassInfo()));
}

TEST(TPersistent, AssignWithoutSupportSaysWhichClasses) {
    TTestFont font;
    TTestItem item(nullptr);
    EXPECT_ERROR(font.Assign(&item), EConvertError, "cannot assign a TTestItem to a TTestFont");
}

}  // namespace
}  // namespace scribpak::test
