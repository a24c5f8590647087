// scribix template new: a template made from nothing, shown by inspect and filled by run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/word/document.h"
#include "platform/word/package.h"
#include "platform/word/process.h"
#include "tests/cli/output_lines.h"
#include "tests/cli/scribix_program.h"
#include "tests/support/temp_dir.h"

namespace {

using scribpak::testing::scribix;
using scribpak::testing::TempDir;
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
    EXPECT_EQ(shown.out, "Tables: 1\n  1: 2 rows, 3 columns\nForm fields: 2\n  1: rq (text)\n  2: 标题 (text)\n");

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
