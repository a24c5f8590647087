// Small component classes for the tests of the class and design-time layers: a root form with a
// published handler, items with one property of every kind, and a nested persistent font.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/classes.h"
#include "platform/rtl/typinfo.h"

namespace scribpak::test {

enum TTestKind { tkdPlain, tkdBold, tkdBoxed };
enum TTestOption { toFirst, toSecond, toThird };
using TTestOptions = TSet<TTestOption>;

}  // namespace scribpak::test

namespace scribpak {
template <>
const TTypeInfo& TypeInfo<test::TTestKind>();
template <>
const TTypeInfo& TypeInfo<test::TTestOption>();
template <>
const TTypeInfo& TypeInfo<test::TTestOptions>();
}  // namespace scribpak

namespace scribpak::test {

// What the test components report of their lives, in order.
std::vector<std::string>& Log();

class TTestFont : public TPersistent {
public:
    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    const AnsiString& Name() const { return name_; }
    void setName(const AnsiString& v) { name_ = v; }
    int Size() const { return size_; }
    void setSize(int v) { size_ = v; }

private:
    AnsiString name_;
    int size_ = 8;
};

// The published values that the test components share, one of every kind the type information
// knows, each with its getter and setter. A class lists them in its own ClassInfo.
class TTestValues {
public:
    int Count() const { return count_; }
    void setCount(int v) { count_ = v; }
    bool Enabled() const { return enabled_; }
    void setEnabled(bool v) { enabled_ = v; }
    TTestKind Kind() const { return kind_; }
    void setKind(TTestKind v) { kind_ = v; }
    TTestOptions Options() const { return options_; }
    void setOptions(TTestOptions v) { options_ = v; }
    TTestFont* Font() const { return const_cast<TTestFont*>(&font_); }
    void setFont(TTestFont* v) {
        font_.setName(v->Name());
        font_.setSize(v->Size());
    }
    const std::vector<AnsiString>& Lines() const { return lines_; }
    void setLines(std::vector<AnsiString> v) { lines_ = std::move(v); }
    const TNotifyEvent& OnClick() const { return onClick_; }
    void setOnClick(TNotifyEvent v) { onClick_ = std::move(v); }

private:
    int count_ = 0;
    bool enabled_ = false;
    TTestKind kind_ = tkdPlain;
    TTestOptions options_;
    TTestFont font_;
    std::vector<AnsiString> lines_;
    TNotifyEvent onClick_;
};

// Declares Count with the default 1 and holds 0 when new, so a form file writes it.
class TTestItem : public TComponent, public TTestValues {
public:
    explicit TTestItem(TComponent* owner) : TComponent(owner) {}
    ~TTestItem() override;

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    const AnsiString& Caption() const { return caption_; }
    void setCaption(const AnsiString& v) {
        caption_ = v;
        loadingWhenSet = ComponentState().Contains(csLoading);
    }
    TTestItem* Link() const { return link_; }
    void setLink(TTestItem* v) { link_ = v; }
    const TBytes& Data() const { return data_; }
    void setData(TBytes v) { data_ = std::move(v); }

    void Loaded() override;
    // Whether the item was in the loading state when Caption was last set.
    bool loadingWhenSet = false;

private:
    AnsiString caption_;
    TTestItem* link_ = nullptr;
    TBytes data_;
};

// A container that nests the components whose parent it is, as a visual container does: the
// form owns them, the file nests them under their parent.
class TTestBox : public TComponent {
public:
    explicit TTestBox(TComponent* owner) : TComponent(owner) {}

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    TComponent* GetParentComponent() const override { return parent_; }
    void SetParentComponent(TComponent* parent) override { parent_ = parent; }
    void GetChildren(std::vector<TComponent*>& children, const TComponent* root) const override;

private:
    TComponent* parent_ = nullptr;
};

// A root whose Link-like references and handlers are resolved by the reader.
class TTestForm : public TComponent {
public:
    explicit TTestForm(TComponent* owner) : TComponent(owner) {}

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    void ItemClick(TObject* sender);
    int clicks = 0;
};

// Registers the test classes once.
void RegisterTestClasses();

}  // namespace scribpak::test
