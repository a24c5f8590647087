// Merge fields read in every story of a document and merged with a record's values.
#include "platform/word/model/detail/merge.h"

#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/word/model/detail/stories.h"
#include "platform/word/model/detail/template.h"
#include "platform/word/model/document.h"
#include "platform/word/package/package.h"
#include "tests/support/docx.h"
#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"
#include "tests/word/corpus.h"

namespace scribpak::word {
namespace {

using scribpak::testing::TempDir;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kHead = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
// Both pieces start with a space, so the string can follow a root element's name directly and be
// closed with a bracket, as letter() does for the document, header, footer and settings roots.
constexpr const char* kNs =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// A complex field whose code is split over runs, as Word saves it after an edit.
std::string complex_field(const std::string& code_a, const std::string& code_b,
                          const std::string& result, const std::string& result_rpr = "") {
    // The field's code is code_a and code_b joined, so a caller may cut it anywhere: " MERGE" and
    // "FIELD  name" must still be read as one keyword. An empty code_b gives an empty second
    // instruction run. result_rpr goes ahead of the text in the result run and must be a whole
    // w:rPr element. Nothing is escaped here: quotes are fine in element text, but a "less than"
    // sign passed in would break the XML.
    return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
           "<w:r><w:instrText xml:space=\"preserve\">" +
           code_a +
           "</w:instrText></w:r>"
           "<w:r><w:instrText xml:space=\"preserve\">" +
           code_b +
           "</w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
           "<w:r>" +
           result_rpr + "<w:t>" + result +
           "</w:t></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// Covers what a double-quoted attribute needs in these tests: the quote and the "less than" sign.
// An ampersand passes through unchanged, so text that already holds an entity is not escaped a
// second time.
std::string escaped(const std::string& text) {
    std::string out;
    // The conditional's three arms are all std::string because they must share one type for the
    // append.
    for (char c : text)
        out += c == '"'   ? std::string("&quot;")
               : c == '<' ? std::string("&lt;")
                          : std::string(1, c);
    return out;
}

// The code goes into an attribute and is escaped, while the result goes in as raw XML text. A test
// that later searches the saved part for this string therefore also expects the quotes to be saved
// as entities.
std::string simple_field(const std::string& code, const std::string& result) {
    return "<w:fldSimple w:instr=\"" + escaped(code) + "\"><w:r><w:t>" + result +
           "</w:t></w:r></w:fldSimple>";
}

std::string paragraph(const std::string& runs) { return "<w:p>" + runs + "</w:p>"; }

// A letter with a header and a footer, each holding a field.
std::string letter(const std::string& body, const std::string& header, const std::string& footer,
                   const std::string& settings = "") {
    using scribpak::testing::ZipEntry;
    // Header and footer need their own overrides, since the default for the xml extension is the
    // plain application/xml. The settings part has no override and falls back to that default.
    const std::string types =
        std::string(kHead) +
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
        R"(<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>)"
        R"(<Override PartName="/word/footer1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/>)"
        "</Types>";
    const std::string rels =
        std::string(kHead) +
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
    // The ids rIdH and rIdF must match the references in the section properties below, or the
    // header and footer would not be tied to the document. The settings relationship is written
    // whether or not the caller passes settings.
    const std::string doc_rels =
        std::string(kHead) +
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rIdH" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
        R"(<Relationship Id="rIdF" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/>)"
        R"(<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>)"
        "</Relationships>";
    // The section properties come last in the body, where the format wants the final section's
    // settings, so body may hold paragraphs and tables but no section of its own.
    const std::string document =
        std::string(kHead) + "<w:document" + kNs + "><w:body>" + body +
        R"(<w:sectPr><w:headerReference w:type="default" r:id="rIdH"/>)"
        R"(<w:footerReference w:type="default" r:id="rIdF"/></w:sectPr></w:body></w:document>)";
    // Callers pass the inside of the header and footer; the root elements and the namespaces their
    // prefixes need are added here. An empty string gives a root with no paragraph in it.
    std::vector<ZipEntry> entries{
        ZipEntry::deflated("[Content_Types].xml", types),
        ZipEntry::deflated("_rels/.rels", rels),
        ZipEntry::deflated("word/_rels/document.xml.rels", doc_rels),
        ZipEntry::deflated("word/document.xml", document),
        ZipEntry::deflated("word/header1.xml",
                           std::string(kHead) + "<w:hdr" + kNs + ">" + header + "</w:hdr>"),
        ZipEntry::deflated("word/footer1.xml",
                           std::string(kHead) + "<w:ftr" + kNs + ">" + footer + "</w:ftr>")};
    // The part exists just for callers that pass settings, so the other tests merge a letter that
    // has no settings part at all.
    if (!settings.empty())
        entries.push_back(ZipEntry::deflated(
            "word/settings.xml",
            std::string(kHead) + "<w:settings" + kNs + ">" + settings + "</w:settings>"));
    return scribpak::testing::build_zip(entries);
}

std::unique_ptr<Document> document_of(const std::string& bytes) {
    // The package is opened anew from the bytes on each call, so a test can build two documents
    // from one string and merge one of them without touching the other.
    return std::make_unique<Document>(
        Template::open_package(Package::open_bytes(bytes), "letter.docx"));
}

// The expected texts in most of these tests derive from these four values. Amount and Since are
// held in plain form, a decimal point and year-month-day, so that the pictures in the fields have
// work to do: 1234.5 becomes 1,234.50 and 2019-07-01 becomes 1 July 2019.
MergeValues record() {
    MergeValues v;
    v.add("Name", "Ann");
    v.add("Amount", "1234.5");
    v.add("City", "Paris");
    v.add("Since", "2019-07-01");
    return v;
}

// Holds the reopened package so that one save can serve several part lookups.
struct Saved {
    std::shared_ptr<const Package> package;
    std::string part(const char* name) const { return package->read(name); }
};

// Saves and opens again in memory, so the checks look at the bytes a reader of the saved document
// would get and not at the model's own state.
Saved saved(const Document& doc) { return {Package::open_bytes(doc.save_to_bytes())}; }

// A field that takes no value from the record. Tests put it beside merge fields to see that the
// merge neither counts nor rewrites it.
const std::string kPage = simple_field(" PAGE ", "1");
// A VML text box holds paragraphs of its own inside a run of the outer paragraph, so its field is
// reached only if the merge goes down into the box.
const std::string kTextBox =
    R"(<w:r><w:pict><v:shape xmlns:v="urn:schemas-microsoft-com:vml"><v:textbox><w:txbxContent>)" +
    paragraph(simple_field(" MERGEFIELD City ", "«City»")) +
    "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>";

TEST(Merge, FieldsInEveryStoryTakeTheRecord) {
    // The first field mixes three things: a keyword cut across two runs, the name in lower case
    // where the record has "Name", and a switch that turns Ann into ANN. The later ones add a
    // number picture, a date picture and a text box.
    const std::string body =
        paragraph(
            complex_field(" MERGE", "FIELD  name \\* Upper ", "«Name»", "<w:rPr><w:i/></w:rPr>")) +
        paragraph("<w:r><w:t xml:space=\"preserve\">Amount: </w:t></w:r>" +
                  complex_field(" MERGEFIELD Amount \\# \"#,##0.00\"", " ", "«Amount»")) +
        paragraph(simple_field(" MERGEFIELD Since \\@ \"d MMMM yyyy\" ", "«Since»") + kPage) +
        paragraph(kTextBox);
    auto doc = document_of(letter(body, paragraph(simple_field(" MERGEFIELD Name ", "«Name»")),
                                  paragraph(complex_field(" MERGEFIELD ", "City", "«City»"))));
    const MergeOutcome outcome = doc->merge_fields(record());
    // Four fields in the body (name, amount, date and the city in the text box) plus one in the
    // header and one in the footer make 6. The page field is not counted.
    EXPECT_EQ(outcome.merged, 6);
    EXPECT_TRUE(outcome.unknown_names.empty());
    EXPECT_TRUE(outcome.problems.empty());

    const Saved out = saved(*doc);
    const std::string main = out.part("word/document.xml");
    EXPECT_THAT(
        main, HasSubstr("<w:r><w:rPr><w:i/></w:rPr><w:t>ANN</w:t></w:r>"));  // the result's format
    EXPECT_THAT(main, HasSubstr("<w:t>1,234.50</w:t>"));
    EXPECT_THAT(main, HasSubstr("<w:t>1 July 2019</w:t>"));
    // The field element is gone and its result run stands directly in the paragraph: a merged
    // field becomes plain text, with no wrapper left around it.
    EXPECT_THAT(main,
                HasSubstr("<w:txbxContent><w:p><w:r><w:t>Paris</w:t></w:r></w:p></w:txbxContent>"));
    EXPECT_THAT(main, HasSubstr(kPage));  // the field the merge does not change stays as it was
    EXPECT_THAT(main, Not(HasSubstr("MERGEFIELD")));
    // This can look for field characters anywhere in the part because the one field that stays,
    // the page number, is in the simple form and has none.
    EXPECT_THAT(main, Not(HasSubstr("fldChar")));
    EXPECT_THAT(out.part("word/header1.xml"), HasSubstr("<w:t>Ann</w:t>"));
    EXPECT_THAT(out.part("word/footer1.xml"), HasSubstr("<w:t>Paris</w:t>"));
}

// A header saved in UTF-16 is read, merged and written in UTF-8.
TEST(Merge, HeaderInUtf16) {
    // Serves as the source of the parts that stay in UTF-8. The body holds just a page field, so a
    // merged count of 1 can come from the header alone.
    const std::string bytes = letter(paragraph(kPage), "", "");
    const std::string header =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?><w:hdr") + kNs +
        ">" + paragraph(simple_field(" MERGEFIELD Name ", "n")) + "</w:hdr>";
    // The byte order mark FF FE announces little-endian UTF-16, so in the loop below the character
    // comes first and its zero byte second.
    std::string utf16 = "\xFF\xFE";
    // Widening with a zero byte is right only for ASCII, which this header is. The braces make a
    // two-character string from the list; with parentheses the arguments would mean a count and a
    // fill character.
    for (char c : header) utf16 += std::string{c, '\0'};
    using scribpak::testing::ZipEntry;
    // letter() writes its header in UTF-8, so the zip is put together again from its parts with
    // the header replaced.
    auto doc = document_of(scribpak::testing::build_zip(
        {ZipEntry::deflated("[Content_Types].xml",
                            Package::open_bytes(bytes)->read("[Content_Types].xml")),
         ZipEntry::deflated("_rels/.rels", Package::open_bytes(bytes)->read("_rels/.rels")),
         ZipEntry::deflated("word/_rels/document.xml.rels",
                            Package::open_bytes(bytes)->read("word/_rels/document.xml.rels")),
         ZipEntry::deflated("word/document.xml",
                            Package::open_bytes(bytes)->read("word/document.xml")),
         ZipEntry::deflated("word/header1.xml", utf16),
         ZipEntry::deflated("word/footer1.xml",
                            Package::open_bytes(bytes)->read("word/footer1.xml"))}));
    EXPECT_EQ(doc->merge_fields(record()).merged, 1);
    const std::string written = saved(*doc).part("word/header1.xml");
    // The declaration has to change along with the bytes: UTF-8 text that still claimed UTF-16
    // could not be parsed.
    EXPECT_TRUE(written.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\""));
    EXPECT_THAT(written, HasSubstr("<w:t>Ann</w:t>"));
}

TEST(Merge, NestedIfKeepsItsChosenBranchMerged) {
    // Builds an IF that compares the Amount field with right and shows "big, " plus the Name
    // field, or "small". The quoted first branch opens before the nested Name field and closes
    // after it, so the quotes have to be matched across runs and across a field. The operator is
    // escaped because "<" stands in element text; right is put in raw and brings its own quotes.
    auto nested_if = [](const std::string& op, const std::string& right) {
        return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText "
               "xml:space=\"preserve\"> IF "
               "</w:instrText></w:r>" +
               complex_field(" MERGEFIELD ", "Amount", "0") +
               "<w:r><w:instrText xml:space=\"preserve\"> " + escaped(op) + " " + right +
               " \"big, </w:instrText></w:r>" + complex_field(" MERGEFIELD Name", "", "x") +
               "<w:r><w:instrText xml:space=\"preserve\">\" \"small\" </w:instrText></w:r>"
               "<w:r><w:fldChar "
               "w:fldCharType=\"separate\"/></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>small</w:t></w:r>"
               "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    };
    struct Case {
        std::string op, right, shown;
    };
    // Amount is 1234.5. It equals 1234.50 as a number, though the two differ as text. "12*"
    // matches it, so "not equal" is false and gives small. In "1?34.5" the question mark stands
    // for the 2, so that gives big. The last row compares with a text that is no number.
    const Case cases[] = {{">", "1000", "big, Ann"},       {"<", "1000", "small"},
                          {"=", "1234.50", "big, Ann"},    {"<>", "\"12*\"", "small"},
                          {"=", "\"1?34.5\"", "big, Ann"}, {">=", "\"abc\"", "small"}};
    for (const Case& c : cases) {
        auto doc =
            document_of(scribpak::testing::docx_with_body(paragraph(nested_if(c.op, c.right))));
        // The whole construct counts as one merged field, although two merge fields are nested in
        // its code.
        EXPECT_EQ(doc->merge_fields(record()).merged, 1) << c.op << c.right;
        // The bold run properties come from the old result "small", so the format is kept even
        // when the other branch is chosen.
        EXPECT_THAT(saved(*doc).part("word/document.xml"),
                    HasSubstr("<w:r><w:rPr><w:b/></w:rPr><w:t>" + c.shown + "</w:t></w:r>"))
            << c.op << " " << c.right;
    }
}

TEST(Merge, FieldsNamingNoValueAreLeftAndNamedOnce) {
    // The spaces around the name belong to the field's code, yet the name is reported as plain
    // "Nope".
    const std::string unknown = complex_field(" MERGEFIELD", " Nope ", "«Nope»");
    auto doc = document_of(
        scribpak::testing::docx_with_body(paragraph(unknown + unknown) + paragraph(kPage)));
    const MergeOutcome outcome = doc->merge_fields(record());
    EXPECT_EQ(outcome.merged, 0);
    // Two fields ask for Nope and the list holds it once, so a caller can show the list without
    // removing repeats.
    EXPECT_EQ(outcome.unknown_names, std::vector<std::string>{"Nope"});
    // Both fields must come back character for character, split runs included, so that a later
    // merge could still fill them.
    EXPECT_THAT(saved(*doc).part("word/document.xml"), HasSubstr(unknown + unknown));
}

// IF fields nested in each other's code, levels deep.
std::string deeply_nested(int levels) {
    // The begins all come first and the ends after them. With two levels the order is begin,
    // begin, end, end, and the inner field sits in the outer one's code after the equals sign.
    // There is no separator, so the fields have no stored result.
    std::string xml;
    for (int i = 0; i < levels; ++i)
        xml +=
            "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> IF 1 = "
            "</w:instrText></w:r>";
    for (int i = 0; i < levels; ++i)
        xml +=
            "<w:r><w:instrText> 1 \"a\" </w:instrText></w:r><w:r><w:fldChar "
            "w:fldCharType=\"end\"/></w:r>";
    return xml;
}

TEST(Merge, MalformedFieldsAreLeftAndNamed) {
    struct Case {
        std::string body, problem;
    };
    // The body text is kept beside the expected message because it is searched for again after
    // saving. In the third case the single end closes the inner merge field, which leaves the
    // outer IF open. The 2000 levels are far beyond the limit of 32 named in the message, so the
    // reader has to give up early and not follow them all.
    const Case cases[] = {
        {paragraph(
             "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> MERGEFIELD Name "
             "</w:instrText></w:r>"),
         "never ends"},
        {paragraph(simple_field(" MERGEFIELD Since \\@ \"yyyy ", "x")),
         "a quoted text is not closed"},
        {paragraph("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> IF "
                   "</w:instrText></w:r>"
                   "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> MERGEFIELD "
                   "Name = \"A\" "
                   "\"y\" \"n\"</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"),
         "never ends"},
        {paragraph("<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"), "without its begin"},
        {paragraph(deeply_nested(2000)), "nested more than 32 deep"},
        {paragraph("<w:r><w:t>Dear </w:t><w:fldChar "
                   "w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> MERGEFIELD "
                   "Name </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"),
         "shares a run with other text"},
    };
    for (const Case& c : cases) {
        // The good City field stands in a paragraph after the malformed one. An unended field must
        // therefore not swallow what follows it.
        const std::string body = c.body + paragraph(simple_field(" MERGEFIELD City ", "c"));
        auto doc = document_of(scribpak::testing::docx_with_body(body));
        const MergeOutcome outcome = doc->merge_fields(record());
        // Stops the test here, since the next line indexes the first problem. Further problems are
        // allowed; just the first one's text is checked.
        ASSERT_FALSE(outcome.problems.empty()) << c.body;
        EXPECT_THAT(outcome.problems[0], HasSubstr(c.problem));
        const std::string main = saved(*doc).part("word/document.xml");
        EXPECT_THAT(main, HasSubstr("<w:t>Paris</w:t>")) << "the rest of the document is merged";
        EXPECT_THAT(main, HasSubstr(c.body)) << "the malformed field stays as it was";
    }
}

TEST(Merge, FormFieldsAndTablesStayUsable) {
    const std::string body = "<w:tbl><w:tr>" +
                             scribpak::testing::cell(simple_field(" MERGEFIELD Name ", "n")) +
                             scribpak::testing::text_cell("b") + "</w:tr></w:tbl>" +
                             paragraph(scribpak::testing::text_field("note", "old")) +
                             paragraph(complex_field(" MERGEFIELD City", "", "c"));
    auto doc = document_of(scribpak::testing::docx_with_body(body));
    // The form field is number 1 before and after the merge. Setting it on both sides shows that
    // fields can still be reached by number once the merge has replaced the ones around them.
    doc->set_field_result(1, std::string_view("before"));
    // The name in the table cell and the city below make 2; the form field is not a merge field
    // and keeps its text.
    EXPECT_EQ(doc->merge_fields(record()).merged, 2);
    doc->set_field_result(1, std::string_view("after"));
    doc->add_row(1);
    // Table, row and cell count from 1, so this writes into the row just added, while row 1 still
    // holds the merged Ann.
    doc->set_cell_text(1, 2, 1, std::string_view("row 2"));
    EXPECT_EQ(doc->cell_text(1, 1, 1), "Ann");
    const std::string main = saved(*doc).part("word/document.xml");
    EXPECT_THAT(main, HasSubstr("<w:t>after</w:t>"));
    EXPECT_THAT(main, HasSubstr("<w:t>Paris</w:t>"));
    EXPECT_THAT(main, HasSubstr("row 2"));
}

TEST(Merge, PartsWithoutChangedFieldsAreCopiedAsTheyAre) {
    const std::string header = paragraph(kPage);
    auto doc =
        document_of(letter(paragraph(simple_field(" MERGEFIELD Name ", "n")), header, header));
    doc->merge_fields(record());
    const Saved out = saved(*doc);
    // A second letter with an empty body serves as the reference: the header part does not depend
    // on the body, so its bytes are those the merged document started from.
    const auto template_package = Package::open_bytes(letter("", header, header));
    EXPECT_EQ(out.part("word/header1.xml"), template_package->read("word/header1.xml"));
}

// Word's merge makes plain documents: a merged letter names no data source, which Word would
// ask for when it opens the letter.
TEST(Merge, MergedLetterNamesNoDataSource) {
    // The zoom element stands next to the mail merge block to show that the block alone is cut
    // out.
    const std::string settings =
        "<w:zoom w:percent=\"100\"/><w:mailMerge><w:mainDocumentType w:val=\"formLetters\"/>"
        "<w:dataType w:val=\"textFile\"/><w:query w:val=\"SELECT * FROM "
        "people.csv\"/></w:mailMerge>";
    const std::string bytes =
        letter(paragraph(simple_field(" MERGEFIELD Name ", "n")), "", "", settings);
    auto unmerged = document_of(bytes);
    // Saving without a merge keeps the block, so its absence further down is the work of the merge
    // and not of saving.
    EXPECT_THAT(saved(*unmerged).part("word/settings.xml"), HasSubstr("w:mailMerge"));
    auto doc = document_of(bytes);
    doc->merge_fields(record());
    const std::string written = saved(*doc).part("word/settings.xml");
    EXPECT_THAT(written, Not(HasSubstr("mailMerge")));
    EXPECT_THAT(written, HasSubstr("<w:zoom w:percent=\"100\"/>"));
}

// Word's own merge fields as Word saved them: names in other cases, text formats, a date and an
// unquoted number picture.
TEST(Merge, WordMadeMergeFields) {
    SKIP_WITHOUT_CORPUS();
    Document doc(Template::open_file(word::testing::corpus_file("dx-MERGEFIELD.docx")));
    MergeValues values;
    // The record's names are matched without regard to case, so their spelling here need not be
    // the one in the document.
    values.add("KundenName", "hans Müller");
    values.add("Kundenstrasse", "Hauptstraße 1");
    values.add("yourdate", "2014-03-03");
    values.add("yournumber", "1234567");
    const MergeOutcome outcome = doc.merge_fields(values);
    EXPECT_TRUE(outcome.unknown_names.empty());
    // The message after the check is evaluated only when the check fails, and then the list has a
    // first element to show.
    EXPECT_TRUE(outcome.problems.empty()) << outcome.problems[0];
    const std::string main = saved(doc).part("word/document.xml");
    // The brackets around the texts pin a run's whole content. One name is shown as given, in
    // lower case, with capitals on its words and in upper case; the ü becomes Ü, which needs more
    // than ASCII case rules. The weekday is not in the record and has to be worked out from the
    // date.
    for (const char* shown : {">hans Müller<", ">hans müller<", ">Hans Müller<", ">HANS MÜLLER<",
                              ">Hauptstraße 1<", ">Monday, March 03, 2014<", ">$1,234,567<"})
        EXPECT_THAT(main, HasSubstr(shown));
    EXPECT_THAT(main, Not(HasSubstr("MERGEFIELD")));
}

TEST(Merge, FrozenCopyKeepsItsFields) {
    auto doc =
        document_of(letter(paragraph(simple_field(" MERGEFIELD Name ", "n")),
                           paragraph(simple_field(" MERGEFIELD City ", "c")), paragraph(kPage)));
    doc->merge_fields(record());
    // Taken after the merge, so the copy holds the merged header, and before the edit below, which
    // it must not see.
    std::shared_ptr<const Document> frozen = doc->frozen();
    DocumentFields& fields = doc->fields();
    // The name and city fields were merged away, so the page field in the footer is the one left.
    // The test stops here if that is not so, because the lines below index it.
    ASSERT_EQ(fields.collection().size(), 1u);
    EXPECT_EQ(fields.type(fields.collection()[0]), field_types::kPage);
    fields.set_result(fields.collection()[0], "9");
    // The copy still shows 1 while the live document shows 9: writing a field in the live document
    // must not reach a part the copy uses.
    EXPECT_THAT(saved(*frozen).part("word/footer1.xml"), HasSubstr("<w:t>1</w:t>"));
    EXPECT_THAT(saved(*doc).part("word/footer1.xml"), HasSubstr("<w:t>9</w:t>"));
    EXPECT_THAT(saved(*frozen).part("word/header1.xml"), HasSubstr("<w:t>Paris</w:t>"));
}

}  // namespace
}  // namespace scribpak::word
