#include "platform/word/model/detail/template.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/exceptions.h"
#include "platform/word/model/document.h"
#include "platform/word/package/package.h"
#include "tests/support/corpus_dir.h"
#include "tests/support/docx.h"
#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"
#include "tests/word/corpus.h"
#include "tests/word/fake_program.h"

namespace scribpak::word {
namespace {

using scribpak::testing::docx_parts;
using scribpak::testing::TempDir;
using scribpak::testing::zip_of;
using testing::corpus_file;

// The content types of a main document part: a document, a template, a macro-enabled template.
constexpr const char* kDocumentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr const char* kTemplateType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
constexpr const char* kMacroTemplateType =
    "application/vnd.ms-word.template.macroEnabledTemplate.main+xml";

// A minimal template with one more part, typed by the Default of its extension.
std::shared_ptr<const Template> open_with_part(const std::string& name, const std::string& bytes) {
    auto parts = docx_parts("<w:p/>");
    parts.emplace_back(name, bytes);
    return Template::open_package(Package::open_bytes(zip_of(parts), {}, "t.docx"), "t.docx");
}

TEST(Template, NotAWordDocument) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"plain.txt", "hello", "neither a Word document"},
        {"empty.docx", "", "neither a Word document"},
    };
    for (const auto& c : cases) {
        std::string path = dir.file(c.name);
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_ERROR(Template::open_file(path), EDocumentError, HasSubstr(c.message));
    }
    EXPECT_THROW(Template::open_file(dir.file("missing.docx")), EDocumentError);
}

// Every XML part is checked when the template is opened, so that a broken one is refused, naming
// it, instead of being copied into every document; parts that are not XML are not read.
TEST(Template, BrokenXmlPartsAreRefusedNamingThePart) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"invalid UTF-8", "<w:styles>ok \xe4\xb8</w:styles>", "is not valid UTF-8 (byte 13)"},
        {"forbidden reference", "<w:styles>&#1;</w:styles>",
         "holds the reference &#1; to a character XML does not allow, at byte 10"},
        {"forbidden hexadecimal reference", "<a b=\"&#xFFFE;\"/>",
         "holds the reference &#xFFFE; to a character XML does not allow, at byte 6"},
        {"forbidden character", "<a>\x01</a>",
         "holds the control character 1, which XML does not allow, at byte 3"},
        {"non-character", "<a>x\xEF\xBF\xBF</a>",
         "holds the non-character U+FFFF, which XML does not allow, at byte 4"},
        {"undefined entity", "<a>&nbsp;</a>", "holds the undefined reference &nbsp; at byte 3"},
        {"bare ampersand", "<a>R&D</a>", "holds a bare '&' at byte 4"},
        {"tags do not match", "<a><b></a>", "is malformed XML at byte 8: Start-end tags mismatch"},
        {"two roots", "<a/><b/>", "is malformed XML: it has 2 root elements"},
        {"attribute twice", "<a><w:b w:val=\"1\" w:val=\"2\"/></a>",
         "is malformed XML: <w:b> has the attribute w:val twice"},
        {"'<' in a value", "<a b=\"x>y<z\"/>", "holds a '<' in an attribute value at byte 9"},
        {"empty", "", "is malformed XML at byte 0: No document element found"},
        {"odd UTF-16", std::string("\xFF\xFE<\0a\0/\0>", 7), "is not valid UTF-16 (byte 6)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_ERROR(open_with_part("word/styles.xml", c.bytes), EDocumentError,
                     "t.docx: word/styles.xml " + c.message);
    }
    EXPECT_ERROR(open_with_part("word/_rels/document.xml.rels", "<Relationships>"), EDocumentError,
                 HasSubstr("t.docx: word/_rels/document.xml.rels is malformed XML"));

    const std::string fine[] = {
        "<a>&lt;&amp;&#x10000;&#9;<![CDATA[&#1; & &nbsp;]]><!-- &x; --><?pi &y;?></a>",
        "<a b='\"&lt;' c=\"'>\">></a>",
        "\xEF\xBB\xBF<?xml version=\"1.0\"?><a>\xe5\x86\x99</a>",
    };
    for (const auto& bytes : fine)
        EXPECT_NO_THROW(open_with_part("word/styles.xml", bytes)) << bytes;
    EXPECT_NO_THROW(open_with_part("word/media/image1.png", "\x89PNG\x01&#1;<"));
}

