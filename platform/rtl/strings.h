// TStrings, a list of texts, and TStringList, the list that holds them.
#pragma once

#include <vector>

#include "platform/rtl/ansistring.h"
#include "platform/rtl/classes.h"

namespace scribpak {

// The texts of a list, with the operations every list offers on top of a few the storing
// class supplies. Lines may be "name=value" pairs (Names, Values).
class TStrings : public TPersistent {
public:
    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    virtual int Count() const = 0;
    // The text at index; EStringListError naming the index and the count when out of range.
    virtual const AnsiString& Strings(int index) const = 0;
    virtual void Put(int index, const AnsiString& s) = 0;
    virtual void Insert(int index, const AnsiString& s) = 0;  // 0 <= index <= Count()
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    const AnsiString& operator[](int index) const { return Strings(index); }
    int Add(const AnsiString& s);  // the new text's index
    // Index of the first text equal to s, case folded by Unicode rules; -1 when none.
    int IndexOf(const AnsiString& s) const;

    // All texts, each followed by "\r\n". setText splits at CR, LF and CRLF.
    AnsiString Text() const;
    void setText(const AnsiString& text);
    // Texts separated by commas, quoted in '"' when they hold a space, comma or quote.
    AnsiString CommaText() const;
    void setCommaText(const AnsiString& text);

    // The part before the first '=' of the text at index ("" when it has none), and the part
    // after it in the first text whose name is `name` (case-insensitive; "" when none).
    AnsiString Names(int index) const;
    AnsiString Values(const AnsiString& name) const;
    void setValues(const AnsiString& name, const AnsiString& value);  // "" removes the line
    int IndexOfName(const AnsiString& name) const;

    void Assign(const TPersistent* source) override;

protected:
    [[noreturn]] void IndexError(int index) const;
};

class TStringList : public TStrings {
public:
    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    int Count() const override { return static_cast<int>(items_.size()); }
    const AnsiString& Strings(int index) const override;
    void Put(int index, const AnsiString& s) override;
    void Insert(int index, const AnsiString& s) override;
    void Delete(int index) override;
    void Clear() override { items_.clear(); }

private:
    std::vector<AnsiString> items_;
};

}  // namespace scribpak
