#include "platform/word/server/word_server.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/word/model/detail/template.h"
#include "platform/word/package/package.h"
#include "platform/word/programs/libreoffice.h"
#include "platform/word/server/detail/print_names.h"
#include "tests/support/docx.h"
#include "tests/support/temp_dir.h"
#include "tests/word/corpus.h"
#include "tests/word/fake_program.h"

namespace scribpak::word {
namespace {

using scribpak::testing::TempDir;
using testing::corpus_file;

std::string utf8(const OleVariant& v) { return v.AsAnsiString().ToUtf8(); }

struct Word {
    std::shared_ptr<Server> server;
    OleVariant app;
    explicit Word(PrintSettings settings = memory()) : server(std::make_shared<Server>(settings)), app(word_application(server)) {}
    static PrintSettings memory() {
        PrintSettings s;
        s.mode = PrintMode::Memory;
        return s;
    }
    OleVariant add(const std::string& corpus_name) { return add_file(corpus_file(corpus_name)); }
    OleVariant add_file(const std::string& file) {
        OleVariant path = AnsiString::FromUtf8(file);
        return app.OleFunction("Documents").OleFunction("Add", OleVariant::ByRef(path));
    }
};

// The code and message of the automation error a call raises.
template <class F>
std::pair<OleErrorCode, std::string> failure(F call) {
    try {
        call();
    } catch (const EOleException& e) {
        return {e.Code(), e.what()};
    }
    ADD_FAILURE() << "no error";
    return {};
}

// The calls the report component makes, as it makes them: late-bound, names in its cases,
// by-reference arguments where it passes them.
TEST(WordServer, CallsOfTheReportComponent) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    Word word;
    word.server->settings().preview_dir = dir.file("preview");
    OleVariant caption = AnsiString(u8"报表");
    word.app.OlePropertySet("Caption", OleVariant::ByRef(caption));
    EXPECT_EQ(word.server->caption(), "\xe6\x8a\xa5\xe8\xa1\xa8");

    word.add("dx-LegacyForms.docx");
    word.add("tbl-2x2-table.docx");
    OleVariant doc = word.app.OleFunction("ActiveDocument");
    EXPECT_EQ(utf8(doc.OleFunction("Name")), "Document2");
    EXPECT_EQ(word.app.OleFunction("Documents").OleFunction("count").AsInteger(), 2);

    OleVariant number = 1;
    OleVariant table = doc.OleFunction("Tables").OleFunction("Item", OleVariant::ByRef(number));
    EXPECT_EQ(doc.OleFunction("Tables").OleFunction("count").AsInteger(), 1);
    EXPECT_EQ(table.OleFunction("Columns").OleFunction("count").AsInteger(), 2);
    EXPECT_EQ(table.OleFunction("columns").OleFunction("count").AsInteger(), 2);
    EXPECT_EQ(table.OleFunction("rows").OleFunction("count").AsInteger(), 2);
    table.OleFunction("Rows").OleProcedure("Add");
    table.OleFunction("rows").OleProcedure("add");
    table.OleFunction("Columns").OleProcedure("Add");
    EXPECT_EQ(table.OleFunction("Rows").OleFunction("count").AsInteger(), 4);
    EXPECT_EQ(table.OleFunction("Columns").OleFunction("count").AsInteger(), 3);

    OleVariant row = 4, column = 3, text = AnsiString(u8"合计 100");
    table.OleFunction("Cell", OleVariant::ByRef(row), OleVariant::ByRef(column))
        .OleFunction("Range")
        .OlePropertySet("Text", OleVariant::ByRef(text));
    EXPECT_EQ(utf8(table.OleFunction("Cell", 4, 3).OleFunction("Range").OlePropertyGet("Text")),
              "\xe5\x90\x88\xe8\xae\xa1 100\r\a");

