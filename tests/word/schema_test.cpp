// Written documents against the WordprocessingML schemas: no corpus document gains a schema error
// that its template did not have. Parts are read as a reader of the standard namespaces reads
// them (markup compatibility: ignorable namespaces dropped, AlternateContent resolved), then all
// are checked by one xmllint run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "platform/rtl/exceptions.h"
#include "platform/word/model/detail/merge.h"
#include "platform/word/model/detail/stories.h"
#include "platform/word/model/detail/template.h"
#include "platform/word/model/document.h"
#include "platform/word/model/new_template.h"
#include "platform/word/package/detail/content_types.h"
#include "platform/word/package/package.h"
#include "platform/word/programs/detail/process.h"
#include "tests/support/docx.h"
#include "tests/support/temp_dir.h"
#include "tests/word/corpus.h"
#include "tests/word/picture_fixtures.h"

namespace scribpak::word {
namespace {

using scribpak::testing::TempDir;

const std::string kSchemas = scribpak::testing::corpus_dir() + "/../../ooxml-schemas";
const std::string kIsoSchemas = kSchemas + "/ISO-IEC29500-4_2016";
const std::string kOpcSchemas = kSchemas + "/ecma/fouth-edition";
constexpr const char* kMcNs = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// The namespaces the schemas describe: what a reader of the standard understands.
std::set<std::string> understood_namespaces() {
    std::set<std::string> out{"http://www.w3.org/XML/1998/namespace", kMcNs};
    for (const auto& e : std::filesystem::directory_iterator(kIsoSchemas)) {
        pugi::xml_document xsd;
        if (xsd.load_file(e.path().c_str())) out.insert(xsd.document_element().attribute("targetNamespace").value());
    }
    return out;
}

// Reads a part as markup compatibility says a reader of the understood namespaces does.
class Compatibility {
public:
    explicit Compatibility(std::set<std::string> understood) : understood_(std::move(understood)) {}

    std::string read(const std::string& xml) {
        pugi::xml_document doc;
        if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata)) return xml;
        process(doc.document_element());
        std::ostringstream out;
        doc.save(out, "", pugi::format_raw);
        return out.str();
    }

private:
    static std::string uri_of(pugi::xml_node n, std::string_view qualified) {
        auto colon = qualified.find(':');
        std::string attr = colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(qualified.substr(0, colon));
        if (attr == "xmlns:xml") return "http://www.w3.org/XML/1998/namespace";
        for (; n; n = n.parent())
            if (pugi::xml_attribute a = n.attribute(attr.c_str())) return a.value();
        return "";
    }
    bool ignorable(pugi::xml_node n, std::string_view qualified) {
        std::string uri = uri_of(n, qualified);
        return ignorable_.count(uri) && !understood_.count(uri);
    }
    bool understood_choice(pugi::xml_node choice) {
        std::istringstream prefixes(choice.attribute("Requires").value());
        for (std::string p; prefixes >> p;)
            if (!understood_.count(uri_of(choice, p + ":x"))) return false;
        return true;
    }
    void process(pugi::xml_node e) {
        std::istringstream prefixes(e.attribute("mc:Ignorable").value());
        for (std::string p; prefixes >> p;) ignorable_.insert(uri_of(e, p + ":x"));
        for (pugi::xml_attribute a = e.first_attribute(); a;) {
            pugi::xml_attribute next = a.next_attribute();
            std::string_view name = a.name();
            if (!name.starts_with("xmlns") && name.find(':') != std::string_view::npos && ignorable(e, name))
                e.remove_attribute(a);
            a = next;
        }
        for (pugi::xml_node c = e.first_child(); c;) {
            pugi::xml_node next = c.next_sibling();
            if (c.type() == pugi::node_element) {
                if (uri_of(c, c.name()) == kMcNs && std::string_view(c.name()).ends_with(":AlternateContent")) {
                    pugi::xml_node chosen;
                    for (pugi::xml_node branch : c.children())
                        if (!chosen && (std::string_view(branch.name()).ends_with(":Fallback") ||
                                        (std::string_view(branch.name()).ends_with(":Choice") && understood_choice(branch))))
                            chosen = branch;
                    pugi::xml_node first = chosen.first_child();
                    while (chosen && chosen.first_child()) e.insert_move_before(chosen.first_child(), c);
                    e.remove_child(c);
                    if (first) next = first;
                } else if (ignorable(c, c.name())) {
                    e.remove_child(c);
                } else {
                    process(c);
                }
            }
            c = next;
        }
    }

    std::set<std::string> understood_;
    std::set<std::string> ignorable_;
};

