#include "platform/rtl/typinfo.h"

#include <gtest/gtest.h>

#include "tests/support/test_components.h"

namespace scribpak::test {
namespace {

std::vector<std::string> PropertyNames(const TClassInfo& cls) {
    std::vector<std::string> names;
    for (const TPropInfo* p : cls.Properties()) names.push_back(p->Name().ToUtf8());
    return names;
}

TEST(TClassInfo, PropertiesInDeclarationOrderParentsFirst) {
    EXPECT_EQ(PropertyNames(TComponent::ClassInfo()), (std::vector<std::string>{"Name", "Tag"}));
    EXPECT_EQ(PropertyNames(TTestItem::ClassInfo()),
              (std::vector<std::string>{"Name", "Tag", "Caption", "Count", "Enabled", "Kind", "Options",
                                        "Link", "Font", "Lines", "Data", "OnClick"}));
    EXPECT_TRUE(PropertyNames(TTestForm::ClassInfo()) == PropertyNames(TComponent::ClassInfo()));
}

TEST(TClassInfo, ClassChain) {
    const TClassInfo& item = TTestItem::ClassInfo();
    EXPECT_EQ(item.Name(), AnsiString("TTestItem"));
    EXPECT_EQ(item.Parent(), &TComponent::ClassInfo());
    EXPECT_EQ(TComponent::ClassInfo().Parent(), &TPersistent::ClassInfo());
    EXPECT_EQ(TPersistent::ClassInfo().Parent(), &TObject::ClassInfo());
    EXPECT_EQ(TObject::ClassInfo().Parent(), nullptr);
    EXPECT_TRUE(item.InheritsFrom(TPersistent::ClassInfo()));
    EXPECT_FALSE(TPersistent::ClassInfo().InheritsFrom(item));
}

TEST(TClassInfo, DefaultsOnlyWhereDeclared) {
    const TClassInfo& item = TTestItem::ClassInfo();
    EXPECT_EQ(item.FindProperty("Count")->Default(), TPropValue(std::int64_t{1}));
    EXPECT_EQ(item.FindProperty("Tag")->Default(), TPropValue(std::int64_t{0}));
    EXPECT_FALSE(item.FindProperty("Enabled")->Default().has_value());
    EXPECT_FALSE(item.FindProperty("Caption")->Default().has_value());
    EXPECT_FALSE(item.FindProperty("Name")->IsStored(nullptr));
}

TEST(TTypeInfo, KindsAndNames) {
    const TClassInfo& item = TTestItem::ClassInfo();
    struct Case {
        const char* property;
        TTypeKind kind;
        AnsiString type;
    };
    for (const Case& c : {Case{"Caption", tkString, "AnsiString"}, Case{"Count", tkInteger, "Integer"},
                          Case{"Enabled", tkEnumeration, "Boolean"}, Case{"Kind", tkEnumeration, "TTestKind"},
                          Case{"Options", tkSet, "TTestOptions"}, Case{"Link", tkClass, "TTestItem"},
                          Case{"Font", tkClass, "TTestFont"}, Case{"OnClick", tkMethod, "TNotifyEvent"},
                          Case{"Data", tkBinary, "TBytes"}, Case{"Lines", tkStrings, "TStrings"}}) {
        const TPropInfo* p = item.FindProperty(c.property);
        ASSERT_NE(p, nullptr) << c.property;
        EXPECT_EQ(p->PropType().Kind(), c.kind) << c.property;
        EXPECT_EQ(p->PropType().Name(), c.type) << c.property;
    }
    EXPECT_EQ(&item.FindProperty("caption")->PropType(), &TypeInfo<AnsiString>());
    EXPECT_EQ(item.FindProperty("LINK")->PropType().ClassType(), &TTestItem::ClassInfo());
    EXPECT_EQ(&TypeInfo<TTestItem*>(), &TTestItem::ClassInfo().TypeInfo());
    EXPECT_EQ(TypeInfo<TTestOptions>().ElementType(), &TypeInfo<TTestOption>());
}

TEST(TPropInfo, GetAndSetThroughValues) {
    TTestForm form(nullptr);
    auto* item = new TTestItem(&form);
    SetPropValue(item, "caption", AnsiString("Hello"));
    SetPropValue(item, "Count", std::int64_t{-7});
    SetPropValue(item, "Enabled", true);
    SetPropValue(item, "Kind", std::int64_t{tkdBoxed});
    SetPropValue(item, "Options", std::int64_t{0b101});
    SetPropValue(item, "Link", static_cast<TObject*>(item));
    EXPECT_EQ(item->Caption(), AnsiString("Hello"));
    EXPECT_EQ(item->Count(), -7);
    EXPECT_TRUE(item->Enabled());
    EXPECT_EQ(item->Kind(), tkdBoxed);
    EXPECT_EQ(item->Options(), (TTestOptions{toFirst, toThird}));
    EXPECT_EQ(item->Link(), item);
    EXPECT_EQ(GetPropValue(item, "Options"), TPropValue(std::int64_t{5}));
    EXPECT_EQ(GetPropValue(item, "Link"), TPropValue(static_cast<TObject*>(item)));
}

TEST(TPropInfo, ValuesThatDoNotFitAreRefused) {
    TTestForm form(nullptr);
    TTestItem item(nullptr);
    EXPECT_THROW(SetPropValue(&item, "Count", AnsiString("3")), EPropertyError);
    EXPECT_THROW(SetPropValue(&item, "Count", std::int64_t{1} << 40), EPropertyError);
    EXPECT_THROW(SetPropValue(&item, "Kind", std::int64_t{3}), EPropertyError);
    EXPECT_THROW(SetPropValue(&item, "Enabled", std::int64_t{1}), EPropertyError);
    EXPECT_THROW(SetPropValue(&item, "Link", static_cast<TObject*>(&form)), EPropertyError);
    EXPECT_THROW(SetPropValue(&item, "Missing", true), EPropertyError);
    TMethod wrong{"Other", std::function<void(int)>([](int) {})};
    EXPECT_THROW(SetPropValue(&item, "OnClick", wrong), EPropertyError);
}

TEST(TComponent, ResolveMethodBindsPublishedHandlers) {
    TTestForm form(nullptr);
    TTestItem item(nullptr);
    TMethod m = form.ResolveMethod("itemclick");
    ASSERT_TRUE(m.Code.has_value());
    EXPECT_EQ(m.Name, AnsiString("ItemClick"));
    SetPropValue(&item, "OnClick", m);
    item.OnClick()(&item);
    EXPECT_EQ(form.clicks, 1);
    EXPECT_EQ(item.OnClick().Name(), AnsiString("ItemClick"));
    EXPECT_FALSE(form.ResolveMethod("Nothing").Code.has_value());
}

// A second class that calls itself TTestItem.
class TImpostor : public TComponent {
public:
    using TComponent::TComponent;
    static const TClassInfo& ClassInfo() {
        static const TClassInfo info = TClassBuilder<TImpostor, TComponent>("TTESTITEM");
        return info;
    }
    const TClassInfo& ClassType() const override { return ClassInfo(); }
};

TEST(ClassRegistry, FindsClassesIgnoringCase) {
    RegisterTestClasses();
    RegisterTestClasses();  // the same class again is fine
    EXPECT_EQ(&FindClass("ttestitem"), &TTestItem::ClassInfo());
    EXPECT_EQ(GetClass("TNoSuchClass"), nullptr);
    EXPECT_THROW(FindClass("TNoSuchClass"), EClassNotFound);
    EXPECT_THROW(RegisterClass(TImpostor::ClassInfo()), EInvalidOperation);
    UnRegisterClass(TImpostor::ClassInfo());  // not the registered one: nothing happens
    EXPECT_EQ(GetClass("TTestItem"), &TTestItem::ClassInfo());
}

TEST(TClassInfo, FactoryMakesComponentsWithTheirOwner) {
    TTestForm form(nullptr);
    TComponent* made = TTestItem::ClassInfo().Create(&form);
    EXPECT_EQ(made->Owner(), &form);
    EXPECT_EQ(made->ClassName(), AnsiString("TTestItem"));
    EXPECT_FALSE(TTestFont::ClassInfo().CanCreate());
    EXPECT_THROW(TTestFont::ClassInfo().Create(&form), EInvalidOperation);
}

}  // namespace
}  // namespace scribpak::test