    OleVariant forms = word.app.OleFunction("Documents").OleFunction("Item", 1).OleFunction("FormFields");
    EXPECT_EQ(forms.OleFunction("count").AsInteger(), 3);
    EXPECT_EQ(utf8(forms.OleFunction("Item", 2).OleFunction("name")), "Check1");
    OleVariant name = "text1", value = AnsiString(u8"张三");
    forms.OleFunction("Item", OleVariant::ByRef(name)).OlePropertySet("Result", OleVariant::ByRef(value));
    EXPECT_EQ(utf8(forms.OleFunction("Item", 1).OlePropertyGet("Result")), "\xe5\xbc\xa0\xe4\xb8\x89");
    EXPECT_EQ(forms.OleFunction("Item", 3).OlePropertyGet("Type").AsInteger(), kFieldFormDropDown);

    word.app.OleProcedure("printout");
    ASSERT_EQ(word.server->printed().size(), 1u);
    EXPECT_EQ(word.server->printed()[0].name, "Document2");

    word.app.OlePropertySet("Visible", true);
    EXPECT_TRUE(word.app.OlePropertyGet("visible").AsBoolean());
    std::vector<std::string> previews;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("preview")))
        previews.push_back(e.path().filename().string());
    std::sort(previews.begin(), previews.end());
    EXPECT_EQ(previews, (std::vector<std::string>{"Document1.docx", "Document2.docx"}));

    doc.OleProcedure("close", false);
    EXPECT_EQ(word.app.OleFunction("Documents").OleFunction("Count").AsInteger(), 1);
    EXPECT_EQ(utf8(word.app.OleFunction("ActiveDocument").OleFunction("Name")), "Document1");
    word.app.OleProcedure("quit", false);
    EXPECT_TRUE(word.server->has_quit());
}

// A call chain's cell and range objects are used again once nobody holds them; those held stay
// where they were asked for.
TEST(WordServer, HeldCellsAndRangesKeepTheirPlace) {
    SKIP_WITHOUT_CORPUS();
    Word word;
    word.add("tbl-2x2-table.docx");
    OleVariant table =
        word.app.OleFunction("ActiveDocument").OleFunction("Tables").OleFunction("Item", 1);
    const auto write = [](const OleVariant& range, const char8_t* text) {
        range.OlePropertySet("Text", AnsiString(text));
    };
    OleVariant held_cell = table.OleFunction("Cell", 1, 1);
    OleVariant held_range = table.OleFunction("Cell", 1, 2).OleFunction("Range");
    write(table.OleFunction("Cell", 2, 1).OleFunction("Range"), u8"c");
    write(table.OleFunction("Cell", 2, 2).OleFunction("Range"), u8"d");
    OleVariant cell_range = held_cell.OleFunction("Range");
    write(held_cell.OleFunction("Range"), u8"a");
    write(held_range, u8"b");
    EXPECT_EQ(utf8(cell_range.OlePropertyGet("Text")), "a\r\a");
    const std::vector<std::string> expected = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(utf8(table.OleFunction("Cell", i / 2 + 1, i % 2 + 1)
                           .OleFunction("Range")
                           .OlePropertyGet("Text")),
                  expected[i] + "\r\a");
}

TEST(WordServer, PrintedDocumentHoldsWhatWasWritten) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    Word word;
    OleVariant doc = word.add("tbl-2x2-table.docx");
    doc.OleFunction("Tables")
        .OleFunction("Item", 1)
        .OleFunction("Cell", 2, 2)
        .OleFunction("Range")
        .OlePropertySet("Text", u8"first");
    word.app.OleProcedure("PrintOut");
    doc.OleFunction("Tables")
        .OleFunction("Item", 1)
        .OleFunction("Cell", 2, 2)
        .OleFunction("Range")
        .OlePropertySet("Text", u8"second");
    word.app.OleProcedure("PrintOut");
    ASSERT_EQ(word.server->printed().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        Document printed(Template::open_package(Package::open_bytes(word.server->printed()[i].bytes), "printed"));
        EXPECT_EQ(printed.cell_text(1, 2, 2), i == 0 ? "first" : "second");
    }
}

