#include "platform/word/model/detail/document_parts.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/word/model/detail/template.h"
#include "platform/word/model/document.h"
#include "platform/word/package/package.h"
#include "tests/support/temp_dir.h"
#include "tests/word/corpus.h"

namespace scribpak::word {
namespace {

using scribpak::testing::TempDir;
using testing::corpus_file;

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

TEST(CoreProperties, TimesRevisionAndPrintDateOfANewDocument) {
    const std::string from_word =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>Sales</dc:title>"
        "<dc:creator>Li</dc:creator><cp:lastPrinted>2020-01-02T03:04:05Z</cp:lastPrinted>"
        "<cp:revision>17</cp:revision><dcterms:created xsi:type=\"dcterms:W3CDTF\">2019-05-06T07:08:00Z</dcterms:created>"
        "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2020-01-02T03:00:00Z</dcterms:modified></cp:coreProperties>";
    EXPECT_EQ(core_properties(from_word, "2026-12-24T01:02:03Z"),
              kDeclaration +
                  "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                  "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>Sales</dc:title>"
                  "<dc:creator>Li</dc:creator><cp:revision>1</cp:revision>"
                  "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2026-12-24T01:02:03Z</dcterms:created>"
                  "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2026-12-24T01:02:03Z</dcterms:modified>"
                  "</cp:coreProperties>");
}

// Only the save's properties change, whatever prefixes the part uses: a default namespace for the
// core properties or for a time, other prefixes for Dublin Core terms and the schema instance.
TEST(CoreProperties, AnyNamespaceForm) {
    const std::string core =
        "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
    const std::string kept =
        "<dc:creator>Li</dc:creator><dc:title>Sales</dc:title><dc:description>D</dc:description>"
        "<dc:language>zh-CN</dc:language>";
    EXPECT_EQ(
        core_properties(
            "<coreProperties xmlns=\"" + core +
                "\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                "xmlns:t=\"http://purl.org/dc/terms/\" "
                "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">" +
                kept +
                "<revision>5</revision><lastPrinted>2020-01-02T03:04:05Z</lastPrinted>"
                "<t:created i:type=\"t:W3CDTF\">2019-05-06T07:08:00Z</t:created></coreProperties>",
            "2026-12-24T01:02:03Z"),
        kDeclaration + "<coreProperties xmlns=\"" + core +
            "\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
            "xmlns:t=\"http://purl.org/dc/terms/\" "
            "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">" +
            kept +
            "<revision>1</revision><t:created i:type=\"t:W3CDTF\">2026-12-24T01:02:03Z</t:created>"
            "<t:modified i:type=\"t:W3CDTF\">2026-12-24T01:02:03Z</t:modified></coreProperties>");
    // A time in the default namespace of its own element; a cp: prefix bound to another namespace.
    EXPECT_EQ(
        core_properties(
            "<p:coreProperties xmlns:p=\"" + core +
                "\" xmlns:cp=\"urn:other\"><cp:revision>other</cp:revision>"
                "<modified xmlns=\"http://purl.org/dc/terms/\" "
                "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"W3CDTF\">"
                "2020-01-01T00:00:00Z</modified></p:coreProperties>",
            "2026-12-24T01:02:03Z"),
        kDeclaration + "<p:coreProperties xmlns:p=\"" + core +
            "\" xmlns:cp=\"urn:other\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><cp:revision>other</"
            "cp:revision>"
            "<modified xmlns=\"http://purl.org/dc/terms/\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xsi:type=\"W3CDTF\">2026-12-24T01:02:03Z</modified>"
            "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2026-12-24T01:02:03Z</dcterms:created>"
            "<p:revision>1</p:revision></p:coreProperties>");
}

// A template without core properties, or with a part that is not one, gives them whole.
TEST(CoreProperties, MadeWhenTheTemplateHasNone) {
    const std::string made =
        kDeclaration +
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dcterms=\"http://purl.org/dc/terms/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2026-12-24T01:02:03Z</dcterms:created>"
        "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2026-12-24T01:02:03Z</dcterms:modified>"
        "<cp:revision>1</cp:revision></cp:coreProperties>";
    EXPECT_EQ(core_properties("", "2026-12-24T01:02:03Z"), made);
    EXPECT_EQ(core_properties("<not closed", "2026-12-24T01:02:03Z"), made);
    EXPECT_EQ(core_properties("<other/>", "2026-12-24T01:02:03Z"), made);
    EXPECT_EQ(w3cdtf(0), "1970-01-01T00:00:00Z");
}

// Saved documents carry the time of their save; one made from a template without the part
// gets it, related from the package and typed.
TEST(CoreProperties, SavedDocuments) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    for (const char* name : {"doc-coreprops.docx", "doc-no-coreprops.docx"}) {
        SCOPED_TRACE(name);
        auto tpl = Template::open_file(corpus_file(name));
        const std::string before = w3cdtf(std::time(nullptr));
        Document(tpl).save(dir.file("out.docx"));
        const std::string after = w3cdtf(std::time(nullptr));
        auto saved = Package::open_file(dir.file("out.docx"));
        const std::string core = saved->read("docProps/core.xml");
        auto at = core.find("<dcterms:created xsi:type=\"dcterms:W3CDTF\">");
        ASSERT_NE(at, std::string::npos) << core;
        std::string created = core.substr(at + 43, 20);
        EXPECT_TRUE(created >= before && created <= after) << created;
        EXPECT_NE(core.find("<cp:revision>1</cp:revision>"), std::string::npos) << core;
        EXPECT_NE(saved->read("_rels/.rels").find("metadata/core-properties\" Target=\"docProps/core.xml\""),
                  std::string::npos);
        EXPECT_NE(saved->read("[Content_Types].xml")
                      .find("PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\""),
                  std::string::npos);
        EXPECT_EQ(Document(Template::open_file(dir.file("out.docx"))).table_count(), Document(tpl).table_count());
    }
}

}  // namespace
}  // namespace scribpak::word
