#include "platform/word/package/detail/parallel_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace scribpak::word {
namespace {

constexpr std::size_t kChunk = ParallelDeflate::kChunk;

// Text that repeats at random distances, near and far, so that matches reach back across chunk
// boundaries into the dictionary.
std::string sample(std::size_t size) {
    std::mt19937 random(static_cast<unsigned>(size));
    std::string s;
    s.reserve(size);
    while (s.size() < size) {
        if (s.size() > 64 && random() % 2) {
            const std::size_t from = s.size() - 1 - random() % std::min<std::size_t>(s.size() - 1, 40000);
            s.append(s, from, 5 + random() % 60);
        } else {
            s += "<w:t>" + std::to_string(random()) + "</w:t>";
        }
    }
    s.resize(size);
    return s;
}

std::string inflate_raw(const std::string& deflated) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
    std::string out;
    char buffer[1 << 16];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    z.avail_in = static_cast<uInt>(deflated.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    EXPECT_EQ(rc, Z_STREAM_END) << "the stream does not end where it should";
    EXPECT_EQ(z.avail_in, 0u) << "bytes after the end of the stream";
    inflateEnd(&z);
    return out;
}

// Sizes around the chunk boundaries, written in pieces that straddle them, on 1 to 4 workers.
TEST(ParallelDeflate, InflatesToTheInputAroundChunkBoundaries) {
    const std::size_t sizes[] = {0, 1, kChunk - 1, kChunk, kChunk + 1, 3 * kChunk, 3 * kChunk + 12345};
    for (std::size_t size : sizes) {
        const std::string input = sample(size);
        for (unsigned workers : {1u, 4u}) {
            std::string output;
            ParallelDeflate deflate(1, workers, [&](std::string_view piece) { output += piece; });
            for (std::size_t at = 0; at < input.size(); at += 100003)
                deflate.write(std::string_view(input).substr(at, 100003));
            deflate.finish();
            SCOPED_TRACE("size " + std::to_string(size) + ", workers " + std::to_string(workers));
            EXPECT_EQ(inflate_raw(output), input);
            EXPECT_EQ(deflate.size(), input.size());
            EXPECT_EQ(deflate.compressed_size(), output.size());
            EXPECT_EQ(deflate.crc32(), crc32_z(0, reinterpret_cast<const Bytef*>(input.data()), input.size()));
        }
    }
}

// The dictionary keeps the ratio of one stream: a chunk costs a few bytes of flush, not a fresh
// start.
TEST(ParallelDeflate, CompressesAsWellAsOneStream) {
    const std::string input = sample(16 * kChunk);
    std::string parallel;
    ParallelDeflate deflate(1, 4, [&](std::string_view piece) { parallel += piece; });
    deflate.write(input);
    deflate.finish();
    uLongf one_size = compressBound(input.size());
    std::string one(one_size, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(one.data()), &one_size,
                        reinterpret_cast<const Bytef*>(input.data()), input.size(), 1),
              Z_OK);
    EXPECT_LT(static_cast<double>(parallel.size()), 1.01 * static_cast<double>(one_size));
}

}  // namespace
}  // namespace scribpak::word