TEST(WordServer, Errors) {
    SKIP_WITHOUT_CORPUS();
    Word word;
    EXPECT_EQ(failure([&] { word.app.OleFunction("ActiveDocument"); }),
              std::make_pair(OleErrorCode::ServerException, std::string("Application.ActiveDocument: no document is open")));
    OleVariant doc = word.add("tbl-2x2-table.docx");
    OleVariant table = doc.OleFunction("Tables").OleFunction("Item", 1);
    struct Case {
        std::function<void()> call;
        OleErrorCode code;
        std::string message;
    } cases[] = {
        {[&] { table.OleFunction("Cell", 3, 1); }, OleErrorCode::ServerException,
         "table 1 has no cell at row 3, column 1"},
        {[&] { table.OleFunction("Cell", 1); }, OleErrorCode::BadParamCount, "Table.Cell"},
        {[&] { table.OleFunction("Cell", u8"one", 1); }, OleErrorCode::TypeMismatch,
         "Table.Cell: argument 1"},
        {[&] { doc.OleFunction("Tables").OleFunction("Item", 2); }, OleErrorCode::ServerException,
         "no table 2 (it has 1)"},
        {[&] { doc.OleFunction("FormFields").OleFunction("Item", u8"nothing"); },
         OleErrorCode::ServerException, "no form field named \"nothing\""},
        {[&] { doc.OleFunction("Bookmarks"); }, OleErrorCode::UnknownName, "Bookmarks"},
        {[&] { word.app.OleFunction("Documents").OleFunction("Add", u8"/nonexistent/t.docx"); },
         OleErrorCode::ServerException, "/nonexistent/t.docx"},
    };
    for (const auto& c : cases) {
        auto [code, message] = failure(c.call);
        EXPECT_EQ(code, c.code) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

// A form field object stays with its field while fields before it go, and fails with the reason
// once its own field has gone with the text of a cell.
TEST(WordServer, FormFieldReferencesFollowTheirField) {
    TempDir dir;
    scribpak::testing::write_docx_with_body(
        dir.file("t.docx"),
        "<w:tbl><w:tr>" + scribpak::testing::cell(scribpak::testing::text_field("InCell", "a")) +
            "</w:tr></w:tbl><w:p>" + scribpak::testing::text_field("After", "b") + "</w:p>");
    Word word;
    OleVariant doc = word.add_file(dir.file("t.docx"));
    OleVariant fields = doc.OleFunction("FormFields");
    OleVariant in_cell = fields.OleFunction("Item", 1);
    OleVariant after = fields.OleFunction("Item", 2);
    doc.OleFunction("Tables")
        .OleFunction("Item", 1)
        .OleFunction("Cell", 1, 1)
        .OleFunction("Range")
        .OlePropertySet("Text", u8"x");
    EXPECT_EQ(fields.OleFunction("Count").AsInteger(), 1);
    EXPECT_EQ(utf8(fields.OleFunction("Item", 1).OleFunction("Name")), "After");
    after.OlePropertySet("Result", u8"written");
    EXPECT_EQ(utf8(after.OleFunction("Result")), "written");
    auto [code, message] = failure([&] { in_cell.OleFunction("Name"); });
    EXPECT_EQ(code, OleErrorCode::ServerException);
    EXPECT_NE(message.find("form field 1 \"InCell\" was in table 1, row 1, column 1, a cell whose text was replaced"),
              std::string::npos) << message;
    EXPECT_NE(failure([&] {
                  fields.OleFunction("Item", u8"incell");
              }).second.find("no form field named \"incell\""),
              std::string::npos);
}

TEST(WordServer, QuitDisconnectsEveryReference) {
    SKIP_WITHOUT_CORPUS();
    Word word;
    OleVariant documents = word.app.OleFunction("Documents");
    OleVariant doc = word.add("tbl-2x2-table.docx");
    OleVariant table = doc.OleFunction("Tables").OleFunction("Item", 1);
    OleVariant cell = table.OleFunction("Cell", 1, 1);
    OleVariant range = cell.OleFunction("Range");
    OleVariant rows = table.OleFunction("Rows");
    word.app.OleProcedure("Quit", false);
    std::function<void()> calls[] = {
        [&] { word.app.OleFunction("Documents"); }, [&] { documents.OleFunction("Count"); },
        [&] { doc.OleFunction("Tables"); },         [&] { table.OleFunction("Cell", 1, 1); },
        [&] { cell.OleFunction("Range"); },         [&] { range.OlePropertySet("Text", u8"x"); },
        [&] { rows.OleProcedure("Add"); },
    };
    for (const auto& call : calls) {
        auto [code, message] = failure(call);
        EXPECT_EQ(code, OleErrorCode::Disconnected);
        EXPECT_NE(message.find("the Word server has quit"), std::string::npos) << message;
    }
}

TEST(WordServer, CloseDisconnectsTheDocumentOnly) {
    SKIP_WITHOUT_CORPUS();
    Word word;
    OleVariant first = word.add("tbl-2x2-table.docx");
    OleVariant second = word.add("tbl-2x2-table.docx");
    OleVariant range = first.OleFunction("Tables").OleFunction("Item", 1).OleFunction("Cell", 1, 1).OleFunction("Range");
    first.OleProcedure("Close", false);
    EXPECT_EQ(failure([&] { range.OlePropertySet("Text", u8"x"); }).first,
              OleErrorCode::Disconnected);
    EXPECT_EQ(failure([&] { first.OleFunction("Name"); }).first, OleErrorCode::Disconnected);
    EXPECT_EQ(utf8(second.OleFunction("Name")), "Document2");
    EXPECT_EQ(utf8(word.app.OleFunction("ActiveDocument").OleFunction("Name")), "Document2");
    EXPECT_EQ(word.app.OleFunction("Documents").OleFunction("Count").AsInteger(), 1);
}

TEST(WordServer, PrintsToAFolderInOrder) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    PrintSettings settings;
    settings.print_dir = dir.file("out");
    std::filesystem::create_directory(settings.print_dir);
    std::ofstream(dir.file("out/0007-old.docx")) << "earlier run";
    Word word(settings);
    word.add("tbl-2x2-table.docx");
    word.app.OleProcedure("PrintOut");
    word.add("tbl-2x2-table.docx");
    word.app.OleProcedure("PrintOut");
    word.app.OleProcedure("PrintOut");
    EXPECT_EQ(word.server->written().size(), 3u);  // once the saves have landed
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(settings.print_dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"0007-old.docx", "0008-Document1.docx", "0009-Document2.docx",
                                               "0010-Document2.docx"}));
    EXPECT_EQ(Document(Template::open_file(dir.file("out/0008-Document1.docx"))).table_count(), 1);
}