// The main part may be typed by the Default of its extension instead of an Override; a template
// typed so becomes a document whose main part has an Override of the document type.
TEST(Template, MainPartTypedByTheDefaultOfItsExtension) {
    TempDir dir;
    const std::string prefix = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    for (const char* kind : {"document", "template"}) {
        SCOPED_TRACE(kind);
        auto parts =
            docx_parts("<w:tbl><w:tr>" + scribpak::testing::text_cell("a") + "</w:tr></w:tbl>");
        parts[0].second =
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
            "relationships+xml\"/><Default Extension=\"XML\" ContentType=\"" +
            prefix + kind + ".main+xml\"/></Types>";
        auto tpl =
            Template::open_package(Package::open_bytes(zip_of(parts), {}, "t.docx"), "t.docx");
        EXPECT_EQ(tpl->was_template(), std::string_view(kind) == "template");
        Document doc(tpl);
        doc.set_cell_text(1, 1, 1, "b");
        doc.save(dir.file("out.docx"));
        auto saved = Template::open_file(dir.file("out.docx"));
        EXPECT_FALSE(saved->was_template());
        EXPECT_EQ(saved->content_types().type_of("/word/document.xml"),
                  prefix + "document.main+xml");
        EXPECT_EQ(Document(saved).cell_text(1, 1, 1), "b");
    }
}

// A template (.dotx, .dotm) becomes a document (.docx) that links back to it.
TEST(Template, TemplatesBecomeDocuments) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    for (const char* type : {kTemplateType, kMacroTemplateType}) {
        std::string path = testing::edited_copy(dir, "tbl-2x2-table.docx", "[Content_Types].xml",
                                                kDocumentType, type);
        auto tpl = Template::open_file(path);
        EXPECT_TRUE(tpl->was_template());
        Document(tpl).save(dir.file("made.docx"));
        auto made = Package::open_file(dir.file("made.docx"));
        EXPECT_NE(made->read("[Content_Types].xml").find(kDocumentType), std::string::npos);
        EXPECT_NE(made->read("word/settings.xml")
                      .find("<w:attachedTemplate r:id=\"rIdAttachedTemplate\"/>"),
                  std::string::npos);
        std::string rels = made->read("word/_rels/settings.xml.rels");
        EXPECT_NE(rels.find("Target=\"file://" + path + "\" TargetMode=\"External\""),
                  std::string::npos)
            << rels;
        EXPECT_EQ(Document(Template::open_file(dir.file("made.docx"))).table_count(), 1);
    }
    EXPECT_FALSE(Template::open_file(corpus_file("tbl-2x2-table.docx"))->was_template());
}

