#include "platform/word/package/package.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/rtl/exceptions.h"
#include "platform/word/package/detail/parallel_deflate.h"
#include "platform/word/package/detail/part_name.h"
#include "platform/word/programs/detail/process.h"
#include "tests/support/corpus_dir.h"
#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace scribpak::word {
namespace {

using namespace scribpak::testing;

std::string text_of_size(std::size_t n) {
    std::string s;
    s.reserve(n);
    for (std::size_t i = 0; s.size() < n; ++i) s += "<w:t>row " + std::to_string(i) + "</w:t>";
    s.resize(n);
    return s;
}

// Opens and reads every part; the message of the EDocumentError raised, or "" if none.
std::string load_error(const std::string& bytes, PackageLimits limits = {}) {
    try {
        auto package = Package::open_bytes(bytes, limits, "bad.docx");
        for (const auto& name : package->part_names()) package->read(name);
    } catch (const EDocumentError& e) {
        return e.what();
    }
    return "";
}

TEST(PackageWriter, RoundTripKeepsPartsAndOrder) {
    TempDir dir;
    const std::string big = text_of_size(3 << 20);
    {
        PackageWriter writer(dir.file("out.docx"));
        writer.add_part("[Content_Types].xml", "<Types/>");
        writer.add_part("word/empty.xml", "");
        auto stream = writer.begin_part("word/document.xml");
        for (std::size_t at = 0; at < big.size(); at += 100000) stream.write(big.substr(at, 100000));
        stream.close();
        writer.add_part("word/media/bild\xc3\xa4.png", std::string("\x89PNG\0\x01", 6));
        writer.commit();
    }
    auto package = Package::open_file(dir.file("out.docx"));
    EXPECT_EQ(package->part_names(),
              (std::vector<std::string>{"[Content_Types].xml", "word/empty.xml", "word/document.xml",
                                        "word/media/bild\xc3\xa4.png"}));
    EXPECT_EQ(package->read("[Content_Types].xml"), "<Types/>");
    EXPECT_EQ(package->read("word/empty.xml"), "");
    EXPECT_EQ(package->read("word/document.xml"), big);
    EXPECT_EQ(package->read("word/media/bild\xc3\xa4.png"), std::string("\x89PNG\0\x01", 6));
    EXPECT_EQ(package->display_name(), dir.file("out.docx"));
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"out.docx"});
}

// A streamed part is one stream below 512 KiB and deflated on several cores (when there are) from
// there: either way it reads back whole, CRC and sizes checked, whether it comes in one piece or many.
TEST(PackageWriter, StreamedPartsAroundTheParallelThresholdReadBack) {
    TempDir dir;
    constexpr std::size_t kFrom = 2 * ParallelDeflate::kChunk;
    for (std::size_t size : {kFrom - 1, kFrom, kFrom + 1, 5 * kFrom + 3})
        for (std::size_t piece : {size, std::size_t{65536}}) {
            const std::string text = text_of_size(size);
            const std::string path = dir.file(std::to_string(size) + "-" + std::to_string(piece) + ".docx");
            PackageWriter writer(path);
            auto stream = writer.begin_part("word/document.xml");
            for (std::size_t at = 0; at < text.size(); at += piece) stream.write(std::string_view(text).substr(at, piece));
            stream.close();
            writer.add_part("word/after.xml", "<after/>");
            writer.commit();
            auto package = Package::open_file(path);
            EXPECT_EQ(package->read("word/document.xml"), text) << path;
            EXPECT_EQ(package->read("word/after.xml"), "<after/>") << path;
        }
}

// What python's zipfile reads of a package: each part's name, size and CRC check, one a line.
std::string python_listing(const std::string& path) {
    auto r = run_process("python3",
                         {"-c",
                          "import sys, zipfile\n"
                          "z = zipfile.ZipFile(sys.argv[1])\n"
                          "bad = z.testzip()\n"
                          "for i in z.infolist(): print(i.filename, i.file_size, bad is None)\n",
                          path});
    EXPECT_TRUE(r.ok()) << r.err;
    return r.out;
}