TEST(PrintNames, SortInPrintOrderAndReadBack) {
    const std::vector<std::uint64_t> numbers = {1, 9, 10, 999, 9999, 10000, 99999, 100000, 1234567, 18446744073709551615u};
    std::string previous;
    for (std::uint64_t n : numbers) {
        std::string name = print_prefix(n) + "Document1.docx";
        EXPECT_LT(previous, name);
        EXPECT_EQ(print_number(name), n) << name;
        previous = name;
    }
    EXPECT_EQ(print_prefix(42), "0042-");
    EXPECT_EQ(print_prefix(10000), "a10000-");
    EXPECT_EQ(print_number("12345-old.docx"), 12345u);  // longer numbers without the width letter
    for (const char* other : {"preview", "x1-a.docx", "-1.docx", "0042.docx", "a-b.docx", "99999999999999999999999-x"})
        EXPECT_EQ(print_number(other), std::nullopt) << other;
}

// A folder printed into before: numbering goes on after its highest number, whatever its width.
TEST(WordServer, PrintNumbersGoOnAfterTheFolder) {
    SKIP_WITHOUT_CORPUS();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"9999-x.docx", "a10000-Document1.docx"},
        {"10000-old.docx", "a10001-Document1.docx"},
        {"a99999-x.pdf", "b100000-Document1.docx"},
        {"notes.txt", "0001-Document1.docx"},
    };
    for (const auto& [existing, next] : cases) {
        TempDir dir;
        PrintSettings settings;
        settings.print_dir = dir.file("out");
        std::filesystem::create_directory(settings.print_dir);
        std::ofstream(dir.file("out/" + existing)) << "earlier run";
        Word word(settings);
        word.add("tbl-2x2-table.docx");
        word.app.OleProcedure("PrintOut");
        EXPECT_EQ(word.server->written(), std::vector<std::string>{dir.file("out/" + next)}) << existing;
        EXPECT_EQ(scribpak::testing::file_contents(dir.file("out/" + existing)), "earlier run");
    }
}