// A document made from the template as a report makes one: its merge fields merged; in each table
// a cell written, a row appended and written; in the last a column added; every text field
// written.
std::string written_main(const std::shared_ptr<const Template>& tpl, const TempDir& dir) {
    Document doc(tpl);
    MergeValues values;
    for (const auto& use : doc.fields().merge_fields()) values.add(use.name, "merged & <ok>");
    doc.merge_fields(values);
    for (int t = 1; t <= doc.table_count(); ++t) {
        for (int r = 1, done = 0; r <= doc.row_count(t) && !done; ++r)
            for (int c = 1; c <= doc.column_count(t) && !done; ++c) {
                try {
                    doc.check_cell(t, r, c);
                } catch (const EDocumentError&) {
                    continue;
                }
                doc.set_cell_text(t, r, c, std::string_view("written \xe5\x86\x99 & <ok>\rsecond"));
                done = 1;
            }
        if (doc.row_count(t) == 0) continue;
        if (t == doc.table_count()) doc.add_column(t);
        doc.add_row(t);
        try {
            doc.set_cell_text(t, doc.row_count(t), 1, std::string_view("appended"));
        } catch (const EDocumentError&) {  // a last row without cells gives a row without cells
        }
    }
    for (int f = doc.field_count(); f >= 1; --f)
        if (doc.field_kind(f) == FieldKind::Text) doc.set_field_result(f, std::string_view("field\ttext"));
    doc.save(dir.file("out.docx"));
    return Package::open_file(dir.file("out.docx"))->read(tpl->main_part());
}

// The schema errors xmllint reports for each file, without their line numbers: against schema,
// or WordprocessingML when none is given.
std::map<std::string, std::multiset<std::string>> schema_errors(
    const std::vector<std::string>& files, const TempDir& dir, std::string schema = {}) {
    if (schema.empty()) {
        schema = dir.file("wrapper.xsd");
        std::ofstream(schema)
            << "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:import namespace="
               "\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" schemaLocation=\""
            << std::filesystem::absolute(kIsoSchemas + "/wml.xsd").lexically_normal().string()
            << "\"/></xs:schema>";
    }
    std::vector<std::string> args{"--nonet", "--noout", "--schema", schema};
    args.insert(args.end(), files.begin(), files.end());
    ProcessOptions options;
    options.max_output = std::size_t(256) << 20;
    ProcessResult run = run_process("xmllint", args, options);
    EXPECT_FALSE(run.timed_out);
    std::map<std::string, std::multiset<std::string>> errors;
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) {
        for (const auto& f : files) {
            if (!line.starts_with(f + ":")) continue;
            auto after_line = line.find(": ", f.size() + 1);
            if (after_line != std::string::npos) errors[f].insert(line.substr(after_line + 2));
        }
    }
    return errors;
}

// The schema checks: skipped without the schemas, failed without xmllint to run them.
class Schemas : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kIsoSchemas) || !std::filesystem::exists(kOpcSchemas))
            GTEST_SKIP() << "../shared/ooxml-schemas is absent: the schema check needs it";
        ASSERT_FALSE(find_program("xmllint").empty())
            << "xmllint is needed (libxml2-utils, installed by scripts/setup)";
    }
};

TEST_F(Schemas, WrittenDocumentsGainNoSchemaError) {
    TempDir dir;
    Compatibility compatibility(understood_namespaces());
    std::vector<std::pair<std::string, std::string>> pairs;  // template, written
    std::vector<std::string> files;
    for (const auto& path : testing::corpus_files()) {
        SCOPED_TRACE(path);
        auto tpl = Template::open_file(path);
        const std::string name = std::filesystem::path(path).stem().string();
        const std::string before = dir.file(name + ".template.xml"), after = dir.file(name + ".written.xml");
        std::ofstream(before, std::ios::binary) << compatibility.read(tpl->package().read(tpl->main_part()));
        std::ofstream(after, std::ios::binary) << compatibility.read(written_main(tpl, dir));
        pairs.emplace_back(before, after);
        files.push_back(before);
        files.push_back(after);
    }
    auto errors = schema_errors(files, dir);
    for (const auto& [before, after] : pairs) {
        std::multiset<std::string> gained = errors[after];
        for (const auto& e : errors[before])
            if (auto it = gained.find(e); it != gained.end()) gained.erase(it);
        for (const auto& e : gained) ADD_FAILURE() << after << ": " << e;
    }
}

// A template written from nothing is valid as it stands (its main part, styles, header and
// footer), and so is the document its merge fields make.
TEST_F(Schemas, NewTemplatesAreValid) {
    TempDir dir;
    TemplateLayout layout{
        "客户 & <orders>", {"rq", "标题"}, {"编号", "客户", "城市"}, {"客户", "合计"}};
    write_new_template(dir.file("new.docx"), layout);
    Document merged(Template::open_file(dir.file("new.docx")));
    MergeValues values;
    values.add("客户", "甲 & <乙>");
    values.add("合计", "12");
    ASSERT_EQ(merged.merge_fields(values).merged, 4);
    merged.save(dir.file("merged.docx"));
    std::vector<std::string> files;
    for (const char* docx : {"new.docx", "merged.docx"}) {
        auto package = Package::open_file(dir.file(docx));
        for (const char* part :
             {"word/document.xml", "word/styles.xml", "word/header1.xml", "word/footer1.xml"}) {
            files.push_back(dir.file(std::string(docx) + "-" +
                                     std::filesystem::path(part).filename().string()));
            std::ofstream(files.back(), std::ios::binary) << package->read(part);
        }
    }
    for (const auto& [file, errors] : schema_errors(files, dir))
        for (const auto& e : errors) ADD_FAILURE() << file << ": " << e;
}

