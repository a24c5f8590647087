#include "cli/manifest.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/rtl/exceptions.h"

namespace scribpak::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

[[noreturn]] void fail(const std::string& what, const std::string& path, int err) {
    throw EInOutError::Utf8("cannot " + what + " the manifest " + path + ": " + std::generic_category().message(err));
}

std::string text(const json& object, const char* key) {
    auto at = object.find(key);
    return at != object.end() && at->is_string() ? at->get<std::string>() : std::string();
}

// A whole number that fits in a long long, else -1 (a fraction, a negative, or one too large).
long long number(const json& object, const char* key) {
    auto at = object.find(key);
    if (at == object.end()) return -1;
    if (at->is_number_unsigned()) {
        const auto n = at->get<std::uint64_t>();
        return n <= static_cast<std::uint64_t>(std::numeric_limits<long long>::max())
                   ? static_cast<long long>(n)
                   : -1;
    }
    return at->is_number_integer() ? at->get<long long>() : -1;
}

// Reads one line into the manifest; false when it is no line the manifest writes. A first line
// with counts beyond what a run can have is an error: the rest could not be checked against it.
bool read_line(const std::string& line, Manifest& m, const std::string& path) {
    const json object = json::parse(line, nullptr, false);
    if (!object.is_object()) return false;
    if (object.contains("shard")) {
        const long long k = number(object, "shard"), n = number(object, "shards"),
                        records = number(object, "records");
        if (k < 0 || n < 1 || k >= n || records < 0) return false;
        constexpr long long kMost = std::numeric_limits<int>::max();
        if (n > kMost || records > kMost)
            throw EInOutError::Utf8(
                "the manifest " + path + " says " +
                (n > kMost ? "the run has " + std::to_string(n) + " shards"
                           : "the source has " + std::to_string(records) + " records") +
                ", more than a run can have (" + std::to_string(kMost) + ")");
        m.shard = {static_cast<int>(k), static_cast<int>(n)};
        m.records = records;
        return true;
    }
    ManifestEntry e{number(object, "position"), text(object, "file"), text(object, "status"),
                    number(object, "size"), text(object, "sha256"), text(object, "error")};
    // The file is a name in OUT, never a path: a manifest changed by hand cannot point elsewhere.
    if (e.position < 1 || e.file.empty() || e.file[0] == '.' || e.file.find('/') != std::string::npos ||
        e.status.empty())
        return false;
    m.entries.push_back(std::move(e));
    return true;
}

}  // namespace

std::string manifest_folder(const std::string& out) { return (fs::path(out) / "manifests").string(); }

std::string manifest_path(const std::string& out, const Shard& shard) {
    return (fs::path(manifest_folder(out)) /
            ("shard-" + std::to_string(shard.index) + "-of-" + std::to_string(shard.count) + ".jsonl"))
        .string();
}

Manifest read_manifest(const std::string& path) {
    Manifest m;
    std::error_code ec;
    if (!fs::exists(path, ec)) return m;
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("read", path, errno);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && !read_line(line, m, path)) ++m.unreadable_lines;
    if (in.bad()) fail("read", path, errno);
    return m;
}

ManifestWriter::ManifestWriter(const std::string& path) : path_(path) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec) fail("make the folder of", path, ec.value());  // the first failure is the reason
    fd_ = FileDescriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (!fd_.Valid()) fail("open", path, errno);
    // A line cut by a killed task is ended, so the next line starts on its own.
    char last = '\n';
    struct stat st {};
    if (::fstat(fd_.Get(), &st) == 0 && st.st_size > 0 &&
        ::pread(fd_.Get(), &last, 1, st.st_size - 1) == 1 && last != '\n')
        append("");
}

void ManifestWriter::start(const Shard& shard, long long records) {
    append(nlohmann::ordered_json{{"shard", shard.index}, {"shards", shard.count}, {"records", records}}.dump());
}

void ManifestWriter::write(const ManifestEntry& e) { append(line(e)); }

std::string ManifestWriter::line(const ManifestEntry& e) {
    nlohmann::ordered_json line{{"position", e.position}, {"file", e.file}};
    if (e.size >= 0 && !e.sha256.empty()) {
        line["size"] = e.size;
        line["sha256"] = e.sha256;
    }
    line["status"] = e.status;
    if (!e.error.empty()) line["error"] = e.error;
    return line.dump(-1, ' ', false, json::error_handler_t::replace);
}

void ManifestWriter::write_line(std::string line) { append(std::move(line)); }

void ManifestWriter::append(std::string line) {
    line += '\n';
    for (;;) {
        const ssize_t n = ::write(fd_.Get(), line.data(), line.size());
        if (n == static_cast<ssize_t>(line.size())) return;
        if (n < 0 && errno == EINTR) continue;
        fail("write", path_, n < 0 ? errno : ENOSPC);
    }
}

namespace {

[[noreturn]] void crypto_failed() {
    throw EInvalidOperation::Utf8("cannot compute a SHA-256: the crypto library failed");
}

// The SHA-256 implementation, looked up once: looked up at each use, it takes a lock that every
// thread hashing shares.
const EVP_MD* sha256_method() {
    static const EVP_MD* const method = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return fetched ? fetched : EVP_sha256();
    }();
    return method;
}

}  // namespace

void Sha256::start_library() {
    if (!OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr)) crypto_failed();
    sha256_method();
}

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (!context_ || !EVP_DigestInit_ex(context_, sha256_method(), nullptr)) {
        EVP_MD_CTX_free(context_);
        crypto_failed();
    }
}

Sha256::~Sha256() { EVP_MD_CTX_free(context_); }

void Sha256::update(std::string_view bytes) {
    if (!EVP_DigestUpdate(context_, bytes.data(), bytes.size())) crypto_failed();
}

std::string Sha256::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_DigestFinal_ex(context_, digest, &length)) crypto_failed();
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string sha256_hex(std::string_view bytes) {
    Sha256 sha;
    sha.update(bytes);
    return sha.hex();
}

std::string document_fault(const std::string& out, const ManifestEntry& entry) {
    std::ifstream in(fs::path(out) / entry.file, std::ios::binary);
    if (!in) return "missing";
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (static_cast<long long>(bytes.size()) != entry.size)
        return std::to_string(bytes.size()) + " bytes, the manifest says " + std::to_string(entry.size);
    if (sha256_hex(bytes) != entry.sha256) return "its SHA-256 is not the manifest's";
    return "";
}

}  // namespace scribpak::cli