// Zip64 records, for every value (above 0), from a low threshold (a streamed part passing it
// after its header was written moves on) or in local headers only: the engine and python's
// zipfile read every part.
TEST(PackageWriter, WritesZip64RecordsThatReadersTake) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    auto source = Package::open_file(scribpak::testing::corpus_dir() + "/dx-tables.docx");
    const std::string big = text_of_size(5 * ParallelDeflate::kChunk + 7);
    for (Zip64Records zip64 :
         {Zip64Records{0, false}, Zip64Records{1000, false}, Zip64Records{0xffffffff, true}}) {
        const std::string path = dir.file("zip64-" + std::to_string(zip64.above) + ".docx");
        auto write = [&](PackageWriter& writer) {
            writer.copy_part(*source, "[Content_Types].xml");
            writer.add_part("word/small.xml", "<small/>");
            for (std::size_t piece : {std::size_t{300}, big.size()}) {
                auto stream = writer.begin_part("word/streamed" + std::to_string(piece) + ".xml");
                for (std::size_t at = 0; at < big.size(); at += piece)
                    stream.write(std::string_view(big).substr(at, piece));
            }
            writer.add_deflated("word/deflated.xml", DeflatedPart(big));
            writer.commit();
        };
        PackageWriter to_file(path, zip64);
        write(to_file);
        std::string in_memory;
        PackageWriter to_memory(PackageWriter::InMemory{in_memory}, zip64);
        write(to_memory);
        const std::string bytes = file_contents(path);
        EXPECT_EQ(in_memory, bytes) << "written to memory and to " << path;
        EXPECT_EQ(bytes.find("PK\x06\x06") != std::string::npos, !zip64.every_local_header) << path;
        EXPECT_EQ(has_zip64_records(path), !zip64.every_local_header) << path;
        if (zip64.above == 1000) {  // a part's sizes only: no Zip64 end record
            PackageWriter one(dir.file("one-part.docx"), Zip64Records{big.size() - 1});
            one.add_part("word/document.xml", big);
            one.commit();
            EXPECT_EQ(file_contents(dir.file("one-part.docx")).find("PK\x06\x06"),
                      std::string::npos);
            EXPECT_TRUE(has_zip64_records(dir.file("one-part.docx")));
        }
        EXPECT_NE(bytes.find(std::string("\x01\x00\x10\x00", 4)), std::string::npos)
            << "no Zip64 field in " << path;
        auto package = Package::open_file(path);
        EXPECT_EQ(package->read("[Content_Types].xml"), source->read("[Content_Types].xml"));
        EXPECT_EQ(package->read("word/small.xml"), "<small/>");
        EXPECT_EQ(package->read("word/streamed300.xml"), big);
        EXPECT_EQ(package->read("word/streamed" + std::to_string(big.size()) + ".xml"), big);
        EXPECT_EQ(package->read("word/deflated.xml"), big);
        const std::string n = std::to_string(big.size());
        EXPECT_EQ(
            python_listing(path),
            "[Content_Types].xml " + std::to_string(source->entry("[Content_Types].xml")->size) +
                " True\nword/small.xml 8 True\nword/streamed300.xml " + n + " True\nword/streamed" +
                n + ".xml " + n + " True\nword/deflated.xml " + n + " True\n");
    }
    // Below the threshold nothing changes: no Zip64 record at all.
    PackageWriter writer(dir.file("classic.docx"));
    writer.add_part("word/small.xml", "<small/>");
    writer.commit();
    const std::string classic = file_contents(dir.file("classic.docx"));
    EXPECT_EQ(classic.find("PK\x06\x06"), std::string::npos);
    EXPECT_FALSE(has_zip64_records(dir.file("classic.docx")));
    EXPECT_FALSE(has_zip64_records(dir.file("absent.docx")));
    EXPECT_EQ(classic.find(std::string("\x01\x00\x10\x00", 4)), std::string::npos);
}

