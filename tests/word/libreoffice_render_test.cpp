// What the engine saves is opened by LibreOffice and shows the written text.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "platform/word/model/detail/template.h"
#include "platform/word/model/document.h"
#include "platform/word/package/detail/parallel_deflate.h"
#include "platform/word/package/package.h"
#include "platform/word/programs/detail/process.h"
#include "platform/word/programs/libreoffice.h"
#include "tests/support/temp_dir.h"
#include "tests/word/corpus.h"
#include "tests/word/fake_program.h"

namespace scribpak::word {
namespace {

using scribpak::testing::TempDir;

// The corpus document with the largest table rows gets enough of them for its main part to be
// deflated in chunks.
constexpr const char* kLargeRows = "dx-fields_separator_missing.docx";
// This count is a plain guess at enough, not derived from the chunk size. The check on main->size
// further down shows whether it still suffices, so a larger ParallelDeflate::kChunk may need more
// rows here.
constexpr int kRowsForChunks = 1000;

// Every corpus document with a table gets a marker in a cell and in an appended row; the whole
// batch goes through one LibreOffice run.
TEST(LibreOfficeRender, SavedCorpusConvertsAndShowsWrittenText) {
    SKIP_WITHOUT_CORPUS();
    if (!libreoffice::available()) GTEST_SKIP() << "LibreOffice is not installed";
    TempDir dir;
    std::vector<std::string> saved;
    std::vector<std::string> markers;
    std::string large_file;
    for (const auto& path : testing::corpus_files()) {
        Document doc(Template::open_file(path));
        if (doc.table_count() == 0) continue;
        // Numbers the documents kept, not those of the corpus, since documents without a table are
        // skipped. docN.docx, the marker with N and the PDF at index N therefore belong together.
        const std::string n = std::to_string(saved.size());
        const bool large = path == testing::corpus_file(kLargeRows);
        // These rows go in before the rows are counted, so that the marker still lands in the last
        // row of the table.
        if (large)
            for (int i = 0; i < kRowsForChunks; ++i) doc.add_row(1);
        // Taken before the next add_row, so rows + 1 is the row which that call appends: a table
        // of 2 rows gets its marker in row 3, and the same table with the extra rows in row 1003.
        int rows = doc.row_count(1);
        doc.add_row(1);
        doc.set_cell_text(1, rows + 1, 1, std::string_view("appended" + n + " \xe4\xb8\xad\xe6\x96\x87"));
        saved.push_back(dir.file("doc" + n + ".docx"));
        if (large) large_file = saved.back();
        // The written text has a space before the two Chinese characters and the marker has none,
        // because white space is removed from the PDF's text before the search. The characters
        // after the number also close it: the marker of document 1 cannot match "appended10".
        markers.push_back("appended" + n + "\xe4\xb8\xad\xe6\x96\x87");
        doc.save(saved.back());
    }
    ASSERT_FALSE(saved.empty());
    // If the named document left the corpus or lost its table, the chunked case would drop out of
    // the batch unnoticed without this check.
    ASSERT_FALSE(large_file.empty()) << kLargeRows << " is not in the corpus";
    auto large_package = Package::open_file(large_file);
    const PackageEntry* main = large_package->entry("word/document.xml");
    ASSERT_NE(main, nullptr);
    EXPECT_GT(main->size, 2 * ParallelDeflate::kChunk) << "too small to be deflated in chunks";
    auto pdfs = libreoffice::convert(saved, "pdf", dir.file("pdf"));
    // Must stop the test on a mismatch, as the loop uses one index for pdfs, markers and saved.
    ASSERT_EQ(pdfs.size(), saved.size());
    for (std::size_t i = 0; i < pdfs.size(); ++i) {
        // The "-" makes pdftotext write to standard output, which run_process collects in out.
        auto text = run_process("pdftotext", {pdfs[i], "-"});
        ASSERT_TRUE(text.ok()) << text.err;
        // Narrow columns wrap the text anywhere, so compare without white space.
        std::erase_if(text.out, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
        EXPECT_NE(text.out.find(markers[i]), std::string::npos) << saved[i];
    }
}

// LibreOffice first makes the .doc from a corpus document, then the engine opens that file as a
// template, fills a cell and saves a .docx. Reading the saved file back shows that the binary
// format was needed for input alone.
TEST(LibreOfficeRender, Word97TemplateIsConverted) {
    SKIP_WITHOUT_CORPUS();
    if (!libreoffice::available()) GTEST_SKIP() << "LibreOffice is not installed";
    TempDir dir;
    // Keeps the .docx converted from the .doc out of the user's own cache. Declared after dir, so
    // the variable is restored before the directory object is destroyed.
    testing::ScopedEnv cache("XDG_CACHE_HOME", dir.file("cache"));
    auto doc_file = libreoffice::convert({testing::corpus_file("tbl-2x2-table.docx")}, "doc", dir.path()).front();
    Document doc(Template::open_file(doc_file));
    // The calls below address table 1, so there is no point in going on without it.
    ASSERT_EQ(doc.table_count(), 1);
    EXPECT_EQ(doc.row_count(1), 2);
    doc.set_cell_text(1, 1, 1, std::string_view("from a .doc"));
    doc.save(dir.file("out.docx"));
    EXPECT_EQ(Document(Template::open_file(dir.file("out.docx"))).cell_text(1, 1, 1), "from a .doc");
}

}  // namespace
}  // namespace scribpak::word

#include "platform/word/server/server.h"

namespace scribpak::word {
namespace {

// With pdf set, a printout writes its .docx at once and leaves the PDF for later. The directory is
// listed before and after quit() to show that quit() is what makes the waiting PDFs.
TEST(LibreOfficeRender, PrintedPdfsWaitingAtQuitAreMadeThen) {
    SKIP_WITHOUT_CORPUS();
    if (!libreoffice::available()) GTEST_SKIP() << "LibreOffice is not installed";
    TempDir dir;
    PrintSettings settings;
    settings.print_dir = dir.path();
    settings.pdf = true;
    Server server(settings);
    for (int i = 0; i < 2; ++i) {
        server.add_document(testing::corpus_file("tbl-2x2-table.docx"))
            ->set_cell_text(1, 1, 1, std::string_view("printed" + std::to_string(i)));
        server.printout();
    }
    // Has to come before the listing: without this wait the saves might still be under way and the
    // .docx files absent.
    EXPECT_EQ(server.written().size(), 2u);  // once the saves have landed
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"0001-Document1.docx", "0002-Document2.docx"}));
    server.quit();
    // Each PDF takes the number and name of the .docx it was made from, so the two sort next to
    // each other.
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"0001-Document1.docx", "0001-Document1.pdf",
                                                       "0002-Document2.docx", "0002-Document2.pdf"}));
    auto text = run_process("pdftotext", {dir.file("0002-Document2.pdf"), "-"});
    // The loop counts from 0 and the printouts from 1, hence "printed1" in the file numbered 0002.
    EXPECT_NE(text.out.find("printed1"), std::string::npos);
}

}  // namespace
}  // namespace scribpak::word
