#include "tests/support/test_components.h"

namespace scribpak {
template <>
const TTypeInfo& TypeInfo<test::TTestKind>() {
    static const TTypeInfo t =
        TTypeInfo::Enumeration("TTestKind", {"tkdPlain", "tkdBold", "tkdBoxed"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<test::TTestOption>() {
    static const TTypeInfo t =
        TTypeInfo::Enumeration("TTestOption", {"toFirst", "toSecond", "toThird"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<test::TTestOptions>() {
    static const TTypeInfo t = TTypeInfo::Set("TTestOptions", TypeInfo<test::TTestOption>());
    return t;
}
}  // namespace scribpak

namespace scribpak::test {

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

const TClassInfo& TTestFont::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TTestFont, TPersistent>("TTestFont")
                                       .Property("Name", &TTestFont::Name, &TTestFont::setName)
                                       .Property("Size", &TTestFont::Size, &TTestFont::setSize)
                                       .Default(8);
    return info;
}

TTestItem::~TTestItem() { Log().push_back("destroy " + Name().ToUtf8()); }

void TTestItem::Loaded() {
    TComponent::Loaded();
    if (caption_ == "fail on load") throw EInvalidOperation::Utf8("load failed");
    Log().push_back("loaded " + Name().ToUtf8() + (link_ ? " link " + link_->Name().ToUtf8() : ""));
}

const TClassInfo& TTestItem::ClassInfo() {
    static const TClassInfo info =
        TClassBuilder<TTestItem, TComponent>("TTestItem")
            .Property("Caption", &TTestItem::Caption, &TTestItem::setCaption)
            .Property("Count", &TTestItem::Count, &TTestItem::setCount)
            .Default(1)
            .Property("Enabled", &TTestItem::Enabled, &TTestItem::setEnabled)
            .Property("Kind", &TTestItem::Kind, &TTestItem::setKind)
            .Default(tkdPlain)
            .Property("Options", &TTestItem::Options, &TTestItem::setOptions)
            .Default(TTestOptions{})
            .Property("Link", &TTestItem::Link, &TTestItem::setLink)
            .Property("Font", &TTestItem::Font, &TTestItem::setFont)
            .Property("Lines", &TTestItem::Lines, &TTestItem::setLines)
            .Property("Data", &TTestItem::Data, &TTestItem::setData)
            .Property("OnClick", &TTestItem::OnClick, &TTestItem::setOnClick);
    return info;
}

const TClassInfo& TTestBox::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TTestBox, TComponent>("TTestBox");
    return info;
}

void TTestBox::GetChildren(std::vector<TComponent*>& children, const TComponent* root) const {
    for (int i = 0; i < root->ComponentCount(); ++i)
        if (root->Components(i)->GetParentComponent() == this)
            children.push_back(root->Components(i));
}

const TClassInfo& TTestForm::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TTestForm, TComponent>("TTestForm")
                                       .Method("ItemClick", &TTestForm::ItemClick);
    return info;
}

void TTestForm::ItemClick(TObject*) { ++clicks; }

void RegisterTestClasses() {
    RegisterClass(TTestItem::ClassInfo());
    RegisterClass(TTestForm::ClassInfo());
    RegisterClass(TTestFont::ClassInfo());
    RegisterClass(TTestBox::ClassInfo());
}

}  // namespace scribpak::test
