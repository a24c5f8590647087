// scribix template new: a template made from nothing, shown by inspect and filled by run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/word/model/document.h"
#include "platform/word/package/package.h"
#include "platform/word/programs/detail/process.h"
#include "tests/cli/output_lines.h"
#include "tests/cli/scribix_program.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace scribpak::testing;
using scribpak::word::Document;
using scribpak::word::ProcessResult;
using scribpak::word::run_process;

TEST(TemplateCommand, MadeThenFilledByRunAndReadBack) {
    TempDir dir;
    const std::string templ = dir.file("客户.docx");
    ProcessResult made = scribix({"template", "new", templ, "--field-names", "rq,标题", "--columns", "编号,客户,城市"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    EXPECT_EQ(made.out, templ + "\n");

    ProcessResult shown = scribix({"inspect", templ});
    EXPECT_EQ(shown.out,
              "Tables: 1\n  1: 2 rows, 3 columns: 编号 | 客户 | 城市\nForm fields: 2\n  1: rq "
              "(text)\n  2: 标题 (text)\n");

    std::ofstream(dir.file("data.csv")) << "编号,客户,城市\n1,张三,北京\n2,李四,上海\n";
    ProcessResult run = scribix({"run", "--template", templ, "--csv", dir.file("data.csv"), "--field", "标题=客户表",
                                 "--out", dir.file("out"), "--quiet"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    auto doc = Document::open(dir.file("out") + "/0001-Document1.docx");
    EXPECT_EQ(doc->cell_text(1, 1, 2), "客户");  // the title row stays
    EXPECT_EQ(doc->row_count(1), 3);
    EXPECT_EQ(doc->cell_text(1, 2, 2), "张三");
    EXPECT_EQ(doc->cell_text(1, 3, 3), "上海");
    EXPECT_EQ(doc->field_result(2), "客户表");
    EXPECT_EQ(doc->field_result(1), "\u2002\u2002\u2002\u2002\u2002");  // an empty field as Word shows it

    // The heading is the file's name, in the Heading 1 style that styles.xml defines.
    auto package = scribpak::word::Package::open_file(templ);
    EXPECT_NE(package->read("word/document.xml").find("<w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>客户</w:t>"),
              std::string::npos);
    EXPECT_NE(package->read("word/styles.xml").find("w:styleId=\"Heading1\""), std::string::npos);
}

TEST(TemplateCommand, TitleRowFromTheFieldsOfASource) {
    TempDir dir;
    std::ofstream(dir.file("data.csv")) << "编号, 客户 ,\n1,2,3\n";
    ProcessResult made = scribix({"template", "new", dir.file("t.docx"), "--csv", dir.file("data.csv"),
                                  "--heading", "Orders & <more>"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    auto doc = Document::open(dir.file("t.docx"));
    EXPECT_EQ(doc->column_count(1), 3);
    EXPECT_EQ(doc->cell_text(1, 1, 2), "客户");
    EXPECT_EQ(doc->cell_text(1, 1, 3), "Field3");  // as the dataset names an empty header
    EXPECT_EQ(doc->field_count(), 0);
    EXPECT_NE(scribpak::word::Package::open_file(dir.file("t.docx"))->read("word/document.xml").find("Orders &amp; &lt;more&gt;"),
              std::string::npos);
}

// From a source the template is laid out as a report: headed by the table the query reads, the
// title row repeated on each page, rows kept whole, columns as wide as their first rows and
// numbers right-aligned; a CSV file's numbers are found from its values.
TEST(TemplateCommand, FromASourceLaidOutAsAReport) {
    TempDir dir;
    std::ofstream(dir.file("stock.csv"))
        << "item,count,note\nUSB 数据线,12,a longer note than most\nx,3.5,\n";
    struct Case {
        std::vector<std::string> source;
        std::string heading;
        std::vector<bool> right;  // per column
    };
    for (const Case& c : std::vector<Case>{
             {{"--db", SCRIBPAK_SOURCE_DIR "/examples/sales/sales.db", "--sql",
               "select * from sales order by 日期"},
              "sales",
              {false, false, false, true, true, false}},
             {{"--csv", dir.file("stock.csv")}, "stock", {false, true, false}},
         }) {
        const std::string file = dir.file(c.heading + ".new.docx");
        std::vector<std::string> args = {"template", "new", file};
        args.insert(args.end(), c.source.begin(), c.source.end());
        ProcessResult made = scribix(args);
        ASSERT_EQ(made.exit_code, 0) << made.err;
        const std::string xml = scribpak::word::Package::open_file(file)->read("word/document.xml");
        EXPECT_NE(
            xml.find("<w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>" + c.heading + "</w:t>"),
            std::string::npos)
            << xml;
        EXPECT_NE(xml.find("<w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>"), std::string::npos);
        EXPECT_NE(xml.find("</w:tr><w:tr><w:trPr><w:cantSplit/></w:trPr>"), std::string::npos);
        std::vector<int> grid;
        for (std::size_t at = 0; (at = xml.find("<w:gridCol w:w=\"", at)) != std::string::npos;
             ++at)
            grid.push_back(std::stoi(xml.substr(at + 16)));
        ASSERT_EQ(grid.size(), c.right.size());
        EXPECT_GT(grid.front(), grid[1]) << "the first column holds the longer texts";
        const std::string data_row = xml.substr(xml.rfind("<w:tr>"));
        std::size_t cell = 0;
        for (std::size_t at = 0; (at = data_row.find("<w:tc>", at)) != std::string::npos;
             ++at, ++cell) {
            const std::string text = data_row.substr(at, data_row.find("</w:tc>", at) - at);
            EXPECT_EQ(text.find("<w:jc w:val=\"right\"/>") != std::string::npos, c.right[cell])
                << "column " << cell + 1;
        }
    }
}

TEST(TemplateCommand, FailuresSayWhatAndWriteNothing) {
    TempDir dir;
    std::ofstream(dir.file("kept.docx")) << "mine";
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    for (const Case& c : std::vector<Case>{
             {{dir.file("kept.docx"), "--columns", "a"}, "already exists"},
             {{dir.file("a.docx"), "--field-names", "x,X"}, "'X' is given twice"},
             {{dir.file("a.docx"), "--field-names", "x,,y"}, "a form field name is empty"},
             {{dir.file("a.docx"), "--csv", dir.file("none.csv")}, "does not exist"},
             {{dir.file("no/such/folder/a.docx"), "--columns", "a"}, "no/such/folder"},
         }) {
        std::vector<std::string> args = {"template", "new"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult r = scribix(args);
        EXPECT_EQ(r.exit_code, 1) << c.said;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.docx")));
    std::ifstream kept(dir.file("kept.docx"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine");
}

}  // namespace

namespace {

// A letter with merge fields and no table: inspect lists its fields, and a run makes one merged
// document per record (body, header and footer), warning once about a name no record has.
TEST(TemplateCommand, MergeFieldLetterRunsPerRecord) {
    TempDir dir;
    const std::string letter = dir.file("letter.docx");
    ASSERT_EQ(scribix({"template", "new", letter, "--merge-fields", "Name,Town,Extra"}).exit_code,
              0);
    const ProcessResult listed = scribix({"inspect", letter, "--json"});
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_NE(
        listed.out.find(
            R"({"number":4,"name":"Name","part":"word/header1.xml","switches":"\\* MERGEFORMAT"})"),
        std::string::npos)
        << listed.out;
    scribpak::testing::write_file(dir.file("people.csv"), "name,town\nAnn,Paris\nBob,Lyon\n");
    const ProcessResult run =
        scribpak::testing::scribix_run({"--template", letter, "--csv", dir.file("people.csv"),
                                        "--merge-fields", "--out", dir.file("out"), "--quiet"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err,
              "scribix run: warning: --merge-fields: no dataset field or --field is named 'Extra'; "
              "its merge fields "
              "are left as they are\n");
    const std::vector<std::string> files = scribpak::testing::Lines(run.out);
    ASSERT_EQ(files.size(), 2u);
    auto package = scribpak::word::Package::open_file(files[1]);
    EXPECT_NE(package->read("word/document.xml").find("<w:t>Lyon</w:t>"), std::string::npos);
    EXPECT_NE(package->read("word/header1.xml").find("<w:t>Bob</w:t>"), std::string::npos);
    EXPECT_NE(package->read("word/footer1.xml").find("MERGEFIELD Extra"), std::string::npos);
}

}  // namespace
