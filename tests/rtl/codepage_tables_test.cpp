// The direct conversions of 936, 54936 and 65001 against ICU's converters, which define the
// result: every character of the BMP, every byte pair and GB18030's four-byte sequences, and text
// that the fast paths leave to ICU (characters beyond the BMP, ill-formed input, lone surrogates).
#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <memory>
#include <string>

#include "platform/rtl/ansistring.h"
#include "tests/rtl/acp_guard.h"

namespace scribpak {
namespace {

struct Closer {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

// ICU's conversions, set up as the code page's converter is: '?' for what is lost.
class Reference {
public:
    explicit Reference(const char* name) {
        UErrorCode status = U_ZERO_ERROR;
        conv_.reset(ucnv_open(name, &status));
        ucnv_setSubstChars(conv_.get(), "?", 1, &status);
        strict_.reset(ucnv_open(name, &status));
        ucnv_setFromUCallBack(strict_.get(), NoteLoss, &lost_, nullptr, nullptr, &status);
    }
    std::string From(const std::u16string& text, bool& lost) const {
        std::string out(text.size() * 4 + 4, '\0');
        UErrorCode status = U_ZERO_ERROR;
        out.resize(static_cast<std::size_t>(ucnv_fromUChars(conv_.get(), out.data(), static_cast<int32_t>(out.size()),
                                                            text.data(), static_cast<int32_t>(text.size()), &status)));
        std::string scratch(text.size() * 4 + 4, '\0');
        status = U_ZERO_ERROR;
        lost_ = false;
        ucnv_fromUChars(strict_.get(), scratch.data(), static_cast<int32_t>(scratch.size()), text.data(),
                        static_cast<int32_t>(text.size()), &status);
        lost = lost_;
        return out;
    }
    std::u16string To(const std::string& bytes) const {
        std::u16string out(bytes.size() * 2 + 2, u'\0');
        UErrorCode status = U_ZERO_ERROR;
        out.resize(static_cast<std::size_t>(ucnv_toUChars(conv_.get(), out.data(), static_cast<int32_t>(out.size()),
                                                          bytes.data(), static_cast<int32_t>(bytes.size()), &status)));
        return out;
    }

private:
    // A character counts as lost when ICU finds no mapping for it, even one it then drops
    // without a trace (a default-ignorable character such as U+00AD).
    static void NoteLoss(const void* context, UConverterFromUnicodeArgs* args, const UChar* units, int32_t length,
                         UChar32 c, UConverterCallbackReason reason, UErrorCode* status) {
        if (reason <= UCNV_IRREGULAR) *static_cast<bool*>(const_cast<void*>(context)) = true;
        UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, units, length, c, reason, status);
    }
    std::unique_ptr<UConverter, Closer> conv_, strict_;
    mutable bool lost_ = false;  // set by NoteLoss through the converter
};

// UTF-8 of text, or "" with *lone set when it holds a lone surrogate.
std::string Utf8(const std::u16string& text, bool* lone = nullptr) {
    std::string out(text.size() * 3 + 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(), static_cast<int32_t>(text.size()),
                &status);
    if (lone) *lone = U_FAILURE(status);
    out.resize(U_FAILURE(status) ? 0 : static_cast<std::size_t>(length));
    return out;
}

// Counts the texts on which AnsiString and ICU differ, naming the first few.
class Mismatches {
public:
    template <class Text>
    void Check(bool same, const Text& what) {
        if (same) return;
        if (++count_ <= 5) ADD_FAILURE() << "differs from ICU on " << testing::PrintToString(what);
    }
    int Count() const { return count_; }

private:
    int count_ = 0;
};

void CheckEncoding(const Reference& icu, const std::u16string& text, Mismatches& mismatches) {
    bool lost = false;
    const std::string expected = icu.From(text, lost);
    bool lossy = !lost;
    mismatches.Check(AnsiString::FromUtf16(text, &lossy).bytes() == expected && lossy == lost, text);
    bool lone = false;
    const std::string utf8 = Utf8(text, &lone);
    if (lone) return;  // UTF-8 cannot hold it
    lossy = !lost;
    mismatches.Check(AnsiString::FromUtf8(utf8, &lossy).bytes() == expected && lossy == lost, text);
}

void CheckDecoding(const Reference& icu, const std::string& bytes, Mismatches& mismatches) {
    const std::u16string expected = icu.To(bytes);
    const AnsiString text = AnsiString::FromAnsiBytes(bytes);
    mismatches.Check(text.ToUtf16() == expected && text.ToUtf8() == Utf8(expected), bytes);
}

TEST(CodePageTables, ConvertEveryCharacterAndSequenceAsIcuDoes) {
    for (const auto& [codePage, name] : {std::pair{936, "windows-936"}, std::pair{54936, "gb18030"}}) {
        AcpGuard acp(codePage);
        const Reference icu(name);
        Mismatches mismatches;
        for (char32_t c = 0x80; c <= 0xFFFF; ++c) CheckEncoding(icu, std::u16string(1, static_cast<char16_t>(c)), mismatches);
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            CheckDecoding(icu, std::string(1, static_cast<char>(lead)), mismatches);
            for (int trail = 0; trail <= 0xFF; ++trail)
                CheckDecoding(icu, {static_cast<char>(lead), static_cast<char>(trail)}, mismatches);
        }
        for (int n = 0; n < 39420 + 2000; n += n < 39420 ? 1 : 97) {  // the BMP's four-byte sequences, then beyond
            const int first = 0x81 + n / 12600;
            CheckDecoding(icu, {static_cast<char>(first), static_cast<char>(0x30 + n / 1260 % 10),
                                static_cast<char>(0x81 + n / 10 % 126), static_cast<char>(0x30 + n % 10)},
                          mismatches);
        }
        EXPECT_EQ(mismatches.Count(), 0) << codePage;
    }
}

// Text the tables cannot take alone: it goes to ICU whole, with the lossy flag and '?' as before.
TEST(CodePageTables, TextBeyondTheTablesConvertsAsIcuDoes) {
    const std::u16string texts[] = {u"表😀格", u"a\xD800z", u"\xDC00表", u"表\xDBFF", u"€·ß…", u"\U0010FFFF"};
    const std::string bytes[] = {"\x95\x32\x82\x36", "\xB1\xED\x81", "\x81\x30\x81", "\x80\xFF", "\xB1\x7F\xB1\xED",
                                 "\xE3\x32\x9A\x35", "\xFE\x39\xFE\x39"};
    const std::string utf8[] = {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE4\xB8", "\x80", "表\xF0\x9F\x98", "表😀"};
    for (const auto& [codePage, name] :
         {std::pair{936, "windows-936"}, std::pair{54936, "gb18030"}, std::pair{65001, "UTF-8"}}) {
        AcpGuard acp(codePage);
        const Reference icu(name);
        Mismatches mismatches;
        for (const std::u16string& text : texts) CheckEncoding(icu, text, mismatches);
        for (const std::string& text : bytes) CheckDecoding(icu, text, mismatches);
        for (const std::string& text : utf8) CheckDecoding(icu, text, mismatches);
        for (const std::string& text : utf8) {  // ill-formed UTF-8 in: U+FFFD's bytes, and lossy
            int32_t length = 0;
            UErrorCode status = U_ZERO_ERROR;
            std::u16string wide(text.size() + 1, u'\0');
            u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &length, text.data(),
                                 static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
            wide.resize(static_cast<std::size_t>(length));
            bool lost = false;
            const std::string expected = icu.From(wide, lost);
            bool lossy = false;
            mismatches.Check(AnsiString::FromUtf8(text, &lossy).bytes() == expected &&
                                 lossy == (lost || text.find("😀") == std::string::npos),
                             text);
        }
        EXPECT_EQ(mismatches.Count(), 0) << codePage;
    }
}

}  // namespace
}  // namespace scribpak