TEST(Package, NamesCompareIgnoringCaseAndLeadingSlash) {
    auto package = Package::open_bytes(build_zip({ZipEntry::deflated("Word/Document.xml", "x")}));
    EXPECT_TRUE(package->has("word/document.xml"));
    EXPECT_TRUE(package->has("/WORD/DOCUMENT.XML"));
    EXPECT_FALSE(package->has("word/document.xm"));
    EXPECT_EQ(package->read("/word/document.xml"), "x");
    EXPECT_EQ(package->entry("word/document.xml")->name, "Word/Document.xml");
    // same_part_name says what comparing the folded names says.
    const std::pair<const char*, const char*> pairs[] = {
        {"[Content_Types].xml", "/[content_types].XML"},
        {"a", "/a"},
        {"/a", "a"},
        {"a", "b"},
        {"word/x", "word/x/"},
        {"", "/"},
        {"//a", "/a"},
        {"\xc3\x89", "\xc3\xa9"}};
    for (const auto& [a, b] : pairs)
        EXPECT_EQ(same_part_name(a, b), fold_part_name(a) == fold_part_name(b)) << a << " " << b;
}

TEST(Package, ReadsZip64Records) {
    auto package = Package::open_bytes(build_zip({ZipEntry::deflated("[Content_Types].xml", "<Types/>"),
                                                  ZipEntry::deflated("word/document.xml", "<w:document/>")},
                                                 true));
    EXPECT_EQ(package->part_names().size(), 2u);
    EXPECT_EQ(package->read("word/document.xml"), "<w:document/>");
}

TEST(PackageWriter, CopyPartReusesStoredBytes) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    // A real document saved by a word processor: its parts must come out byte for byte.
    std::string corpus = scribpak::testing::corpus_dir() + "/dx-tables.docx";
    auto source = Package::open_file(corpus);
    {
        PackageWriter writer(dir.file("copy.docx"));
        for (const auto& name : source->part_names()) writer.copy_part(*source, name);
        writer.commit();
    }
    auto copy = Package::open_file(dir.file("copy.docx"));
    ASSERT_EQ(copy->part_names(), source->part_names());
    for (const auto& name : source->part_names()) {
        const PackageEntry* from = source->entry(name);
        const PackageEntry* to = copy->entry(name);
        EXPECT_EQ(copy->raw(*to), source->raw(*from)) << name;
        EXPECT_EQ(to->crc32, from->crc32) << name;
        EXPECT_EQ(to->method, from->method) << name;
        EXPECT_EQ(copy->read(name), source->read(name)) << name;
    }
}

