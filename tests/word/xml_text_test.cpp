/*
 * Checks the two steps that turn raw text into document XML. clean_text appends the permitted
 * characters to a caller's string as UTF-8 and returns how many items it dropped, from UTF-8 or
 * UTF-16 input. append_paragraphs then wraps text in paragraph and run markup. Most tests walk a
 * table of inputs and exact results.
 */
#include "platform/word/model/detail/xml_text.h"

#include <gtest/gtest.h>

namespace scribpak::word {
namespace {

TEST(CleanText, KeepsWhatXmlAllowsAndCountsTheRest) {
    struct Case {
        std::string in;
        std::string out;
        // Malformed UTF-8 counts per byte, so the cut "\xe4\xb8" gives 2, while a well-formed but
        // forbidden character counts once: the three bytes of U+FFFE give 1.
        std::size_t dropped;
    } cases[] = {
        {"plain \xe4\xb8\xad", "plain \xe4\xb8\xad", 0},
        {"tab\tcr\rlf\nvt\vff\f", "tab\tcr\rlf\nvt\vff\f", 0},
        {std::string("nul\0bell\x07", 9), "nulbell", 2},
        {"bad \xff\xfe lead", "bad  lead", 2},
        {"overlong \xc0\xaf", "overlong ", 2},
        {"cut \xe4\xb8", "cut ", 2},
        {"\xef\xbf\xbe not a character", " not a character", 1},
        {"astral \xf0\x9f\x98\x80", "astral \xf0\x9f\x98\x80", 0},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(clean_text(std::string_view(c.in), out), c.dropped) << c.in;
        EXPECT_EQ(out, c.out);
    }
}

TEST(CleanText, Utf16SurrogatesPairOrAreDropped) {
    std::string out;
    std::u16string in = u"a\U0001F600b";
    in += char16_t(0xDC00);  // a lone low surrogate
    in += u"c";
    in += char16_t(0xD800);  // a lone high surrogate at the end
    EXPECT_EQ(clean_text(in, out), 2u);
    // The literal is split because a hex escape would otherwise swallow the "b" and "c" after
    // \x80.
    EXPECT_EQ(out, "a\xf0\x9f\x98\x80" "bc");
    EXPECT_EQ(utf16_from_utf8(out), u"a\U0001F600bc");
}

TEST(CleanText, AppendsAfterWhatTheOutputHolds) {
    struct Case {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"", "head"},
        {u"\u00e9\u4e2d\U0001F600 z", "head\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80 z"},
        {u"\u0001\uFFFF\u07FF\u0800", "head\xdf\xbf\xe0\xa0\x80"},
    };
    for (const auto& c : cases) {
        std::string out = "head";
        clean_text(c.in, out);
        EXPECT_EQ(out, c.out);
        std::string from_utf8 = "head";
        // substr(4) skips "head"; the rest is already clean, so the UTF-8 path must reproduce it
        // unchanged.
        clean_text(std::string_view(c.out).substr(4), from_utf8);
        EXPECT_EQ(from_utf8, c.out);
    }
}

TEST(AppendParagraphs, LineEndsAndMarks) {
    struct Case {
        std::string text;
        std::string xml;
    } cases[] = {
        {"", "<w:p>P</w:p>"},
        {"a\r\nb", "<w:p>P<w:r>R<w:t>a</w:t></w:r></w:p><w:p>P<w:r>R<w:t>b</w:t></w:r></w:p>"},
        {"a\n\rb", "<w:p>P<w:r>R<w:t>a</w:t></w:r></w:p><w:p>P</w:p><w:p>P<w:r>R<w:t>b</w:t></w:r></w:p>"},
        {" x<&>\"", "<w:p>P<w:r>R<w:t xml:space=\"preserve\"> x&lt;&amp;&gt;&quot;</w:t></w:r></w:p>"},
        {"\tv\vf\f", "<w:p>P<w:r>R<w:tab/><w:t>v</w:t><w:br/><w:t>f</w:t><w:br w:type=\"page\"/></w:r></w:p>"},
    };
    for (const auto& c : cases) {
        std::string out;
        // "P" and "R" land verbatim after each opening w:p and w:r. "\r\n" ends one paragraph, but
        // "\n\r" ends two, leaving an empty one without a run.
        append_paragraphs(out, c.text, "P", "R");
        EXPECT_EQ(out, c.xml) << c.text;
    }
}

}  // namespace
}  // namespace scribpak::word