// What the packaging rules ask of a package beyond its schemas: every part typed, every Override
// naming a part, every internal relationship reaching one.
std::vector<std::string> package_faults(const Package& package) {
    std::vector<std::string> faults;
    pugi::xml_document types;
    const std::string types_xml = package.read("[Content_Types].xml");
    types.load_buffer(types_xml.data(), types_xml.size());
    ContentTypes typed(types);
    for (const auto& name : package.part_names())
        if (name != "[Content_Types].xml" && typed.type_of(name).empty())
            faults.push_back(name + " has no content type");
    for (pugi::xml_node o : types.document_element().children("Override"))
        if (!package.has(o.attribute("PartName").value()))
            faults.push_back(std::string("an Override names the missing part ") +
                             o.attribute("PartName").value());
    for (const auto& name : package.part_names()) {
        if (!name.ends_with(".rels")) continue;
        const std::string folder = name.substr(0, name.rfind("_rels/"));
        const std::string xml = package.read(name);
        pugi::xml_document rels;
        rels.load_buffer(xml.data(), xml.size());
        for (pugi::xml_node rel : rels.document_element().children("Relationship")) {
            std::string target = rel.attribute("Target").value();
            if (std::string_view(rel.attribute("TargetMode").value()) == "External") continue;
            std::filesystem::path resolved = target.starts_with('/')
                                                 ? std::filesystem::path(target.substr(1))
                                                 : std::filesystem::path(folder) / target;
            if (!package.has(resolved.lexically_normal().string()))
                faults.push_back(name + " relates to the missing part " + target);
        }
    }
    return faults;
}

// A document made from a macro-enabled template passes the package check and the schemas of its
// content types, relationships and main document.
TEST_F(Schemas, DocumentFromAMacroEnabledTemplateIsAValidPackage) {
    TempDir dir;
    scribpak::testing::write_file(
        dir.file("macros.dotm"),
        scribpak::testing::zip_of(scribpak::testing::macro_enabled_parts(
            "application/vnd.ms-word.template.macroEnabledTemplate.main+xml",
            "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr>" +
                scribpak::testing::text_cell("a") + "</w:tr></w:tbl><w:p/>")));
    Document doc(Template::open_file(dir.file("macros.dotm")));
    doc.set_cell_text(1, 1, 1, "b");
    doc.save(dir.file("made.docx"));
    auto made = Package::open_file(dir.file("made.docx"));
    for (const auto& fault : package_faults(*made)) ADD_FAILURE() << fault;
    // Word opens a .docx only when nothing in it is typed as macros.
    const std::string types_xml = made->read("[Content_Types].xml");
    pugi::xml_document types;
    types.load_buffer(types_xml.data(), types_xml.size());
    for (const auto& name : made->part_names()) {
        std::string type = ContentTypes(types).type_of(name);
        EXPECT_TRUE(type.find("vba") == std::string::npos &&
                    type.find("macroEnabled") == std::string::npos)
            << name << ": " << type;
    }

    std::map<std::string, std::vector<std::string>> by_schema;  // schema -> files
    for (const auto& name : made->part_names()) {
        std::string schema = name == "[Content_Types].xml" ? kOpcSchemas + "/opc-contentTypes.xsd"
                             : name.ends_with(".rels")     ? kOpcSchemas + "/opc-relationships.xsd"
                             : name == "word/document.xml" ? ""
                                                           : "-";
        if (schema == "-") continue;
        std::string file = dir.file(std::to_string(by_schema[schema].size()) + "-" +
                                    std::filesystem::path(name).filename().string());
        std::ofstream(file, std::ios::binary) << made->read(name);
        by_schema[schema].push_back(file);
    }
    EXPECT_EQ(by_schema.size(), 3u);
    for (const auto& [schema, files] : by_schema)
        for (const auto& [file, errors] : schema_errors(files, dir, schema))
            for (const auto& e : errors) ADD_FAILURE() << file << ": " << e;
}

// Both kinds of picture control filled (the placeholder picture's, and one made anew): the main
// document is valid and the package whole, its images typed and related.
TEST_F(Schemas, FilledPictureControlsAreValid) {
    TempDir dir;
    scribpak::testing::write_docx_with_body(dir.file("t.docx"), scribpak::testing::kControls);
    Document doc(Template::open_file(dir.file("t.docx")));
    doc.set_picture(1, scribpak::testing::png_header(30, 20));
    doc.set_picture(2, scribpak::testing::jpeg_header(30, 20));
    doc.save(dir.file("out.docx"));
    auto made = Package::open_file(dir.file("out.docx"));
    for (const auto& fault : package_faults(*made)) ADD_FAILURE() << fault;
    const std::string file = dir.file("document.xml");
    std::ofstream(file, std::ios::binary) << made->read("word/document.xml");
    for (const auto& [name, errors] : schema_errors({file}, dir))
        for (const auto& e : errors) ADD_FAILURE() << name << ": " << e;
}

}  // namespace
}  // namespace scribpak::word
