// Content controls bound to custom XML: the written text reaches the bound node, or the binding
// goes so that the text shows.
#include "platform/word/model/detail/data_binding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "platform/word/model/detail/template.h"
#include "platform/word/model/document.h"
#include "platform/word/package/package.h"
#include "platform/word/programs/detail/process.h"
#include "platform/word/programs/libreoffice.h"
#include "tests/support/docx.h"
#include "tests/support/temp_dir.h"
#include "tests/word/corpus.h"

namespace scribpak::word {
namespace {

using scribpak::testing::TempDir;

// The text of what an XPath names in store, "attribute=" before an attribute's; "(none)" when
// it names nothing that can be followed.
std::string resolved(const pugi::xml_document& store, const char* xpath,
                     const char* mappings = "xmlns:ns0='urn:d' xmlns:ns1=\"urn:o\"") {
    BoundNode node = resolve_binding(store, xpath, mappings);
    if (!node) return "(none)";
    if (node.attribute) return std::string("attribute=") + node.attribute.value();
    return node.element.text().get();
}

TEST(DataBinding, ResolvesTheXPathFormsWordWrites) {
    pugi::xml_document store;
    ASSERT_TRUE(store.load_string(
        "<r xmlns=\"urn:d\" xmlns:o=\"urn:o\"><a id=\"1\" o:id=\"2\"><b>x</b><b>y</b></a>"
        "<o:c o:k=\"v\">z</o:c><plain xmlns=\"\">p</plain><a/></r>"));
    struct Case {
        const char* xpath;
        std::string expected;
    } cases[] = {
        {"/ns0:r[1]/ns0:a[1]/ns0:b[2]", "y"},
        {"/ns0:r/ns0:a[1]/ns0:b[1]", "x"},
        {"/ns0:r[1]/ns1:c[1]", "z"},
        {"/ns0:r[1]/ns1:c[1]/@ns1:k", "attribute=v"},
        {"/ns0:r[1]/ns0:a[1]/@id", "attribute=1"},
        {"/ns0:r[1]/ns0:a[1]/@ns1:id", "attribute=2"},
        {"/ns0:r[1]/plain[1]", "p"},
        {"/ns0:r[1]/ns0:a/ns0:b", "(none)"},  // several nodes
        {"/ns0:r[1]/ns0:a", "(none)"},
        {"/ns0:r[1]/ns0:a[1]", "(none)"},  // not a leaf
        {"/r[1]", "(none)"},               // an unprefixed name is in no namespace
        {"/ns0:r[1]/ns0:a[3]", "(none)"},
        {"/ns0:r[1]/ns0:a[1]/@missing", "(none)"},
        {"/ns9:r[1]", "(none)"},  // a prefix without a mapping
        {"//ns0:b", "(none)"},
        {"/ns0:r[1]/ns0:a[@id='1']", "(none)"},
        {"/ns0:r[1]/ns0:a[0]", "(none)"},
        {"/ns0:r[1]/text()", "(none)"},
        {"ns0:r[1]", "(none)"},
        {"", "(none)"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolved(store, c.xpath), c.expected) << c.xpath;
    EXPECT_EQ(resolved(store, "/ns0:r[1]/ns1:c[1]", "xmlns:ns0='urn:d' junk"), "(none)");
    EXPECT_EQ(resolved(store, "/plain[1]", ""), "(none)");
}

TEST(DataBinding, BoundTextOfCellsAndControls) {
    EXPECT_EQ(bound_text("a\r\nb\rc\nd\ve\ff\tg"), "a\nb\nc\nd\ne\nf\tg");
    pugi::xml_document xml;
    ASSERT_TRUE(
        xml.load_string("<w:sdt><w:sdtPr/><w:sdtContent><w:p><w:pPr><w:tabs><w:tab/></w:tabs></"
                        "w:pPr><w:r><w:t>a</w:t>"
                        "<w:tab/><w:t>b</w:t><w:br/></w:r><w:r><w:instrText>FORMTEXT</"
                        "w:instrText><w:delText>gone</w:delText>"
                        "</w:r></w:p><w:p><w:hyperlink><w:r><w:t>c</w:t></w:r></w:hyperlink></"
                        "w:p></w:sdtContent></w:sdt>"));
    EXPECT_EQ(control_text(xml.first_child()), "a\tb\n\nc");
}

const char* const kStoreId = "{AAAA0000-1111-2222-3333-444455556666}";

// A cell-level content control bound to xpath in the store (the store item ID in lower case, as
// Word may write it), holding text.
std::string bound_cell(const std::string& xpath, const std::string& text,
                       const std::string& id = kStoreId, const std::string& more_properties = "") {
    std::string lower_id = id;
    std::transform(lower_id.begin(), lower_id.end(), lower_id.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return "<w:sdt><w:sdtPr>" + more_properties +
           "<w:dataBinding w:prefixMappings=\"xmlns:ns0='urn:order'\" w:xpath=\"" + xpath +
           "\" w:storeItemID=\"" + lower_id + "\"/><w:text/></w:sdtPr><w:sdtContent>" +
           scribpak::testing::text_cell(text) + "</w:sdtContent></w:sdt>";
}

// A paragraph with a run-level control bound to xpath around a label and a text field.
std::string bound_field(const std::string& xpath, const std::string& field) {
    return "<w:p><w:sdt><w:sdtPr><w:dataBinding w:prefixMappings=\"xmlns:ns0='urn:order'\" "
           "w:xpath=\"" +
           xpath + "\" w:storeItemID=\"" + std::string(kStoreId) +
           "\"/><w:showingPlcHdr/></w:sdtPr><w:sdtContent><w:r><w:t xml:space=\"preserve\">Note: "
           "</w:t></w:r>" +
           scribpak::testing::text_field(field, "old") + "</w:sdtContent></w:sdt></w:p>";
}

// A template whose controls are bound to one custom XML part: three cells (the customer, an
// attribute, and a store that does not exist) and two fields (a note, and an XPath of a form
// not resolved).
std::string bound_template() {
    auto parts = scribpak::testing::docx_parts(
        "<w:tbl><w:tr>" +
        bound_cell("/ns0:order[1]/ns0:customer[1]", "Old name", kStoreId, "<w:showingPlcHdr/>") +
        bound_cell("/ns0:order[1]/ns0:total[1]/@currency", "CNY") +
        bound_cell("/ns0:order[1]/ns0:customer[1]", "elsewhere",
                   "{00000000-0000-0000-0000-000000000000}") +
        "</w:tr></w:tbl>" + bound_field("/ns0:order[1]/ns0:note[1]", "F1") +
        bound_field("//ns0:note", "F2"));
    parts[0].second.insert(
        parts[0].second.find("</Types>"),
        "<Override PartName=\"/customXml/itemProps1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.customXmlProperties+xml\"/>");
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    const std::string officedocument =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    parts.emplace_back("word/_rels/document.xml.rels",
                       rels + "<Relationship Id=\"rId1\" Type=\"" + officedocument +
                           "customXml\" Target=\"../customXml/item1.xml\"/></Relationships>");
    parts.emplace_back("customXml/item1.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<ns:order "
                       "xmlns:ns=\"urn:order\">"
                       "<ns:customer>Old name</ns:customer><ns:total "
                       "currency=\"CNY\">0</ns:total><ns:note/></ns:order>");
    parts.emplace_back("customXml/_rels/item1.xml.rels",
                       rels + "<Relationship Id=\"rId1\" Type=\"" + officedocument +
                           "customXmlProps\" Target=\"itemProps1.xml\"/></Relationships>");
    parts.emplace_back(
        "customXml/itemProps1.xml",
        "<ds:datastoreItem ds:itemID=\"" + std::string(kStoreId) +
            "\" xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\">"
            "<ds:schemaRefs/></ds:datastoreItem>");
    return scribpak::testing::zip_of(parts);
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(DataBinding, WrittenTextReachesTheBoundNodeOrTheBindingGoes) {
    TempDir dir;
    auto tpl = Template::open_package(Package::open_bytes(bound_template(), {}, "bound.docx"),
                                      "bound.docx");
    EXPECT_EQ(tpl->custom_xml_parts(),
              (std::map<std::string, std::string>{{kStoreId, "customXml/item1.xml"}}));
    Document doc(tpl);
    doc.set_cell_text(1, 1, 1, "Li Lei\r\xe7\xac\xac\xe4\xba\x8c & <co>");
    doc.set_cell_text(1, 1, 2, "USD");
    doc.set_cell_text(1, 1, 3, "written");
    doc.set_field_result(doc.find_field("F1"), "hello");
    doc.set_field_result(doc.find_field("F2"), "there");
    EXPECT_EQ(doc.diagnostics().unbound_controls, 2u);
    auto frozen = doc.frozen();
    doc.set_cell_text(1, 1, 2, "EUR");
    frozen->save(dir.file("frozen.docx"));
    doc.save(dir.file("saved.docx"));

    auto saved = Package::open_file(dir.file("saved.docx"));
    EXPECT_EQ(saved->read("customXml/item1.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<ns:order "
              "xmlns:ns=\"urn:order\">"
              "<ns:customer>Li Lei\n\xe7\xac\xac\xe4\xba\x8c &amp; "
              "&lt;co&gt;</ns:customer><ns:total currency=\"EUR\">0"
              "</ns:total><ns:note>Note: hello</ns:note></ns:order>");
    EXPECT_NE(Package::open_file(dir.file("frozen.docx"))
                  ->read("customXml/item1.xml")
                  .find("currency=\"USD\""),
              std::string::npos);
    const std::string main = saved->read("word/document.xml");
    EXPECT_EQ(count(main, "<w:dataBinding "), 3u) << main;
    EXPECT_EQ(main.find("{00000000-"), std::string::npos);
    EXPECT_EQ(main.find("//ns0:note"), std::string::npos);
    EXPECT_EQ(main.find("showingPlcHdr"), std::string::npos);
    Document again(Template::open_file(dir.file("saved.docx")));
    EXPECT_EQ(again.cell_text(1, 1, 3), "written");
    EXPECT_EQ(again.field_result(again.find_field("F2")), "there");

    // A document that writes nothing bound leaves the custom XML as it is.
    Document(tpl).save(dir.file("unchanged.docx"));
    EXPECT_EQ(Package::open_file(dir.file("unchanged.docx"))->read("customXml/item1.xml"),
              tpl->package().read("customXml/item1.xml"));
}

// The corpus invoice binds its item row to custom XML: LibreOffice, as Word, shows the bound
// values, which are now the written ones.
TEST(DataBinding, CorpusInvoiceShowsTheWrittenRow) {
    SKIP_WITHOUT_CORPUS();
    if (!libreoffice::available()) GTEST_SKIP() << "LibreOffice is not installed";
    TempDir dir;
    Document doc(Template::open_file(testing::corpus_file("dx-databinding_invoice.docx")));
    doc.set_cell_text(1, 2, 1, "pears");
    doc.set_cell_text(1, 2, 2, "$99");
    EXPECT_EQ(doc.diagnostics().unbound_controls, 0u);
    doc.save(dir.file("invoice.docx"));
    const std::string item =
        Package::open_file(dir.file("invoice.docx"))->read("customXml/item3.xml");
    EXPECT_NE(item.find("<name>pears</name>"), std::string::npos) << item;
    EXPECT_NE(item.find("<price>$99</price>"), std::string::npos) << item;
    auto pdf = libreoffice::convert({dir.file("invoice.docx")}, "pdf", dir.path()).front();
    auto text = run_process("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.ok()) << text.err;
    EXPECT_NE(text.out.find("pears"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("$99"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("apples"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace scribpak::word
