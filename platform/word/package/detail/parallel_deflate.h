// One raw deflate stream made on several threads, as pigz makes it: the input is cut into chunks,
// each deflated on a worker with the 32 KiB before it as dictionary and ended on a byte boundary
// by a sync flush (the last by the end of the stream), so that the pieces written one after the
// other are one valid stream. The CRC-32 of the input is combined from the chunks' own.
// Threads: the object is used from one thread, which also receives all output; at most two
// chunks more than the workers are in flight, so memory stays bounded whatever the size of the
// stream.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace scribpak::word {

// zlib failed inside a worker (it has no memory left, say).
class DeflateFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ParallelDeflate {
public:
    static constexpr std::size_t kChunk = 256 << 10;
    using Sink = std::function<void(std::string_view)>;

    // sink receives the compressed bytes in order, on the thread that calls write and finish.
    ParallelDeflate(int level, unsigned workers, Sink sink);
    ~ParallelDeflate();  // stops the workers; output not yet passed on is dropped
    ParallelDeflate(const ParallelDeflate&) = delete;
    ParallelDeflate& operator=(const ParallelDeflate&) = delete;

    void write(std::string_view data);
    // Ends the stream and passes on the rest of the output.
    void finish();

    std::uint32_t crc32() const { return crc_; }
    std::uint64_t size() const { return size_; }
    std::uint64_t compressed_size() const { return compressed_; }

    // The cores this process may run on (its CPU affinity), at least 1.
    static unsigned usable_cores();

private:
    struct Shared;
    void submit(bool last);
    void pass_on(bool wait_for_all);

    std::unique_ptr<Shared> shared_;
    Sink sink_;
    std::string chunk_;     // input not yet handed to a worker
    std::string previous_;  // the last 32 KiB handed over: the next chunk's dictionary
    std::uint32_t crc_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t compressed_ = 0;
};

}  // namespace scribpak::word
