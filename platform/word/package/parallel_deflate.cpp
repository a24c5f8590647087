#include "platform/word/package/detail/parallel_deflate.h"

#include <sched.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace scribpak::word {

namespace {

constexpr std::size_t kWindow = 32 << 10;

struct Job {
    std::string input;
    std::string dictionary;
    bool last = false;
    std::string output;
    std::uint32_t crc = 0;
    bool done = false;
    bool failed = false;
};

// A worker's deflate state, made once and reset for each chunk.
class Deflater {
public:
    explicit Deflater(int level) {
        ok_ = deflateInit2(&z_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() {
        if (ok_) deflateEnd(&z_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Fills job's output and CRC; false when zlib fails.
    bool run(Job& job) {
        if (!ok_ || deflateReset(&z_) != Z_OK) return false;
        if (!job.dictionary.empty() &&
            deflateSetDictionary(&z_, reinterpret_cast<const Bytef*>(job.dictionary.data()),
                                 static_cast<uInt>(job.dictionary.size())) != Z_OK)
            return false;
        job.crc = static_cast<std::uint32_t>(
            crc32_z(0, reinterpret_cast<const Bytef*>(job.input.data()), job.input.size()));
        z_.next_in = reinterpret_cast<Bytef*>(job.input.data());
        z_.avail_in = static_cast<uInt>(job.input.size());
        // Document XML deflates to a fraction of its size; the room grows when zlib asks for more.
        job.output.resize(job.input.size() / 4 + 64);
        std::size_t produced = 0;
        const int flush = job.last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            z_.next_out = reinterpret_cast<Bytef*>(job.output.data() + produced);
            z_.avail_out = static_cast<uInt>(job.output.size() - produced);
            const int rc = deflate(&z_, flush);
            produced = job.output.size() - z_.avail_out;
            if (rc == Z_STREAM_ERROR) return false;
            if (job.last ? rc == Z_STREAM_END : z_.avail_out != 0) break;
            job.output.resize(job.output.size() * 2);
        }
        job.output.resize(produced);
        return true;
    }

private:
    z_stream z_{};
    bool ok_ = false;
};

}  // namespace

// The chunks in flight, in stream order, and the workers that deflate them.
struct ParallelDeflate::Shared {
    std::mutex mutex;
    std::condition_variable work;      // a chunk was queued, or the workers are to stop
    std::condition_variable finished;  // a chunk is done
    std::deque<std::unique_ptr<Job>> jobs;
    std::deque<Job*> queued;
    bool stopping = false;
    std::size_t most_in_flight = 0;
    std::vector<std::thread> workers;
    std::vector<std::unique_ptr<Job>> spare;  // chunks passed on, kept for their buffers (caller's only)

    void work_loop(int level) {
        Deflater deflater(level);
        std::unique_lock lock(mutex);
        for (;;) {
            work.wait(lock, [&] { return stopping || !queued.empty(); });
            if (stopping) return;
            Job* job = queued.front();
            queued.pop_front();
            lock.unlock();
            const bool ok = deflater.run(*job);
            lock.lock();
            job->failed = !ok;
            job->done = true;
            finished.notify_all();
        }
    }
};

ParallelDeflate::ParallelDeflate(int level, unsigned workers, Sink sink)
    : shared_(std::make_unique<Shared>()), sink_(std::move(sink)) {
    workers = std::max(workers, 1u);
    // One chunk more than the workers can take keeps them busy while the caller fills the next.
    shared_->most_in_flight = workers + 2;
    chunk_.reserve(kChunk);
    for (unsigned i = 0; i < workers; ++i)
        shared_->workers.emplace_back([s = shared_.get(), level] { s->work_loop(level); });
}

ParallelDeflate::~ParallelDeflate() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->work.notify_all();
    for (std::thread& t : shared_->workers) t.join();
}

void ParallelDeflate::write(std::string_view data) {
    while (!data.empty()) {
        const std::size_t take = std::min(data.size(), kChunk - chunk_.size());
        chunk_.append(data.data(), take);
        data.remove_prefix(take);
        if (chunk_.size() == kChunk) submit(false);
    }
}

void ParallelDeflate::finish() {
    submit(true);
    pass_on(true);
}

void ParallelDeflate::submit(bool last) {
    std::unique_ptr<Job> job;
    if (shared_->spare.empty()) {
        job = std::make_unique<Job>();
    } else {
        job = std::move(shared_->spare.back());
        shared_->spare.pop_back();
        job->done = false;
    }
    job->last = last;
    // Every chunk but the last is full, so the window before a chunk lies in the one before it.
    job->dictionary = std::move(previous_);
    previous_.assign(chunk_, chunk_.size() - std::min(chunk_.size(), kWindow));
    std::swap(job->input, chunk_);
    chunk_.clear();
    chunk_.reserve(kChunk);
    size_ += job->input.size();
    {
        std::lock_guard lock(shared_->mutex);
        shared_->queued.push_back(job.get());
        shared_->jobs.push_back(std::move(job));
    }
    shared_->work.notify_one();
    pass_on(false);
}

// Passes on the finished chunks at the front, in order. Waits while too many are in flight, or,
// when asked, until every chunk is done.
void ParallelDeflate::pass_on(bool wait_for_all) {
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock lock(shared_->mutex);
            auto& jobs = shared_->jobs;
            const bool must_wait = wait_for_all ? !jobs.empty() : jobs.size() > shared_->most_in_flight;
            if (must_wait) shared_->finished.wait(lock, [&] { return jobs.front()->done; });
            if (jobs.empty() || !jobs.front()->done) return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        if (job->failed) throw DeflateFailure("zlib failed while deflating");
        crc_ = static_cast<std::uint32_t>(crc32_combine(crc_, job->crc, static_cast<z_off_t>(job->input.size())));
        compressed_ += job->output.size();
        sink_(job->output);
        shared_->spare.push_back(std::move(job));
    }
}

unsigned ParallelDeflate::usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
}

}  // namespace scribpak::word