TEST(Package, ReadsEveryCorpusDocument) {
    SKIP_WITHOUT_CORPUS();
    int seen = 0;
    for (const auto& file : std::filesystem::directory_iterator(scribpak::testing::corpus_dir())) {
        if (file.path().extension() != ".docx") continue;
        auto package = Package::open_file(file.path().string());
        EXPECT_TRUE(package->has("[Content_Types].xml")) << file.path();
        for (const auto& name : package->part_names()) package->read(name);
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

struct BadZip {
    const char* what;
    std::string bytes;
    std::string expected;  // part of the message, after "bad.docx: "
    PackageLimits limits = {};
};

std::vector<BadZip> bad_zips() {
    const std::string doc = "<w:document/>";
    const std::string good = build_zip({ZipEntry::deflated("[Content_Types].xml", "<Types/>"),
                                        ZipEntry::deflated("word/document.xml", doc)});
    auto with = [&](auto change) {
        ZipEntry e = ZipEntry::deflated("word/document.xml", doc);
        change(e);
        return build_zip({e});
    };
    auto named = [&](std::string name) {
        return build_zip({ZipEntry::deflated(std::move(name), doc)});
    };
    std::vector<ZipEntry> many;
    for (int i = 0; i < 10001; ++i) many.push_back(ZipEntry::deflated("p" + std::to_string(i), ""));
    const std::string zeros(4 << 20, '\0');
    std::string moved_directory = good;
    moved_directory[moved_directory.size() - 6] = '\x7f';  // directory offset far past the end

    PackageLimits few_entries;
    few_entries.max_entries = 1;
    PackageLimits small_parts;
    small_parts.max_part_size = 8;
    PackageLimits small_total;
    small_total.max_total_size = 10;
    return {
        {"empty file", "", "not a zip package"},
        {"text file", "Hello, this is not a document at all.", "not a zip package"},
        {"truncated", good.substr(0, good.size() / 2), "central directory is missing"},
        {"directory outside the file", moved_directory, "central directory lies outside the file"},
        {"too many entries", good, "has 2 entries, more than the limit of 1", few_entries},
        {"thousands of entries", build_zip(many), "more than the limit of 10000"},
        {"duplicate names", build_zip({ZipEntry::deflated("word/a.xml", "1"),
                                       ZipEntry::deflated("WORD/A.xml", "2")}),
         "entry \"WORD/A.xml\" appears twice"},
        {"absolute name", named("/etc/passwd"), "entry \"/etc/passwd\" has an absolute name"},
        {"drive letter", named("C:/x.xml"), "entry \"C:/x.xml\" has an absolute name"},
        {"dot-dot segment", named("word/../../x.xml"), "has a \"..\" segment"},
        {"backslash", named("word\\x.xml"), "entry \"word\\x.xml\" has a backslash"},
        {"CRC mismatch", with([](ZipEntry& e) { e.crc ^= 1; }),
         "entry \"word/document.xml\" fails its CRC check"},
        {"unsupported method", with([](ZipEntry& e) { e.method = 14; }),
         "entry \"word/document.xml\" uses compression method 14"},
        {"encrypted", with([](ZipEntry& e) { e.flags = 1; }), "entry \"word/document.xml\" is encrypted"},
        {"local name differs", with([](ZipEntry& e) { e.local_name = "word/other.xml"; }),
         "different name in its local header"},
        {"truncated compressed data", with([](ZipEntry& e) { e.stored.resize(e.stored.size() / 2); }),
         "truncated compressed data"},
        {"garbage compressed data", with([](ZipEntry& e) { e.stored = std::string(20, '\xff'); }),
         "corrupt compressed data"},
        {"inflates past its declared size", with([](ZipEntry& e) { e.size = 4; }),
         "inflates to more than its declared 4 bytes"},
        {"inflates short of its declared size", with([](ZipEntry& e) { e.size = 100; }),
         "inflates to 13 bytes instead of its declared 100"},
        {"part over the size limit", good, "entry \"word/document.xml\" inflates to 13 bytes, more than the limit of 8", small_parts},
        {"all parts over the total limit", good, "more than the limit of 10 bytes in all", small_total},
        {"zip bomb", build_zip({ZipEntry::deflated("word/document.xml", zeros)}),
         "times its compressed size, more than the limit of 1000"},
        {"stored with two sizes", with([](ZipEntry& e) { e.method = 0; e.stored = "abc"; e.size = 4; }),
         "stored with differing sizes"},
    };
}

TEST(Package, RejectsBadInputWithClearErrors) {
    for (const BadZip& bad : bad_zips()) {
        std::string message = load_error(bad.bytes, bad.limits);
        EXPECT_NE(message.find("bad.docx: " ), std::string::npos) << bad.what << ": " << message;
        EXPECT_NE(message.find(bad.expected), std::string::npos)
            << bad.what << ": got \"" << message << "\"";
    }
}

// Zip tools read a package followed by stray bytes (a byte added by a transfer, a signature
// block); the end record is found anywhere in the last 64 KiB + 22 bytes. A directory that is
// really missing or does not lie where the record says still fails.
TEST(Package, ReadsAPackageFollowedByStrayBytes) {
    const std::vector<ZipEntry> entries{ZipEntry::deflated("[Content_Types].xml", "<Types/>"),
                                        ZipEntry::deflated("word/document.xml", "<w:document/>")};
    for (bool zip64 : {false, true})
        for (const std::string& tail :
             {std::string(1, '\0'), std::string("\r\n"), std::string(65000, 'x')}) {
            auto package = Package::open_bytes(build_zip(entries, zip64) + tail, {}, "tail.docx");
            EXPECT_EQ(package->read("word/document.xml"), "<w:document/>") << zip64 << tail.size();
        }
    const std::string good = build_zip(entries);
    // A stray end record after the package's own does not hide it.
    EXPECT_EQ(load_error(good + good.substr(good.size() - 22)), "");
    EXPECT_THAT(load_error(good + std::string(70000, 'x')),
                HasSubstr("central directory is missing"));
    std::string moved_directory = good;
    moved_directory[moved_directory.size() - 6] = '\x7f';
    EXPECT_THAT(load_error(moved_directory + "\n"),
                HasSubstr("central directory lies outside the file"));
    std::string no_directory = good;
    no_directory[no_directory.size() - 10] ^= 1;  // the directory's size, one byte off
    EXPECT_THAT(load_error(no_directory + "\n"), HasSubstr("bad.docx: the zip central directory"));
}

TEST(Package, EveryTruncationFailsCleanly) {
    const std::string good = build_zip({ZipEntry::deflated("[Content_Types].xml", "<Types/>"),
                                        ZipEntry::deflated("word/document.xml", text_of_size(500))});
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_NE(load_error(good.substr(0, n)), "") << "cut at " << n;
    EXPECT_EQ(load_error(good), "");
}

TEST(Package, OpenFileReportsWhatIsNotARegularFile) {
    EXPECT_ERROR(Package::open_file("/nonexistent/t.docx"), EInOutError,
                 "cannot read /nonexistent/t.docx: No such file or directory");
    TempDir dir;
    EXPECT_ERROR(Package::open_file(dir.path()), EInOutError,
                 "cannot read " + dir.path() + ": Is a directory");
    // A FIFO with no writer would block a plain open for ever.
    const std::string fifo = dir.file("t.docx");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_ERROR(Package::open_file(fifo), EInOutError,
                 "cannot read " + fifo + ": Invalid argument");
}

TEST(PackageWriter, RejectsBadNamesAndMisuse) {
    TempDir dir;
    PackageWriter writer(dir.file("x.docx"));
    writer.add_part("word/a.xml", "a");
    EXPECT_THROW(writer.add_part("WORD/A.XML", "b"), EDocumentError);
    EXPECT_THROW(writer.add_part("../a.xml", "b"), EDocumentError);
    EXPECT_THROW(writer.add_part("/a.xml", "b"), EDocumentError);
    {
        auto stream = writer.begin_part("word/b.xml");
        EXPECT_THROW(writer.add_part("word/c.xml", "c"), EInvalidOperation);
        EXPECT_THROW(writer.commit(), EInvalidOperation);
        stream.write("b");
    }  // closed by its destructor
    writer.commit();
    EXPECT_THROW(writer.add_part("word/d.xml", "d"), EInvalidOperation);
    auto package = Package::open_file(dir.file("x.docx"));
    EXPECT_EQ(package->part_names(), (std::vector<std::string>{"word/a.xml", "word/b.xml"}));
    EXPECT_EQ(package->read("word/b.xml"), "b");
}

TEST(PackageWriter, LeavesNothingWithoutCommit) {
    TempDir dir;
    {
        PackageWriter writer(dir.file("x.docx"));
        writer.add_part("word/a.xml", "a");
    }
    EXPECT_TRUE(dir.listing().empty());
}

TEST(PackageWriter, UnwritableFolderNamesIt) {
    EXPECT_ERROR(PackageWriter writer("/nonexistent-folder/report.docx"), EInOutError,
                 "cannot write /nonexistent-folder/report.docx: No such file or directory");
}

}  // namespace
}  // namespace scribpak::word