// A number another run took after this one read the folder is skipped, its file kept.
TEST(WordServer, PrintingNeverReplacesAFile) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    PrintSettings settings;
    settings.print_dir = dir.file("out");
    Word word(settings);
    word.add("tbl-2x2-table.docx");
    word.app.OleProcedure("PrintOut");
    EXPECT_EQ(word.server->written().size(), 1u);  // the first save has taken its name
    std::ofstream(dir.file("out/0002-Document1.docx")) << "other run";
    std::ofstream(dir.file("out/0003-Document1.docx")) << "other run";
    word.app.OleProcedure("PrintOut");
    EXPECT_EQ(word.server->written(),
              (std::vector<std::string>{dir.file("out/0001-Document1.docx"), dir.file("out/0004-Document1.docx")}));
    EXPECT_EQ(scribpak::testing::file_contents(dir.file("out/0002-Document1.docx")), "other run");
    EXPECT_EQ(Document(Template::open_file(dir.file("out/0004-Document1.docx"))).table_count(), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(settings.print_dir), {}), 4);  // no temporary left
}

PrintSettings folder(const std::string& path) {
    PrintSettings settings;
    settings.print_dir = path;
    return settings;
}

std::string saved_cell(const std::string& path) { return Document(Template::open_file(path)).cell_text(1, 1, 1); }

// Saves go on while the documents change: each printed file holds its document as it was at
// PrintOut, under the name that print order gives it.
TEST(WordServer, PrintedDocumentsAreAsTheyWereAtPrintOut) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    Server server(folder(dir.path()));
    std::vector<std::string> expected;
    for (int i = 1; i <= 30; ++i) {
        server.add_document(corpus_file("tbl-2x2-table.docx"))->set_cell_text(1, 1, 1, "record " + std::to_string(i));
        server.printout();
        expected.push_back(dir.file(print_prefix(i) + "Document" + std::to_string(i) + ".docx"));
    }
    auto last = server.active_document();
    last->set_cell_text(1, 1, 1, std::string_view("changed after printing"));
    last->add_row(1);
    server.printout();
    expected.push_back(dir.file("0031-Document30.docx"));
    auto fields = server.add_document(corpus_file("dx-LegacyForms.docx"));
    fields->set_field_result(1, std::string_view("first"));
    server.printout();
    fields->set_field_result(1, std::string_view("second"));
    server.printout();
    server.quit();
    expected.push_back(dir.file("0032-Document31.docx"));
    expected.push_back(dir.file("0033-Document31.docx"));
    EXPECT_EQ(server.written(), expected);
    for (int i = 1; i <= 30; ++i) EXPECT_EQ(saved_cell(expected[i - 1]), "record " + std::to_string(i));
    EXPECT_EQ(Document(Template::open_file(expected[29])).row_count(1), 2);
    EXPECT_EQ(saved_cell(expected[30]), "changed after printing");
    EXPECT_EQ(Document(Template::open_file(expected[30])).row_count(1), 3);
    EXPECT_EQ(Document(Template::open_file(expected[31])).field_result(1), "first");
    EXPECT_EQ(Document(Template::open_file(expected[32])).field_result(1), "second");
}

