// The floor of a per-record run: COUNT copies of one prebuilt document written into OUT, each
// under a temporary name, synced and renamed to its own name (00000001.docx, ...), on THREADS
// threads, as the writer threads of a run write theirs.
//
//   floor_copies DOCUMENT OUT COUNT [THREADS]
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

bool copy(const std::string& data, const std::string& out, long number) {
    char name[32];
    std::snprintf(name, sizeof name, "%08ld.docx", number);
    const std::string path = out + "/" + name, temp = out + "/." + name + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written =
        ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size()) &&
        ::fsync(fd) == 0;
    return ::close(fd) == 0 && written && ::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fputs("usage: floor_copies DOCUMENT OUT COUNT [THREADS]\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string out = argv[2];
    const long count = std::atol(argv[3]);
    const int threads = argc == 5 ? std::atoi(argv[4]) : 4;
    std::atomic<long> next{1};
    std::atomic<bool> failed{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (long n = next++; n <= count && !failed; n = next++)
                if (!copy(data, out, n)) failed = true;
        });
    for (std::thread& w : workers) w.join();
    if (!in || failed) {
        std::fprintf(stderr, "floor_copies: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
