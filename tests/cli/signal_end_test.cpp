// A signal that ends a per-record run at a random moment: no temporary file is left, and the
// documents on disk are exactly those listed (and, in a sharded run, those the manifest says
// are done).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/stop_signals.h"
#include "tests/cli/output_lines.h"
#include "tests/cli/scribix_child.h"
#include "tests/cli/scribix_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using scribpak::SignalName;
using scribpak::testing::kReport;
using scribpak::testing::Lines;
using scribpak::testing::ScribixChild;
using scribpak::testing::TempDir;

void WriteRecords(const std::string& path, int n) {
    std::ofstream csv(path);
    csv << "id,name\n";
    for (int i = 1; i <= n; ++i) csv << i << ",customer " << i << "\n";
}

struct Folder {
    std::set<std::string> documents;  // the .docx files, as out/NAME
    std::vector<std::string> temporaries;
};

Folder Read(const std::string& out) {
    Folder f;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(out, ec)) {
        const std::string name = e.path().filename().string();
        if (name.ends_with(".tmp"))
            f.temporaries.push_back(name);
        else if (name.ends_with(".docx"))
            f.documents.insert(out + "/" + name);
    }
    return f;
}

// The files the manifest of shard 0/1 says are done, as out/NAME.
std::set<std::string> DoneInManifest(const std::string& out) {
    std::set<std::string> done;
    std::ifstream in(out + "/manifests/shard-0-of-1.jsonl");
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"status\":\"done\"") == std::string::npos) continue;
        const auto at = line.find("\"file\":\"") + 8;
        done.insert(out + "/" + line.substr(at, line.find('"', at) - at));
    }
    return done;
}

TEST(SignalEnd, ListsWhatIsOnDiskAndLeavesNoTemporaryFile) {
    TempDir dir;
    WriteRecords(dir.file("data.csv"), 20000);  // far more than a run makes before its signal
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay_ms(10, 300);
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int trial = 0; trial < 30; ++trial) {
        const int signal = signals[trial % 3];
        const bool sharded = trial % 2 == 1;
        const std::string out = dir.file("out" + std::to_string(trial));
        std::vector<std::string> args{
            "run",          "--template", kReport, "--csv",  dir.file("data.csv"),
            "--per-record", "--out",      out,     "--quiet"};
        if (sharded) args.insert(args.end(), {"--shard", "0/1"});
        const int delay = delay_ms(random);
        SCOPED_TRACE("trial " + std::to_string(trial) + ": " + SignalName(signal) + " after " +
                     std::to_string(delay) + " ms" + (sharded ? ", sharded" : "") + ", seed " +
                     std::to_string(seed));
        ScribixChild child(args);
        usleep(delay * 1000);
        child.Signal(signal);
        const int code = child.Wait();
        // Ctrl-C cancels the fill at the next record (exit 3); a signal at start-up, before the
        // run catches it, or SIGTERM and SIGHUP end it by the signal.
        if (signal == SIGINT) {
            EXPECT_TRUE(code == 3 || code == -1) << code << child.Error();
        } else {
            EXPECT_EQ(code, -1) << child.Error();
        }

        const Folder folder = Read(out);
        EXPECT_EQ(folder.temporaries, std::vector<std::string>{});
        const std::vector<std::string> lines = Lines(child.Output());
        const std::set<std::string> listed(lines.begin(), lines.end());
        EXPECT_EQ(listed.size(), lines.size()) << "a document listed twice";
        EXPECT_EQ(listed, folder.documents);
        if (sharded && !folder.documents.empty()) {
            EXPECT_EQ(DoneInManifest(out), folder.documents);
        }
    }
}

}  // namespace