// A naming policy: each document is written on a writer thread under a temporary name, then
// claimed in print order (the name taken at the claim, as a clash would take the next one);
// the claim of a failed write raises at the next call, and the printouts after it are dropped.
class CountingSave : public NamedSave {
public:
    CountingSave(std::string folder, std::vector<std::string>& claimed, bool fail)
        : folder_(std::move(folder)), claimed_(claimed), fail_(fail) {}
    void write(const Document& document) override {
        if (fail_) throw EInOutError::Utf8("cannot write " + document.name() + ": refused");
        writer_.emplace(folder_ + "/first.docx");
        document.write_parts(*writer_);
        writer_->sync();
    }
    std::string claim() override {
        claimed_.push_back(folder_ + "/" + std::to_string(claimed_.size() + 1) + ".docx");
        writer_->commit_new(claimed_.back(), [] { return std::string("/unused"); });
        return claimed_.back();
    }

private:
    std::string folder_;
    std::vector<std::string>& claimed_;
    bool fail_;
    std::optional<PackageWriter> writer_;
};

TEST(WordServer, NamingPolicySavesOnWriterThreadsInPrintOrder) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    std::vector<std::string> claimed;
    PrintSettings settings = folder(dir.path());
    int printed = 0;
    settings.naming = [&](const Document&) {
        return std::make_unique<CountingSave>(dir.path(), claimed, ++printed == 25);
    };
    Server server(settings);
    for (int i = 1; i <= 20; ++i) {
        server.add_document(corpus_file("tbl-2x2-table.docx"))
            ->set_cell_text(1, 1, 1, "record " + std::to_string(i));
        server.printout();
    }
    EXPECT_EQ(server.written(), claimed);
    ASSERT_EQ(claimed.size(), 20u);
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(saved_cell(claimed[i - 1]), "record " + std::to_string(i));
    EXPECT_EQ(dir.listing().size(), 20u);  // no temporary file left
    for (int i = 21; i <= 25; ++i) server.printout();
    EXPECT_EQ(server.written().size(), 24u);  // waits; raises nothing
    EXPECT_EQ(claimed.size(), 24u);
    EXPECT_THROW(server.add_document(corpus_file("tbl-2x2-table.docx")), EInOutError);
}

// A save that fails on its writer thread (a name too long for the file system) is raised by the
// next call to the server, once, or by Quit; the printouts handed off before it was raised are
// not saved, and nothing is left in the folder.
TEST(WordServer, FailedSaveRaisesAtTheNextCallOrAtQuit) {
    SKIP_WITHOUT_CORPUS();
    const std::string too_long(300, 'x');
    TempDir dir;
    {
        Server server(folder(dir.file("next")));
        server.add_document(corpus_file("tbl-2x2-table.docx"))->set_name(too_long);
        server.printout();
        EXPECT_EQ(server.written(), std::vector<std::string>{});  // waits; raises nothing
        try {
            server.add_document(corpus_file("tbl-2x2-table.docx"));
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_NE(std::string(e.what()).find("cannot print " + too_long + " to " + dir.file("next")),
                      std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("File name too long"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("next")));
        server.add_document(corpus_file("tbl-2x2-table.docx"));
        server.printout();
        server.quit();
        EXPECT_EQ(server.written(), std::vector<std::string>{dir.file("next/0001-Document2.docx")});
    }
    Server server(folder(dir.file("quit")));
    server.add_document(corpus_file("tbl-2x2-table.docx"))->set_name(too_long);
    server.printout();
    int raised = 0;
    try {
        server.add_document(corpus_file("tbl-2x2-table.docx"));
        server.printout();  // handed off, or raising when the failure has landed
    } catch (const EInOutError&) {
        ++raised;
    }
    try {
        server.quit();
    } catch (const EInOutError&) {
        ++raised;
    }
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(server.has_quit());
    EXPECT_EQ(server.written(), std::vector<std::string>{});
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"next", "quit"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("quit")));
}

