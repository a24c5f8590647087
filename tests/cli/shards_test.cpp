// scribix run --shard and scribix shards check: a per-record run split into shards, each with its
// manifest, checked whole and made whole again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/word/model/document.h"
#include "platform/word/programs/detail/process.h"
#include "platform/word/programs/libreoffice.h"
#include "tests/cli/output_lines.h"
#include "tests/cli/scribix_child.h"
#include "tests/cli/scribix_program.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace scribpak::testing;
using scribpak::word::Document;
using scribpak::word::ProcessResult;
using scribpak::word::run_process;

constexpr int kRecords = 30;
constexpr const char* kHalfSha256 =
    "a11ae06469c63740d7b0ecf802f282a0d46e94f31a654dfcd3c0dc6dc277f904";

std::string Name(int position) {
    char name[32];
    std::snprintf(name, sizeof name, "%08d.docx", position);
    return name;
}

class Shards : public ::testing::Test {
protected:
    Shards() { WriteSource(kRecords); }
    void WriteSource(int records) {
        std::ofstream csv(dir_.file("data.csv"));
        csv << "id,customer,city\n";
        for (int i = 1; i <= records; ++i) csv << i << ",c" << i % 4 << ",x\n";
    }
    std::vector<std::string> Args(const std::vector<std::string>& more) const {
        std::vector<std::string> args = {"run", "--template", kReport, "--csv", dir_.file("data.csv"),
                                         "--per-record", "--out", out_, "--quiet"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    ProcessResult Run(const std::vector<std::string>& more) { return run_process(SCRIBIX_PATH, Args(more)); }
    ProcessResult Check() { return run_process(SCRIBIX_PATH, {"shards", "check", out_}); }
    std::set<std::string> Documents() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(out_))
            if (e.path().extension() == ".docx") names.insert(e.path().filename().string());
        return names;
    }

    TempDir dir_;
    const std::string out_ = dir_.file("out");
};

