// scribix run --per-record with detail rows: each record's document holds its own lines.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/word/model/document.h"
#include "platform/word/package/package.h"
#include "tests/cli/output_lines.h"
#include "tests/cli/scribix_program.h"
#include "tests/db/pg_server.h"
#include "tests/support/docx.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace scribpak::testing;
using scribpak::word::Document;
using scribpak::word::ProcessResult;
using Table = std::vector<std::vector<std::string>>;

// Two orders with three and two lines, one with none; texts that XML must escape and Chinese.
constexpr const char* kOrdersSql =
    "CREATE TABLE orders (id INTEGER PRIMARY KEY, Title TEXT);"
    "INSERT INTO orders VALUES (1, '北京商店'), (2, 'A <&> B'), (3, 'nothing ordered');"
    "CREATE TABLE lines (order_id INTEGER, item TEXT, qty INTEGER, price REAL);"
    "INSERT INTO lines VALUES (1, '毛笔', 2, 1.5), (1, 'ink <&> paper', 3, 2), (1, '砚台', 1, "
    "99.9),"
    "  (2, 'x', 1, 0), (2, 'y''; DROP TABLE lines; --', 2, 2);";
const Table kFirstLines = {
    {"毛笔", "2", "1.5"}, {"ink <&> paper", "3", "2"}, {"砚台", "1", "99.9"}};
const Table kSecondLines = {{"x", "1", "0"}, {"y'; DROP TABLE lines; --", "2", "2"}};

// Rows from..end of a table, as text.
Table rows_of(const Document& doc, int table, int from) {
    Table rows;
    for (int r = from; r <= doc.row_count(table); ++r) {
        auto& row = rows.emplace_back();
        for (int c = 1; c <= doc.column_count(table); ++c)
            row.push_back(doc.cell_text(table, r, c));
    }
    return rows;
}

// The three documents of the orders above: their lines from row 2 on, titles in row 1, the
// order's Title in the form field of that name.
void expect_orders(const std::vector<std::string>& files, int table = 1) {
    ASSERT_EQ(files.size(), 3u);
    const Table expected[] = {kFirstLines, kSecondLines, {{"", "", ""}}};
    const char* titles[] = {"北京商店", "A <&> B", "nothing ordered"};
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        auto doc = Document::open(files[i]);
        EXPECT_EQ(rows_of(*doc, table, 2), expected[i]);
        EXPECT_EQ(rows_of(*doc, table, 1).front(),
                  (std::vector<std::string>{"item", "qty", "price"}));
        EXPECT_EQ(doc->field_result(doc->find_field("Title")), titles[i]);
    }
}

constexpr const char* kSummary =
    "scribix run: 3 documents, 5 detail rows; record 3 has no detail rows (its data row is left "
    "empty)\n";

// Runs the orders into the report, one document each with its lines from detail_sql, reading
// them from the source that source names (--db FILE or --pg CONNINFO), and checks what it made.
void expect_orders_run(const TempDir& dir, std::vector<std::string> source,
                       const std::string& detail_sql) {
    std::vector<std::string> args = {"--template", kReport};
    args.insert(args.end(), source.begin(), source.end());
    args.insert(args.end(),
                {"--sql", "select * from orders order by id", "--per-record", "--detail-sql",
                 detail_sql, "--titles", "--out", dir.file("out"), "--quiet"});
    ProcessResult r = scribix_run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, kSummary);
    expect_orders(Lines(r.out));
}

TEST(DetailRun, SqliteLinesPerOrderIntoALibreOfficeTemplate) {
    TempDir dir;
    MakeSqliteFile(dir.file("shop.db"), kOrdersSql);
    expect_orders_run(dir, {"--db", dir.file("shop.db")},
                      "select item, qty, price from lines where order_id = :ID order by rowid");
}

