// A mail-merge letter made with LibreOffice (its database fields saved as .docx MERGEFIELDs in
// the body, the header and the footer) merged per record, then read back by python-docx and
// shown by LibreOffice.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/word/model/detail/merge.h"
#include "platform/word/model/detail/template.h"
#include "platform/word/model/document.h"
#include "platform/word/model/new_template.h"
#include "platform/word/programs/detail/process.h"
#include "platform/word/programs/libreoffice.h"
#include "tests/support/temp_dir.h"

namespace scribpak::word {
namespace {

using scribpak::testing::TempDir;

// The field's visible text is the column name in angle brackets, escaped because it stands inside
// XML. The name itself is inserted as it is, so it must not contain characters that XML reserves.
std::string database_field(const char* column) {
    return std::string(
               "<text:database-display text:table-name=\"people\" text:table-type=\"table\" "
               "text:column-name=\"") +
           column + "\" text:database-name=\"letters\">&lt;" + column +
           "&gt;</text:database-display>";
}

// Holds four fields: Name in the header and again in the body, Amount in the body, City in the
// footer. The merge test counts on that number. The raw string starts directly with the XML
// declaration, as nothing may come before it.
std::string letter_fodt() {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles><style:page-layout style:name="pm1"/></office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1">
<style:header><text:p>For )" +
           database_field("Name") + R"(</text:p></style:header>
<style:footer><text:p>From )" +
           database_field("City") + R"(</text:p></style:footer>
</style:master-page></office:master-styles>
<office:body><office:text><text:p>Dear )" +
           database_field("Name") + R"(, you owe )" + database_field("Amount") +
           R"(.</text:p></office:text></office:body></office:document>)";
}

struct Person {
    const char* name;
    const char* amount;
    const char* city;
};
// No value occurs twice, so text merged from the wrong record would show. The order matters as
// well: the PDFs are matched to these records by index.
constexpr Person kPeople[] = {
    {"Ann", "12.50", "Paris"}, {"Bob", "7", "Lyon"}, {"Chen", "1000", "Wuhan"}};

// The letter takes the whole route: flat ODF to .docx by LibreOffice, one merged document per
// person by the engine, then back through two independent readers.
TEST(MergeLibreOffice, LetterMergesPerRecordAndReadsBack) {
    if (!libreoffice::available()) GTEST_SKIP() << "LibreOffice is not installed";
    TempDir dir;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LibreOffice reads the file.
    std::ofstream(dir.file("letter.fodt")) << letter_fodt();
    const auto made = libreoffice::convert({dir.file("letter.fodt")}, "docx", dir.file("made"));
    ASSERT_EQ(made.size(), 1u);
    // Opened once and shared by the documents of all three people. Each starts from the unmerged
    // letter, otherwise the second would find no fields left to merge.
    const auto letter = Template::open_file(made[0]);
    std::vector<std::string> merged;
    for (const Person& p : kPeople) {
        Document doc(letter);
        MergeValues values;
        values.add("name", p.name);  // LibreOffice spells it Name: the case is ignored
        values.add("Amount", p.amount);
        values.add("City", p.city);
        const MergeOutcome outcome = doc.merge_fields(values);
        // Name counts twice, once in the body and once in the header, beside Amount and City.
        EXPECT_EQ(outcome.merged, 4);
        EXPECT_TRUE(outcome.problems.empty());
        merged.push_back(dir.file(std::string(p.name) + ".docx"));
        doc.save(merged.back());
    }
    // Importing docx serves as a probe: without python-docx this block is passed over and the PDF
    // check below still runs.
    if (run_process("/usr/bin/python3", {"-c", "import docx"}).ok()) {
        // Prints the paragraphs of body, header and footer in that order, joined by "|", so a
        // single comparison covers all three places.
        const char* script =
            "import docx,sys\n"
            "d=docx.Document(sys.argv[1]); s=d.sections[0]\n"
            "print('|'.join([p.text for p in d.paragraphs]+[p.text for p in s.header.paragraphs]+"
            "[p.text for p in s.footer.paragraphs]))\n";
        auto read = run_process("/usr/bin/python3", {"-c", script, merged[0]});
        ASSERT_TRUE(read.ok()) << read.err;
        EXPECT_EQ(read.out, "Dear Ann, you owe 12.50.|For Ann|From Paris\n");
    }
    const auto pdfs = libreoffice::convert(merged, "pdf", dir.file("pdf"));  // one LibreOffice run
    // The loop reads kPeople with the same index, so the sizes must agree before it starts.
    ASSERT_EQ(pdfs.size(), merged.size());
    for (std::size_t i = 0; i < pdfs.size(); ++i) {
        auto text = run_process("pdftotext", {pdfs[i], "-"});
        ASSERT_TRUE(text.ok()) << text.err;
        const Person& p = kPeople[i];
        // These texts are searched with their spaces, so each must come out of pdftotext on a
        // single line.
        for (const std::string& shown :
             {"Dear " + std::string(p.name) + ", you owe " + p.amount, "For " + std::string(p.name),
              "From " + std::string(p.city)})
            EXPECT_NE(text.out.find(shown), std::string::npos) << shown << " in " << text.out;
    }
}

// The merge fields of a new template are LibreOffice's own mail-merge fields once it opens it, in
// the body, the header and the footer.
TEST(MergeLibreOffice, NewTemplatesFieldsAreLibreOfficesMergeFields) {
    if (!libreoffice::available()) GTEST_SKIP() << "LibreOffice is not installed";
    TempDir dir;
    TemplateLayout layout;
    layout.heading = "letter";
    layout.merge_fields = {"Name", "City"};
    write_new_template(dir.file("new.docx"), layout);
    // Flat ODF is one plain XML file, so the fields can be searched as text without unpacking
    // anything.
    const auto opened = libreoffice::convert({dir.file("new.docx")}, "fodt", dir.file("odf"));
    ASSERT_EQ(opened.size(), 1u);
    std::ifstream in(opened[0]);
    // The extra parentheses around the first argument keep this from being read as the declaration
    // of a function.
    const std::string odf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t fields = 0;
    // Counts opening tags only: a closing tag has a slash after the bracket and does not match.
    // Going on from at + 1 keeps the search from finding the same tag again.
    for (std::size_t at = odf.find("<text:database-display"); at != std::string::npos;
         at = odf.find("<text:database-display", at + 1))
        ++fields;
    EXPECT_EQ(fields, 4u)
        << odf;  // Name and City in the body, Name in the header, City in the footer
    // Matches the column and the placeholder shown for it in one piece, which also requires
    // column-name to be the last attribute of the tag.
    EXPECT_NE(odf.find("text:column-name=\"City\">«City»"), std::string::npos);
}

}  // namespace
}  // namespace scribpak::word
