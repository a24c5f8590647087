/*
 * Checks conversion through soffice in three settings: with the installed LibreOffice, with a fake
 * shell script, and with no program at all. The real one shows that documents and their text
 * survive the trip to PDF and to and from binary Word, and is skipped where it is not installed.
 * The fake stands in through SCRIBPAK_SOFFICE and makes batching, name clashes and failures cheap
 * to provoke, since it copies files and logs its runs. Settings that tests share through the
 * environment are held by scoped objects, so one test does not leak into the next.
 */
#include "platform/word/programs/libreoffice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/rtl/exceptions.h"
#include "platform/word/package/package.h"
#include "platform/word/programs/detail/process.h"
#include "tests/support/corpus_dir.h"
#include "tests/support/docx.h"
#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"
#include "tests/word/fake_program.h"

namespace scribpak::word {
namespace {

using namespace scribpak::testing;
using testing::WithoutLibreOffice;
using testing::write_script;

// Uses EXPECT because gtest's ASSERT macros work only in functions returning void. If pdftotext
// fails, the output so far is returned and the caller's search reports a second failure.
std::string pdf_text(const std::string& pdf) {
    auto r = run_process("pdftotext", {pdf, "-"});
    EXPECT_TRUE(r.ok()) << r.err;
    return r.out;
}

// The real LibreOffice, in as few runs as possible: each costs seconds.
TEST(LibreOffice, ConvertsToPdfAndFromBinaryWord) {
    SKIP_WITHOUT_CORPUS();
    if (!libreoffice::available()) GTEST_SKIP() << "LibreOffice is not installed";
    TempDir dir;
    // An empty cache of its own forces the first docx_from_binary call to convert, whatever
    // earlier runs left behind. The last check relies on that call having filled it.
    ScopedEnv cache("XDG_CACHE_HOME", dir.file("cache"));
    // The space in the name checks that a path reaches soffice as one argument and comes back
    // intact in the output's name.
    write_file(
        dir.file("made here.docx"),
        docx_with_body("<w:p><w:r><w:t>Hello scribpak \xe4\xbd\xa0\xe5\xa5\xbd</w:t></w:r></w:p>"));
    {  // a real document, its parts copied as stored
        auto source = Package::open_file(scribpak::testing::corpus_dir() + "/par-alignment.docx");
        PackageWriter writer(dir.file("corpus.docx"));
        for (const auto& name : source->part_names()) writer.copy_part(*source, name);
        writer.commit();
    }
    {  // the same document with Zip64 local headers, its main part streamed (LibreOffice 7.4
       // refuses a Zip64 central directory, so a package past 4 GiB is not a document it opens)
        auto source = Package::open_file(dir.file("made here.docx"));
        PackageWriter writer(dir.file("zip64.docx"), Zip64Records{.every_local_header = true});
        for (const auto& name : source->part_names()) {
            // The main part is unpacked and written anew while the others are copied, so the
            // package mixes both ways of writing an entry.
            if (name != "word/document.xml")
                writer.copy_part(*source, name);
            else
                writer.begin_part(name).write(source->read(name));
        }
        writer.commit();
    }

    // The three inputs share one run. The test does not create the output directory, so convert
    // has to.
    auto pdfs = libreoffice::convert(
        {dir.file("made here.docx"), dir.file("corpus.docx"), dir.file("zip64.docx")}, "pdf",
        dir.file("out"));
    // Compares the order too: results stand in the order of the inputs, which the indexes below
    // depend on.
    ASSERT_EQ(pdfs,
              (std::vector<std::string>{dir.file("out/made here.pdf"), dir.file("out/corpus.pdf"),
                                        dir.file("out/zip64.pdf")}));
    EXPECT_NE(pdf_text(pdfs[0]).find("Hello scribpak \xe4\xbd\xa0\xe5\xa5\xbd"), std::string::npos);
    EXPECT_NE(pdf_text(pdfs[1]).find("Center aligned."), std::string::npos);
    EXPECT_NE(pdf_text(pdfs[2]).find("Hello scribpak \xe4\xbd\xa0\xe5\xa5\xbd"), std::string::npos);

    // The binary input is made on the spot from the .docx above, so its text is known when it
    // comes back as .docx.
    auto docs = libreoffice::convert({dir.file("made here.docx")}, "doc", dir.file("binary"));
    std::string docx = libreoffice::docx_from_binary(docs.front());
    // rfind with position 0 can match only at the start, so this asks whether the path begins with
    // the cache directory.
    EXPECT_EQ(docx.rfind(dir.file("cache/scribpak/"), 0), 0u) << docx;
    auto package = Package::open_file(docx);
    EXPECT_NE(package->read("word/document.xml").find("Hello scribpak"), std::string::npos);

    // Cached: no soffice needed the second time.
    WithoutLibreOffice gone;
    EXPECT_EQ(libreoffice::docx_from_binary(docs.front()), docx);
}

// A fake soffice that copies each input to OUTDIR/NAME.EXT, fails on names starting with "bad",
// and counts its runs.
class LibreOfficeFake : public ::testing::Test {
protected:
    // The environment variable already names the script when this runs, since members are
    // initialized before SetUp. The file only has to exist before a test calls convert.
    void SetUp() override {
        // For "--convert-to txt --outdir out a/x.docx", the extra shift steps over each option's
        // value, and ${f%.*} turns x.docx into x, giving out/x.txt. A bad input writes to standard
        // error but the script still exits with 0, so the failure shows only in the missing
        // output.
        write_script(dir.file("soffice"),
                     "echo run >> \"$(dirname \"$0\")/runs\"\n"
                     "while [ $# -gt 0 ]; do\n"
                     "  case \"$1\" in\n"
                     "    --convert-to) ext=$2; shift;;\n"
                     "    --outdir) out=$2; shift;;\n"
                     "    -*) ;;\n"
                     "    */bad*) echo 'Error: source file could not be loaded' >&2;;\n"
                     "    *) f=$(basename \"$1\"); cp \"$1\" \"$out/${f%.*}.$ext\";;\n"
                     "  esac\n"
                     "  shift\n"
                     "done\n");
        std::filesystem::create_directories(dir.file("a"));
        std::filesystem::create_directories(dir.file("b"));
        // Each file holds its own relative name, so the content of an output tells which input it
        // was copied from.
        for (const char* name : {"a/x.docx", "b/x.docx", "a/y.docx", "a/bad.docx"})
            std::ofstream(dir.file(name)) << name;
    }
    // The script appends one line per start to a file beside itself, so the newlines are the
    // number of runs. Inputs are not counted.
    int runs() const {
        std::string text = file_contents(dir.file("runs"));
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }
    // Must stay above soffice, whose initializer calls dir.file().
    TempDir dir;
    ScopedEnv soffice{"SCRIBPAK_SOFFICE", dir.file("soffice")};
};

// Both x.docx inputs would become out/x.txt, so they cannot go into the same run, while y.docx can
// join either. That makes 2 runs for 3 inputs.
TEST_F(LibreOfficeFake, BatchesInputsAndSplitsSameNames) {
    auto out = libreoffice::convert({dir.file("a/x.docx"), dir.file("a/y.docx"), dir.file("b/x.docx")},
                                    "txt", dir.file("out"));
    EXPECT_EQ(runs(), 2);
    // One result per input, even though two of them name the same file and only two files exist.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1], dir.file("out/y.txt"));
    EXPECT_EQ(file_contents(out[1]), "a/y.docx");
    // Same output name: the later input wins, as when converting one after the other.
    EXPECT_EQ(file_contents(dir.file("out/x.txt")), "b/x.docx");
    // Nothing but the outputs is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("out")), {}), 2);
}

// Each output is checked; those made are kept and reported even when another one fails.
TEST_F(LibreOfficeFake, FailureSaysWhichFileAndWhy) {
    struct Case {
        std::string ext, failing, said;
        std::vector<std::string> made;
    };
    // In the first case y.docx is copied and accepted, and bad.docx leaves no output. In the
    // second the copy of y.docx exists but holds plain text, so it is rejected and does not count
    // as made. Both inputs fail there, and the message names the first.
    const std::vector<Case> cases = {
        {"txt", "a/bad.docx", "Error: source file could not be loaded", {dir.file("out/y.txt")}},
        {"pdf", "a/y.docx", "what it wrote is not a pdf file", {}},  // the fake copies: no PDF
    };
    for (const Case& c : cases) {
        std::vector<std::string> made;
        // The list is passed by pointer because the call ends in an exception and has no return
        // value to carry the files already made.
        EXPECT_ERROR(libreoffice::convert({dir.file("a/y.docx"), dir.file("a/bad.docx")}, c.ext,
                                          dir.file("out"), &made),
                     EDocumentError,
                     "LibreOffice could not convert " + dir.file(c.failing) + " to " + c.ext +
                         ": " + c.said);
        EXPECT_EQ(made, c.made);
    }
    // An input that does not exist ends in the same exception type; the wording is left open here.
    EXPECT_THROW(libreoffice::convert({dir.file("a/none.docx")}, "pdf", dir.file("out")), EDocumentError);
}

// Neither path needs to exist, because the missing program is reported first. The message names
// the first input and counts the rest: two inputs give "and 1 more".
TEST(LibreOfficeMissing, SaysWhatItIsNeededFor) {
    WithoutLibreOffice gone;
    EXPECT_FALSE(libreoffice::available());
    EXPECT_ERROR(libreoffice::convert({"/tmp/a.doc", "/tmp/b.doc"}, "docx", "/tmp"), EDocumentError,
                 "LibreOffice (soffice) is not installed; it is needed to convert "
                 "/tmp/a.doc and 1 more to docx");
}

}  // namespace
}  // namespace scribpak::word