// A raw-XML template whose detail table is the second: a heading row, a title row and a data
// row with a formatted cell; appended rows copy the data row.
TEST(DetailRun, CsvLinesJoinedOnAKeyIntoTheTableNamed) {
    TempDir dir;
    using scribpak::testing::text_cell;
    const std::string row3 = "<w:tr>" + text_cell("") + text_cell("") + text_cell("") + "</w:tr>";
    scribpak::testing::write_docx_with_body(
        dir.file("invoice.docx"),
        "<w:p>" + scribpak::testing::text_field("Title", "customer") +
            "<w:fldSimple w:instr=\" MERGEFIELD id \"><w:r><w:t>«id»</w:t>"
            "</w:r></w:fldSimple></w:p><w:tbl><w:tr>" +
            text_cell("a") +
            "</w:tr></w:tbl><w:p/><w:tbl><w:tblGrid><w:gridCol/"
            "><w:gridCol/><w:gridCol/></w:tblGrid><w:tr>" +
            text_cell("Invoice") + "</w:tr>" + row3 + row3 + "</w:tbl>");
    std::ofstream(dir.file("orders.csv")) << "id,Title\n1,北京商店\n2,A <&> B\n3,nothing ordered\n";
    std::ofstream(dir.file("lines.csv"))
        << "item,qty,price,order_id\n毛笔,2,1.5,1\nx,1,0,2\n"
           "ink <&> paper,3,2,1\n\"y'; DROP TABLE lines; --\",2,2,2\n砚台,1,99.9,1\n";
    ProcessResult r = scribix_run(
        {"--template", dir.file("invoice.docx"), "--csv", dir.file("orders.csv"), "--per-record",
         "--detail-csv", dir.file("lines.csv"), "--detail-key", "order_id=id", "--detail-table",
         "2", "--titles", "--out", dir.file("out"), "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err,
              std::string(
                  "scribix run: warning: table 2 has 3 columns and the detail rows 4 fields; these "
                  "are not written: order_id\n") +
                  kSummary);
    std::vector<std::string> files = Lines(r.out);
    ASSERT_EQ(files.size(), 3u);
    // Three columns of four fields: order_id is left out, and said so once.
    auto first = Document::open(files[0]);
    EXPECT_EQ(rows_of(*first, 2, 3), kFirstLines);
    EXPECT_EQ(first->cell_text(2, 1, 1), "Invoice");
    // The order's fields go into merge fields as into form fields.
    const std::string main =
        scribpak::word::Package::open_file(files[1])->read("word/document.xml");
    EXPECT_EQ(main.find("MERGEFIELD"), std::string::npos);
    EXPECT_NE(main.find("<w:t>2</w:t>"), std::string::npos) << main;
}

// A repeating section titled lines whose item is a numbered paragraph holding a merge field and
// a content control named as detail fields, and a merge field of the order (Title).
const std::string kW15 = "xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\"";
const std::string kSection =
    "<w:sdt><w:sdtPr><w:alias w:val=\"Lines\"/><w15:repeatingSection " + kW15 +
    "/></w:sdtPr><w:sdtContent><w:sdt><w:sdtPr><w15:repeatingSectionItem " + kW15 +
    "/></w:sdtPr><w:sdtContent><w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId "
    "w:val=\"3\"/></w:numPr>"
    "</w:pPr><w:fldSimple w:instr=\" MERGEFIELD item \"><w:r><w:t>«item»</w:t></w:r></w:fldSimple>"
    "<w:r><w:t xml:space=\"preserve\"> x </w:t></w:r><w:sdt><w:sdtPr><w:tag w:val=\"qty\"/><w:id "
    "w:val=\"7\"/><w:showingPlcHdr/>"
    "</w:sdtPr><w:sdtContent><w:r><w:rPr><w:b/></w:rPr><w:t>n</w:t></w:r></w:sdtContent></w:sdt>"
    "<w:fldSimple w:instr=\" MERGEFIELD Title \"><w:r><w:t>«Title»</w:t></w:r></w:fldSimple></w:p>"
    "</w:sdtContent></w:sdt></w:sdtContent></w:sdt>";

// The paragraphs of the document's main text, as text.
std::vector<std::string> paragraphs(const std::string& file) {
    const std::string xml = scribpak::word::Package::open_file(file)->read("word/document.xml");
    std::vector<std::string> out;
    for (std::size_t at = 0; (at = xml.find("<w:p>", at)) != std::string::npos; ++at) {
        const std::size_t end = xml.find("</w:p>", at);
        std::string text;
        for (std::size_t t = at; (t = xml.find("<w:t", t)) < end; ++t) {
            const std::size_t open = xml.find('>', t) + 1;
            if (xml.compare(t, 5, "<w:t>") != 0 && xml.compare(t, 5, "<w:t ") != 0) continue;
            text += xml.substr(open, xml.find("</w:t>", open) - open);
        }
        out.push_back(text);
    }
    return out;
}

TEST(DetailRun, RepeatingSectionsRepeatPerDetailRow) {
    TempDir dir;
    scribpak::testing::write_docx_with_body(dir.file("list.docx"), kSection);
    std::ofstream(dir.file("orders.csv")) << "id,Title\n1,A <&> B\n2,none\n";
    std::ofstream(dir.file("lines.csv")) << "order_id,item,qty\n1,毛笔,2\n1,ink,3\n1,砚台,1\n";
    ProcessResult r =
        scribix_run({"--template", dir.file("list.docx"), "--csv", dir.file("orders.csv"),
                     "--per-record", "--detail-csv", dir.file("lines.csv"), "--detail-key",
                     "order_id=id", "--detail-name", "lines", "--out", dir.file("out"), "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(
        r.err,
        "scribix run: 2 documents, 3 detail rows; record 2 has no detail rows (its data row is "
        "left empty)\n");
    const std::vector<std::string> files = Lines(r.out);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(paragraphs(files[0]),
              (std::vector<std::string>{"毛笔 x 2A &lt;&amp;&gt; B", "ink x 3A &lt;&amp;&gt; B",
                                        "砚台 x 1A &lt;&amp;&gt; B"}));
    EXPECT_EQ(paragraphs(files[1]), (std::vector<std::string>{" x none"}));
    const std::string main =
        scribpak::word::Package::open_file(files[0])->read("word/document.xml");
    EXPECT_EQ(main.find("MERGEFIELD"), std::string::npos);
    EXPECT_EQ(main.find("showingPlcHdr"), std::string::npos);
    EXPECT_EQ(main.find("<w:id "), std::string::npos) << "copies of a control's id";
    // Each copy keeps the item's list numbering and the control's formatting.
    std::size_t numbered = 0, bold = 0;
    for (std::size_t at = 0; (at = main.find("<w:numId w:val=\"3\"/>", at)) != std::string::npos;
         ++at)
        ++numbered;
    for (std::size_t at = 0;
         (at = main.find("<w:r><w:rPr><w:b/></w:rPr><w:t>", at)) != std::string::npos; ++at)
        ++bold;
    EXPECT_EQ(numbered, 3u);
    EXPECT_EQ(bold, 3u);
}

TEST(DetailRun, PostgresLinesPerOrder) {
    PgServer server;
    if (!server.SkipReason().empty()) GTEST_SKIP() << server.SkipReason();
    ASSERT_EQ(server.Failure(), "");
    ASSERT_EQ(server.Execute(kOrdersSql), "");
    TempDir dir;
    expect_orders_run(
        dir, {"--pg", server.ConnInfo()},
        "select item, qty, price from lines where order_id = :id::int order by price");
}

TEST(DetailRun, BadCallsSayWhy) {
    TempDir dir;
    MakeSqliteFile(dir.file("shop.db"), kOrdersSql);
    const std::string db = dir.file("shop.db");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string said;
    };
    const std::vector<Case> cases = {
        {{"--detail-sql", "select 1"}, 2, "--detail-sql and --detail-csv need --per-record"},
        {{"--per-record", "--detail-csv", "l.csv"}, 2, "--detail-csv needs --detail-key"},
        {{"--per-record", "--detail-key", "a=b"}, 2, "--detail-key goes with --detail-csv"},
        {{"--per-record", "--detail-key", "a="}, 2, "takes DETAIL_FIELD=MASTER_FIELD"},
        {{"--per-record", "--detail-table", "2"}, 2, "--detail-table goes with"},
        {{"--per-record", "--detail-sql", "select 1", "--detail-csv", "l.csv", "--detail-key",
          "a=b"},
         2,
         "give one detail source"},
        {{"--per-record", "--detail-sql", "select * from lines where order_id = :order"},
         1,
         "parameter 'order' is no field of the record: the parameters of --detail-sql take the "
         "record's fields of their names"},
        {{"--per-record", "--detail-sql", "select * from nowhere"}, 1, "no such table: nowhere"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--template", kReport,         "--db",
                                         db,           "--sql",         "select * from orders",
                                         "--out",      dir.file("out"), "--quiet"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult r = scribix_run(args);
        EXPECT_EQ(r.exit_code, c.code) << c.said << "\n" << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    ProcessResult r = scribix_run(
        {"--template", kReport, "--csv", "-", "--per-record", "--detail-sql", "select 1"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("--detail-sql needs --db or --pg"), std::string::npos) << r.err;
}

}  // namespace
