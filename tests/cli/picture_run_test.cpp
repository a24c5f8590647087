// scribix run --per-record puts the record's images into the picture content controls named as
// its fields.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/word/package/package.h"
#include "tests/cli/output_lines.h"
#include "tests/cli/scribix_program.h"
#include "tests/support/docx.h"
#include "tests/support/temp_dir.h"
#include "tests/word/picture_fixtures.h"

namespace {

using namespace scribpak::testing;
using scribpak::word::Package;
using scribpak::word::ProcessResult;

// Three records: a logo file beside the database (not in the current folder) and a photo BLOB;
// a logo that does not exist and a BLOB whose header claims 100000 x 100000 pixels; no images.
void make_db(const std::string& path, const std::string& photo, const std::string& huge) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE people (id INTEGER, LOGO TEXT, photo BLOB)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO people VALUES (?, ?, ?)", -1, &insert, nullptr);
    struct Row {
        const char* logo;
        const std::string* photo;
    };
    const Row rows[] = {{"pictures/logo.png", &photo}, {"missing.png", &huge}, {"", nullptr}};
    int id = 1;
    for (const Row& row : rows) {
        sqlite3_bind_int(insert, 1, id++);
        sqlite3_bind_text(insert, 2, row.logo, -1, SQLITE_STATIC);
        if (row.photo)
            sqlite3_bind_blob(insert, 3, row.photo->data(), int(row.photo->size()), SQLITE_STATIC);
        else
            sqlite3_bind_null(insert, 3);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at) ++n;
    return n;
}

TEST(PictureRun, ImagesFromPathsAndBlobsPlaceholdersForTheRest) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("data/pictures"));
    scribpak::testing::write_file(dir.file("data/pictures/logo.png"), png_header(300, 100));
    make_db(dir.file("data/people.db"), png_header(100, 100), png_header(100000, 100000));
    const std::string row = "<w:tr>" + scribpak::testing::text_cell("") + "</w:tr>";
    scribpak::testing::write_docx_with_body(
        dir.file("t.docx"), scribpak::testing::kControls + "<w:tbl>" + row + row + "</w:tbl>");
    ProcessResult r =
        scribix_run({"--template", dir.file("t.docx"), "--db", dir.file("data/people.db"), "--sql",
                     "select * from people order by id", "--per-record", "--merge-fields", "--out",
                     dir.file("out"), "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err,
              "scribix run: warning: table 1 has 1 columns and the dataset 3 fields; these are not "
              "written: LOGO, "
              "photo\n"
              "scribix run: warning: 2 images were not put in (their placeholders are kept): "
              "missing.png (no such "
              "file); record 2, field photo (the image's header gives 100000 x 100000 pixels, more "
              "than the limit "
              "of 200000000)\n");
    const std::vector<std::string> files = Lines(r.out);
    ASSERT_EQ(files.size(), 3u);
    const std::vector<std::size_t> images = {2, 0, 0};  // media parts in each document
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto package = Package::open_file(files[i]);
        std::size_t media = 0;
        for (const std::string& name : package->part_names())
            media += name.starts_with("word/media/");
        EXPECT_EQ(media, images[i]) << files[i];
        const std::string main = package->read("word/document.xml");
        EXPECT_EQ(count(main, "showingPlcHdr"), i == 0 ? 0u : 1u) << files[i];
        EXPECT_EQ(count(main, "Click to add a picture"), i == 0 ? 0u : 1u) << files[i];
    }
    // The logo (3:1) fills the width of its 2 by 1 inch frame.
    EXPECT_NE(Package::open_file(files[0])
                  ->read("word/document.xml")
                  .find("<wp:extent cx=\"1828800\" cy=\"609600\"/>"),
              std::string::npos);
}

// The invoices example's template as LibreOffice saved it (titles on nested controls): each
// invoice shows the logo file and its first product's BLOB, with its lines.
TEST(PictureRun, InvoicesFromALibreOfficeTemplate) {
    TempDir dir;
    const std::string example = SCRIBPAK_SOURCE_DIR "/examples/invoices/";
    ProcessResult r = scribix_run(
        {"--template", SCRIBPAK_SOURCE_DIR "/tests/fixtures/invoice-libreoffice.docx", "--db",
         example + "invoices.db", "--sql", "select * from invoices order by id", "--per-record",
         "--detail-sql", "select 品名, 数量, 单价, 金额 from invoice_lines where order_id = :id",
         "--out", dir.file("out"), "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "scribix run: 3 documents, 7 detail rows\n");
    const std::vector<std::string> files = Lines(r.out);
    ASSERT_EQ(files.size(), 3u);
    const std::string product[] = {"brush.png", "ink.jpeg", "brush.png"};
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto package = Package::open_file(files[i]);
        EXPECT_EQ(package->read("word/media/scribpak-image1.png"),
                  scribpak::testing::file_contents(example + "logo.png"));
        const std::string ext = product[i].substr(product[i].find('.'));
        EXPECT_EQ(package->read("word/media/scribpak-image2" + ext),
                  scribpak::testing::file_contents(example + product[i]))
            << files[i];
        EXPECT_EQ(count(package->read("word/document.xml"), "showingPlcHdr"), 0u);
    }
}

}  // namespace