// A server destroyed without Quit still tells of a save that nothing raised.
TEST(WordServer, DestroyedServerTellsOfALostSave) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    ::testing::internal::CaptureStderr();
    {
        Server server(folder(dir.path()));
        server.add_document(corpus_file("tbl-2x2-table.docx"))->set_name(std::string(300, 'x'));
        server.printout();
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("scribpak: a printed document was not saved: cannot print xxx"), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(WordServer, UnwritablePrintFolderIsAServerError) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    std::ofstream(dir.file("plain-file")) << "not a folder";
    PrintSettings settings;
    settings.print_dir = dir.file("plain-file/out");
    Word word(settings);
    word.add("tbl-2x2-table.docx");
    auto [code, message] = failure([&] { word.app.OleProcedure("PrintOut"); });
    EXPECT_EQ(code, OleErrorCode::ServerException);
    EXPECT_NE(message.find(settings.print_dir), std::string::npos) << message;
}

TEST(WordServer, EachCreateOleObjectIsANewServer) {
    SKIP_WITHOUT_CORPUS();
    testing::ScopedEnv memory("SCRIBPAK_PRINT", "memory");
    register_word_server();
    OleVariant a = CreateOleObject("Word.Application");
    OleVariant b = CreateOleObject(kProgId);
    OleVariant path = AnsiString::FromUtf8(corpus_file("tbl-2x2-table.docx"));
    a.OleFunction("Documents").OleFunction("Add", OleVariant::ByRef(path));
    EXPECT_EQ(a.OleFunction("Documents").OleFunction("Count").AsInteger(), 1);
    EXPECT_EQ(b.OleFunction("Documents").OleFunction("Count").AsInteger(), 0);
    a.OleProcedure("Quit", false);
    EXPECT_EQ(b.OleFunction("Documents").OleFunction("Count").AsInteger(), 0);
}

TEST(WordServer, RegisteredWithSettingsShowsEachServerItStarts) {
    std::vector<std::shared_ptr<Server>> started;
    register_word_server(Word::memory(), [&](const std::shared_ptr<Server>& s) { started.push_back(s); });
    OleVariant a = CreateOleObject(kProgId);
    OleVariant b = CreateOleObject(kProgId);
    UnregisterOleClass(kProgId);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_NE(started[0], started[1]);
    OleVariant path = AnsiString::FromUtf8(SCRIBPAK_SOURCE_DIR "/tests/fixtures/plain.docx");
    b.OleFunction("Documents").OleFunction("Add", OleVariant::ByRef(path));
    b.OleProcedure("PrintOut");
    b.OleProcedure("Quit", false);
    EXPECT_TRUE(started[0]->printed().empty());
    ASSERT_EQ(started[1]->printed().size(), 1u);  // printed in memory, as the settings said
    EXPECT_TRUE(started[1]->has_quit());
}

TEST(WordServer, ShowingStartsTheViewerWithThePreviews) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    testing::write_script(dir.file("viewer"), "echo \"$@\" > " + dir.file("args.tmp") + "\nmv " + dir.file("args.tmp") +
                                                  " " + dir.file("args") + "\n");
    PrintSettings settings = Word::memory();
    settings.preview_dir = "-view";  // relative, and looks like an option
    settings.viewer = dir.file("viewer");
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    Word word(settings);
    word.add("tbl-2x2-table.docx");
    word.add("dx-LegacyForms.docx");
    word.app.OlePropertySet("Visible", true);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(word.server->written(), (std::vector<std::string>{"-view/Document1.docx", "-view/Document2.docx"}));
    // The viewer runs on its own; wait for what it wrote. It is given absolute paths.
    for (int i = 0; i < 500 && !std::filesystem::exists(dir.file("args")); ++i) ::usleep(10000);
    EXPECT_EQ(scribpak::testing::file_contents(dir.file("args")),
              dir.file("-view/Document1.docx") + " " + dir.file("-view/Document2.docx") + "\n");
}