// A document made from a .dotm or a .docm is a .docx as Word saves one: the plain document type,
// no VBA project, no VBA data, and no relationship or content type left naming them.
TEST(Template, MacroEnabledTemplatesGiveDocumentsWithoutMacros) {
    TempDir dir;
    for (const char* type :
         {kMacroTemplateType, "application/vnd.ms-word.document.macroEnabled.main+xml"}) {
        SCOPED_TRACE(type);
        const std::string path = dir.file("macros.dotm");
        scribpak::testing::write_file(
            path,
            zip_of(scribpak::testing::macro_enabled_parts(
                type, "<w:tbl><w:tr>" + scribpak::testing::text_cell("a") + "</w:tr></w:tbl>")));
        auto tpl = Template::open_file(path);
        EXPECT_EQ(tpl->was_template(),
                  std::string_view(type).find("Template") != std::string_view::npos);
        Document doc(tpl);
        doc.set_cell_text(1, 1, 1, "b");
        doc.save(dir.file("made.docx"));

        auto made = Package::open_file(dir.file("made.docx"));
        EXPECT_EQ(made->part_names(),
                  (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels",
                                            "word/document.xml", "word/_rels/document.xml.rels",
                                            "word/styles.xml", "docProps/core.xml"}));
        for (const auto& name : made->part_names())
            EXPECT_EQ(made->read(name).find("vba"), std::string::npos)
                << name << ": " << made->read(name);
        EXPECT_NE(made->read("word/_rels/document.xml.rels").find("Target=\"styles.xml\""),
                  std::string::npos);
        auto again = Template::open_file(dir.file("made.docx"));
        EXPECT_EQ(again->content_types().type_of("word/document.xml"), kDocumentType);
        EXPECT_EQ(again->content_types().type_of("word/styles.xml"),
                  "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
        EXPECT_EQ(Document(again).cell_text(1, 1, 1), "b");
    }
}

// A relationship of settings type may name a part that is no settings part, even the main
// document: nothing but a settings part takes the link, and the document's edits are saved.
TEST(Template, SettingsRelationshipToAnotherPart) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    for (const char* target : {"document.xml", "_rels/document.xml.rels"}) {
        auto source = Package::open_file(corpus_file("tbl-2x2-table.docx"));
        std::string path = dir.file("settings-elsewhere.dotx");
        {
            PackageWriter writer(path);
            for (const auto& name : source->part_names()) {
                std::string bytes = source->read(name);
                if (name == "[Content_Types].xml") {
                    auto at = bytes.find("document.main+xml");
                    bytes.replace(at, std::string_view("document").size(), "template");
                } else if (name == "word/_rels/document.xml.rels") {
                    auto at = bytes.find("Target=\"settings.xml\"");
                    bytes.replace(at, std::string_view("Target=\"settings.xml\"").size(),
                                  "Target=\"" + std::string(target) + "\"");
                }
                writer.add_part(name, bytes);
            }
            writer.commit();
        }
        Document doc(Template::open_file(path));
        const int rows = doc.row_count(1);
        doc.add_row(1);
        doc.save(dir.file("made.docx"));

        auto made = Package::open_file(dir.file("made.docx"));
        EXPECT_NE(made->read("[Content_Types].xml").find("document.main+xml"), std::string::npos);
        for (const auto& name : made->part_names())
            EXPECT_EQ(made->read(name).find("attachedTemplate"), std::string::npos)
                << target << ": " << name;
        EXPECT_EQ(Document(Template::open_file(dir.file("made.docx"))).row_count(1), rows + 1)
            << target;
    }
}

TEST(Template, WordBinaryNeedsLibreOffice) {
    TempDir dir;
    std::ofstream(dir.file("old.doc"), std::ios::binary)
        << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << "rest";
    testing::WithoutLibreOffice no_soffice;
    EXPECT_ERROR(Template::open_file(dir.file("old.doc")), EDocumentError,
                 HasSubstr("LibreOffice is needed for .doc templates"));
}

TEST(Template, CacheFollowsTheFile) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    const std::string path = dir.file("t.docx");
    std::filesystem::copy_file(corpus_file("tbl-2x2-table.docx"), path);
    auto first = Template::open_cached(path);
    EXPECT_EQ(Template::open_cached(path), first);
    std::filesystem::copy_file(corpus_file("tbl-cell-access.docx"), path,
                               std::filesystem::copy_options::overwrite_existing);
    auto second = Template::open_cached(path);
    EXPECT_NE(second, first);
    EXPECT_EQ(Document(second).row_count(1), Document(Template::open_file(path)).row_count(1));
}

}  // namespace
}  // namespace scribpak::word