// Four shards make each record's document once, named by position, whatever N is.
TEST_F(Shards, EveryRecordOnceAcrossTheShards) {
    for (int k = 0; k < 4; ++k) {
        ProcessResult r = Run({"--shard", std::to_string(k) + "/4"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        for (const std::string& line : Lines(r.out)) {
            const int position = std::stoi(fs::path(line).stem().string());
            EXPECT_EQ(position % 4, k) << line;
            EXPECT_EQ(Document::open(line)->cell_text(1, 2, 1), std::to_string(position));
        }
    }
    std::set<std::string> expected;
    for (int p = 1; p <= kRecords; ++p) expected.insert(Name(p));
    EXPECT_EQ(Documents(), expected);
    ProcessResult check = Check();
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("complete: 30 records"), std::string::npos) << check.out;
}

// A shard names the records it skips too, so a clash is numbered from every record before it:
// record 1000 is the 250th named c0.
TEST_F(Shards, AClashIsNumberedFromEveryRecordBeforeIt) {
    WriteSource(1500);
    ProcessResult r = Run({"--shard", "0/1000", "--name", "{customer}"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Lines(r.out), std::vector<std::string>{out_ + "/c0-250.docx"});
    EXPECT_EQ(Document::open(out_ + "/c0-250.docx")->cell_text(1, 2, 1), "1000");
}

// From SQLite, past the rows read before a thread reads ahead: a shard by position reads only its
// own records (the others are stepped over unread), one named by pattern names every record;
// each document holds its own record either way.
TEST_F(Shards, SqliteRecordsReadAheadReachTheirShard) {
    const std::string db = dir_.file("data.db");
    MakeSqliteFile(
        db,
        "CREATE TABLE t AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
        "WHERE i < 1000) SELECT i AS id, 'c' || (i % 4) AS customer, i * 0.5 AS half FROM n");
    for (const std::vector<std::string>& naming :
         {std::vector<std::string>{}, std::vector<std::string>{"--name", "{customer}-{id}"}}) {
        fs::remove_all(out_);
        std::vector<std::string> args = {"run", "--template", kReport, "--db", db, "--out", out_};
        for (const char* arg :
             {"--sql", "SELECT * FROM t ORDER BY id", "--per-record", "--quiet", "--shard", "5/8"})
            args.push_back(arg);
        args.insert(args.end(), naming.begin(), naming.end());
        ProcessResult r = run_process(SCRIBIX_PATH, args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const std::vector<std::string> made = Lines(r.out);
        EXPECT_EQ(made.size(), 125u);
        for (const std::string& line : made) {
            const std::string id = Document::open(line)->cell_text(1, 2, 1);
            EXPECT_EQ(std::stoi(id) % 8, 5) << line;
            if (!naming.empty()) {
                EXPECT_EQ(fs::path(line).stem().string().substr(3), id) << line;
            }
        }
    }
}

// A missing shard, a deleted document, a changed one and a cut manifest line are found; running
// the shards again makes only those (a changed one once it is removed), and --force makes a
// shard's documents again, once each.
TEST_F(Shards, CheckFindsWhatIsMissingAndARerunMakesIt) {
    for (int k : {0, 1}) ASSERT_EQ(Run({"--shard", std::to_string(k) + "/3"}).exit_code, 0);
    fs::remove(out_ + "/" + Name(3));
    std::ofstream(out_ + "/" + Name(4), std::ios::app) << "x";
    // A line cut by a kill, and one pointing out of the folder: neither is read.
    std::ofstream(dir_.file("elsewhere.docx")) << "x";
    std::ofstream(out_ + "/manifests/shard-1-of-3.jsonl", std::ios::app)
        << "{\"position\":4,\"file\":\"../elsewhere.docx\",\"status\":\"done\"}\n{\"position\":";
    ProcessResult check = Check();
    EXPECT_EQ(check.exit_code, 1);
    EXPECT_NE(check.out.find("18 of 30 records"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("missing 11: 2, 3 (" + Name(3) + " is gone), 5, 8"), std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("corrupt 1: 4 (" + Name(4)), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("run again: --shard 0/3 --shard 1/3 --shard 2/3"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("shard-1-of-3.jsonl has 2 unreadable lines"), std::string::npos) << check.out;

    ProcessResult r = Run({"--shard", "0/3"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Lines(r.out), std::vector<std::string>{out_ + "/" + Name(3)});
    // The changed document is no longer what the manifest recorded: it is left alone until removed.
    r = Run({"--shard", "1/3"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("the file there is not as the manifest recorded it"), std::string::npos)
        << r.err;
    fs::remove(out_ + "/" + Name(4));
    r = Run({"--shard", "1/3"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Lines(r.out), std::vector<std::string>{out_ + "/" + Name(4)});
    ASSERT_EQ(Run({"--shard", "2/3"}).exit_code, 0);
    EXPECT_EQ(Check().exit_code, 0) << Check().out;

    // Made again under names from a pattern: the position-named documents go, so each record
    // still has one.
    r = Run({"--shard", "2/3", "--force", "--name", "{customer}.docx"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Lines(r.out).size(), 10u);
    EXPECT_EQ(Documents().size(), static_cast<std::size_t>(kRecords));
    EXPECT_EQ(Document::open(out_ + "/c2.docx")->cell_text(1, 2, 1), "2");    // the first c2
    EXPECT_EQ(Document::open(out_ + "/c1-2.docx")->cell_text(1, 2, 1), "5");  // c1 after record 1
    EXPECT_EQ(Check().exit_code, 0) << Check().out;
}

// A task killed part way leaves a manifest of what it finished; run again, the shard is whole,
// with one document per record.
TEST_F(Shards, AKilledTaskIsMadeWhole) {
    constexpr int kMany = 200;
    WriteSource(kMany);
    const std::string manifest = out_ + "/manifests/shard-1-of-2.jsonl";
    auto made = [&] {
        std::ifstream in(manifest);
        int n = 0;
        for (std::string line; std::getline(in, line);) n += line.find("\"done\"") != std::string::npos;
        return n;
    };
    {
        ScribixChild child(Args({"--shard", "1/2"}));
        for (int wait = 0; wait < 15000 && made() < 5; ++wait) usleep(2000);
        child.Signal(SIGKILL);
        EXPECT_EQ(child.Wait(), -1);
    }
    ASSERT_LT(made(), kMany / 2) << "the task ended before it was killed";
    ProcessResult check = Check();
    EXPECT_EQ(check.exit_code, 1);
    EXPECT_NE(check.out.find("run again: --shard 0/2 --shard 1/2\n"), std::string::npos) << check.out;
    // A task killed after saving a document but before saying so: the record's own file (the
    // bytes its started line recorded) is replaced, not taken for a stranger's.
    std::ofstream(manifest, std::ios::app)
        << "{\"position\":199,\"file\":\"" << Name(199) << "\",\"size\":4,\"sha256\":\""
        << kHalfSha256 << "\",\"status\":\"started\"}\n";
    std::ofstream(out_ + "/" + Name(199)) << "half";
    for (const char* k : {"0/2", "1/2"}) ASSERT_EQ(Run({"--shard", k}).exit_code, 0) << k;
    check = Check();
    EXPECT_EQ(check.exit_code, 0) << check.out;
    EXPECT_EQ(Documents().size(), static_cast<std::size_t>(kMany));
}

// With --pdf, a document whose PDF a killed task never made is made again, PDF and all.
TEST_F(Shards, ARerunMakesTheMissingPdfs) {
    if (!scribpak::word::libreoffice::available()) GTEST_SKIP() << "LibreOffice is not installed";
    WriteSource(2);
    ASSERT_EQ(Run({"--shard", "0/1", "--pdf"}).exit_code, 0);
    fs::remove(out_ + "/00000002.pdf");
    ProcessResult r = Run({"--shard", "0/1", "--pdf"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{out_ + "/" + Name(2), out_ + "/00000002.pdf"}));
    EXPECT_TRUE(fs::exists(out_ + "/00000002.pdf"));
}

// A file in the way that the manifest does not give to the record is left alone: the record fails.
TEST_F(Shards, AFileInTheWayIsNeverReplaced) {
    fs::create_directories(out_);
    std::ofstream(out_ + "/" + Name(2)) << "someone else's";
    for (int run = 0; run < 2; ++run) {  // the failed attempt gives the file to nobody
        ProcessResult r = Run({"--shard", "0/1"});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find("in the way"), std::string::npos) << r.err;
    }
    std::ifstream kept(out_ + "/" + Name(2));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone else's");
    ProcessResult check = Check();
    EXPECT_EQ(check.exit_code, 1);
    EXPECT_NE(check.out.find("in the way, and it is not this record"), std::string::npos) << check.out;
}

// A re-run replaces or removes a file only when it is what a manifest line recorded: a line
// changed by hand, or one whose file was changed since, gives the file to nobody.
TEST_F(Shards, ARerunTouchesOnlyTheFilesItRecorded) {
    ASSERT_EQ(Run({"--shard", "0/1"}).exit_code, 0);
    const std::string manifest = out_ + "/manifests/shard-0-of-1.jsonl";
    std::ofstream(out_ + "/notes.txt") << "mine";
    std::ofstream(out_ + "/plan.txt") << "mine too";
    std::ofstream(out_ + "/" + Name(4)) << "edited by hand";
    {
        std::ofstream m(manifest, std::ios::app);
        // notes.txt as record 2's document (its checksum not what the file holds), plan.txt as
        // record 3's in an older line without one; record 4's document no longer as recorded.
        m << "{\"position\":2,\"file\":\"notes.txt\",\"size\":4,\"sha256\":\"00\",\"status\":"
             "\"done\"}\n";
        m << "{\"position\":3,\"file\":\"plan.txt\",\"status\":\"started\"}\n";
    }
    ProcessResult r = Run({"--shard", "0/1"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("cannot save record 4 as " + out_ + "/" + Name(4) +
                         ": the file there is not as the manifest"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("scribix run: warning: 2 files that the manifest names, not as it "
                         "recorded, left alone: "
                         "notes.txt, " +
                         Name(4) + "\n"),
              std::string::npos)
        << r.err;
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"notes.txt", "mine"}, {"plan.txt", "mine too"}, {Name(4), "edited by hand"}}) {
        std::ifstream kept(out_ + "/" + name);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text) << name;
    }
    EXPECT_TRUE(fs::exists(out_ + "/" + Name(2)));
    EXPECT_TRUE(fs::exists(out_ + "/" + Name(3)));
}

// Counts are read as the numbers they are: one past what a run can have is refused by name, and
// a manifest of the most records a run can make is checked from its lines (missing ranges
// counted, not walked) well within the time given.
TEST_F(Shards, ManifestsOfAnySize) {
    const std::string manifest = out_ + "/manifests/shard-0-of-1.jsonl";
    auto check_within = [&](const std::string& first_line) {
        fs::create_directories(out_ + "/manifests");
        std::ofstream(manifest) << first_line
                                << "\n{\"position\":2,\"file\":\"x.docx\",\"status\":\"failed\"}\n";
        return run_process("timeout", {"20", SCRIBIX_PATH, "shards", "check", out_});
    };
    const struct {
        const char* line;
        const char* said;
    } cases[] = {
        {R"({"shard":0,"shards":1,"records":1000000000000})",
         "says the source has 1000000000000 records, more than a run can have (2147483647)"},
        {R"({"shard":0,"shards":1,"records":9223372036854775807})",
         "says the source has 9223372036854775807 records, more than a run can have"},
        {R"({"shard":0,"shards":4294967297,"records":10})",
         "says the run has 4294967297 shards, more than a run can have"},
        {R"({"shard":0,"shards":1,"records":2147483647})",
         "missing 2147483646: 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, "
         "21, and 2147483626 more\n"
         "failed 1: 2"},
    };
    for (const auto& c : cases) {
        ProcessResult r = check_within(c.line);
        EXPECT_EQ(r.exit_code, 1) << c.line << r.err;
        EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << c.line << "\n"
                                                                   << r.out << r.err;
    }
}

// Into a read-only file system (a tmpfs mounted read-only in a mount namespace of its own), a
// shard says why as the other runs do: the manifests folder cannot be made.
TEST_F(Shards, AReadOnlyFolderIsTheReasonGiven) {
    if (run_process("unshare", {"-r", "-m", "true"}).exit_code != 0)
        GTEST_SKIP()
            << "needs unshare -r -m (a user and mount namespace) to mount a read-only tmpfs";
    fs::create_directories(out_);
    std::vector<std::string> args{
        "-r", "-m",        "sh", "-c", "mount -t tmpfs -o ro,size=1m tmpfs \"$0\" && exec \"$@\"",
        out_, SCRIBIX_PATH};
    for (const std::string& a : Args({"--shard", "0/1"})) args.push_back(a);
    ProcessResult r = run_process("unshare", args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("cannot make the folder of the manifest " + out_ +
                         "/manifests/shard-0-of-1.jsonl: Read-only file system"),
              std::string::npos)
        << r.err;
}

// K and N from a Slurm array task or a Kubernetes indexed job, and the usage errors.
TEST_F(Shards, ShardFromTheEnvironmentAndBadUsage) {
    setenv("SLURM_ARRAY_TASK_ID", "7", 1);
    setenv("SLURM_ARRAY_TASK_MIN", "5", 1);
    setenv("SLURM_ARRAY_TASK_COUNT", "3", 1);
    ProcessResult r = Run({"--shard"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::exists(out_ + "/manifests/shard-2-of-3.jsonl"));
    for (const char* v : {"SLURM_ARRAY_TASK_ID", "SLURM_ARRAY_TASK_MIN", "SLURM_ARRAY_TASK_COUNT"}) unsetenv(v);
    fs::remove_all(out_);  // another split of the records goes to a folder of its own
    setenv("JOB_COMPLETION_INDEX", "4", 1);
    r = Run({"--shards", "5"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::exists(out_ + "/manifests/shard-4-of-5.jsonl"));
    EXPECT_EQ(Run({"--shards", "4"}).exit_code, 2);  // index 4 of 4 shards
    unsetenv("JOB_COMPLETION_INDEX");

    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    const std::vector<Case> cases = {
        {{"--shard"}, "Slurm array task"},
        {{"--shard", "4/4"}, "not below"},
        {{"--shard", "1/0"}, "at least 1"},
        {{"--shard=a/b"}, "K/N"},
        {{"--force"}, "--force goes with --shard"},
    };
    for (const Case& c : cases) {
        r = Run(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.args.back() << ": " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << "expected '" << c.said << "' in: " << r.err;
    }
    r = run_process(SCRIBIX_PATH, {"run", "--template", kReport, "--csv", dir_.file("data.csv"), "--shard", "0/2"});
    EXPECT_EQ(r.exit_code, 2);  // table mode
    EXPECT_NE(r.err.find("--shard needs --per-record"), std::string::npos) << r.err;
    EXPECT_EQ(Check().exit_code, 1);  // an empty folder holds no manifests
    EXPECT_EQ(run_process(SCRIBIX_PATH, {"shards", "list"}).exit_code, 2);
}

}  // namespace