TEST(WordServer, PrinterModeSendsAPdfToLp) {
    SKIP_WITHOUT_CORPUS();
    if (!libreoffice::available()) GTEST_SKIP() << "LibreOffice is not installed";
    TempDir dir;
    testing::write_script(dir.file("lp"), "echo \"$@\" > " + dir.file("lp-args") + "\nfor f; do :; done\ncp \"$f\" " +
                                              dir.file("printed.pdf") + "\necho 'request id is office-7 (1 file(s))'\n");
    testing::ScopedEnv soffice("SCRIBPAK_SOFFICE", libreoffice::find_soffice());
    testing::ScopedEnv path("PATH", dir.path() + ":" + std::getenv("PATH"));
    PrintSettings settings;
    settings.mode = PrintMode::Printer;
    settings.printer = "office";
    Word word(settings);
    word.add("tbl-2x2-table.docx");
    word.app.OleProcedure("PrintOut");
    EXPECT_EQ(scribpak::testing::file_contents(dir.file("printed.pdf")).substr(0, 5), "%PDF-");
    EXPECT_NE(scribpak::testing::file_contents(dir.file("lp-args")).find("-d office"),
              std::string::npos);
}

}  // namespace
}  // namespace scribpak::word

namespace scribpak::word {
namespace {

PrintSettings pdf_folder(const std::string& folder, std::size_t batch) {
    PrintSettings settings;
    settings.print_dir = folder;
    settings.pdf = true;
    settings.pdf_batch = batch;
    return settings;
}

// The real LibreOffice: the printout that fills a batch makes its PDFs, quit makes the rest.
TEST(WordServer, PdfsAreMadeInBatchesAsTheyPrint) {
    SKIP_WITHOUT_CORPUS();
    if (!libreoffice::available()) GTEST_SKIP() << "LibreOffice is not installed";
    TempDir dir;
    Word word(pdf_folder(dir.file("out"), 2));
    word.add("tbl-2x2-table.docx");
    for (int i = 0; i < 3; ++i) word.app.OleProcedure("PrintOut");
    EXPECT_EQ(scribpak::testing::file_contents(dir.file("out/0002-Document1.pdf")).substr(0, 5),
              "%PDF-");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/0003-Document1.pdf")));
    word.app.OleProcedure("Quit", false);
    EXPECT_EQ(scribpak::testing::file_contents(dir.file("out/0003-Document1.pdf")).substr(0, 5),
              "%PDF-");
    auto written = word.server->written();
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written.size(), 6u);
    EXPECT_EQ(written[0], dir.file("out/0001-Document1.docx"));
    EXPECT_EQ(written[1], dir.file("out/0001-Document1.pdf"));
}

// A failing LibreOffice: the printout that makes the batch raises, naming its document; what is
// still waiting at the end raises from Quit.
TEST(WordServer, PdfFailuresRaiseFromPrintOutAndQuit) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    testing::ScopedEnv soffice("SCRIBPAK_SOFFICE", "/bin/false");
    {
        Word word(pdf_folder(dir.file("one"), 1));
        word.add("tbl-2x2-table.docx");
        auto [code, message] = failure([&] { word.app.OleProcedure("PrintOut"); });
        EXPECT_EQ(code, OleErrorCode::ServerException);
        EXPECT_NE(message.find(dir.file("one/0001-Document1.docx") + " to pdf: soffice exited with code 1"),
                  std::string::npos) << message;
        EXPECT_EQ(word.server->written(), std::vector<std::string>{dir.file("one/0001-Document1.docx")});
    }
    Word word(pdf_folder(dir.file("two"), 5));
    word.add("tbl-2x2-table.docx");
    word.app.OleProcedure("PrintOut");
    auto [code, message] = failure([&] { word.app.OleProcedure("Quit", false); });
    EXPECT_NE(message.find("0001-Document1.docx to pdf"), std::string::npos) << message;
    EXPECT_TRUE(word.server->has_quit());
}

}  // namespace
}  // namespace scribpak::word
