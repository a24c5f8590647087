#include "platform/word/programs/libreoffice.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/rtl/environment.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stop_signals.h"
#include "platform/word/programs/detail/process.h"
#include "platform/word/programs/print_variables.h"

namespace fs = std::filesystem;

namespace scribpak::word::libreoffice {

namespace {

[[noreturn]] void fail(const std::string& what) { throw EDocumentError::Utf8(what); }

std::string make_temp_dir(const std::string& pattern_prefix) {
    std::string pattern = pattern_prefix + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        fail("cannot create a folder " + pattern_prefix + "...: " +
             std::generic_category().message(errno));
    return pattern;
}

// A folder for intermediate files, removed with its contents when done (or by a signal that
// ends the process meanwhile).
struct WorkFolder {
    explicit WorkFolder(const std::string& prefix) : path(make_temp_dir(prefix)), remove_on_signal(path) {}
    ~WorkFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::string path;
    const TRemoveOnSignal remove_on_signal;
};

// soffice's private profile: one per process, made on first use and removed at exit (or by a
// signal that ends the process). Runs that share it must not overlap, so they take the lock.
struct Profile {
    std::mutex lock;
    std::string dir;
    std::optional<TRemoveOnSignal> remove_on_signal;
    ~Profile() { remove(); }
    void remove() {
        std::error_code ignored;
        if (!dir.empty()) fs::remove_all(dir, ignored);
        dir.clear();
        remove_on_signal.reset();
    }
    const std::string& folder() {
        if (dir.empty()) {
            dir = make_temp_dir((fs::temp_directory_path() / "scribpak-soffice-").string());
            remove_on_signal.emplace(dir);
        }
        return dir;
    }
};

Profile& profile() {
    static Profile instance;
    return instance;
}

std::string file_url(const std::string& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

std::string describe(const std::vector<std::string>& inputs) {
    std::string text = inputs.front();
    if (inputs.size() > 1) text += " and " + std::to_string(inputs.size() - 1) + " more";
    return text;
}

std::string soffice_said(const ProcessResult& r) {
    // What it writes to stdout is a line per file it converted, no reason.
    std::string text = r.err;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (r.timed_out) return "it did not finish in time and was stopped";
    if (text.empty())
        return "soffice exited with code " + std::to_string(r.exit_code) + " without writing it";
    return text;
}

// Whether what soffice wrote at path is a file of that kind: a PDF starts with its signature;
// other kinds are taken as written.
bool is_kind(const fs::path& path, const std::string& ext) {
    if (ext != "pdf") return true;
    std::ifstream in(path, std::ios::binary);
    char head[5] = {};
    in.read(head, sizeof head);
    return in && std::string_view(head, sizeof head) == "%PDF-";
}

// One soffice run for inputs whose names without extension all differ. Every output made is
// moved into place before the first missing one is reported.
void convert_batch(const std::string& soffice, const std::vector<std::string>& inputs,
                   const std::string& target_ext, const std::string& out_dir,
                   const std::vector<std::string>& outputs, std::vector<std::string>* made) {
    WorkFolder work(out_dir + "/.scribpak-convert-");

    ProcessResult result;
    {
        Profile& p = profile();
        std::lock_guard guard(p.lock);
        std::vector<std::string> args = {"-env:UserInstallation=" + file_url(p.folder()),
                                         "--headless", "--norestore", "--nologo", "--nodefault",
                                         "--convert-to", target_ext, "--outdir", work.path};
        args.insert(args.end(), inputs.begin(), inputs.end());
        ProcessOptions options;
        // Its temporary files go into the profile folder, which is removed with what is left.
        options.environment = {"TMPDIR=" + p.folder()};
        // Starting takes most of a minute on a slow machine; a small document takes well under
        // a second, a large one several.
        options.timeout = std::chrono::seconds(60 + 10 * inputs.size());
        result = run_process(soffice, args, options);
        // The process may end by the signal without running exit handlers: nothing is left.
        if (result.stopped_by) p.remove();
    }
    if (result.stopped_by)
        fail("LibreOffice was stopped by " + SignalName(result.stopped_by) + " before it converted " +
             describe(inputs) + " to " + target_ext);
    std::string failure;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        fs::path output = fs::path(work.path) / fs::path(outputs[i]).filename();
        if (!fs::exists(output)) {
            if (failure.empty())
                failure = "LibreOffice could not convert " + inputs[i] + " to " + target_ext + ": " +
                          soffice_said(result);
            continue;
        }
        if (!is_kind(output, target_ext)) {
            if (failure.empty())
                failure = "LibreOffice could not convert " + inputs[i] + " to " + target_ext +
                          ": what it wrote is not a " + target_ext + " file";
            continue;
        }
        std::error_code ec;
        fs::rename(output, outputs[i], ec);
        if (ec) fail("cannot write " + outputs[i] + ": " + ec.message());
        if (made) made->push_back(outputs[i]);
    }
    if (!failure.empty()) fail(failure);
}

std::string cache_folder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    fs::path base = xdg && *xdg == '/' ? fs::path(xdg)
                    : home && *home ? fs::path(home) / ".cache"
                                    : fs::temp_directory_path();
    fs::path dir = base / "scribpak" / "converted";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) fail("cannot create the cache folder " + dir.string() + ": " + ec.message());
    return dir.string();
}

std::string fnv1a_hex(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace

std::string find_soffice() {
    const std::string configured = EnvironmentSetting(kSofficeVariable.name);
    if (configured.empty()) return find_program("soffice");
    std::string found = find_program(configured);
    if (found.empty())
        BadEnvironmentSetting(kSofficeVariable.name, configured,
                              "the LibreOffice program: a path, or a name found in PATH");
    return found;
}

bool available() { return !find_soffice().empty(); }

std::vector<std::string> convert(const std::vector<std::string>& inputs,
                                 const std::string& target_ext, const std::string& out_dir,
                                 std::vector<std::string>* made) {
    if (inputs.empty()) return {};
    if (target_ext.empty() || target_ext.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") !=
                                  std::string::npos)
        throw EInvalidOperation::Utf8("LibreOffice conversion: \"" + target_ext +
                                      "\" is not a file extension");
    std::string soffice = find_soffice();
    if (soffice.empty())
        fail("LibreOffice (soffice) is not installed; it is needed to convert " +
             describe(inputs) + " to " + target_ext);

    std::error_code ec;
    const std::string folder = out_dir.empty() ? "." : out_dir;  // the folder of a bare file name
    fs::create_directories(folder, ec);
    if (ec) fail("cannot create the folder " + folder + ": " + ec.message());
    std::string out_abs = fs::absolute(folder).lexically_normal().string();

    // Absolute paths: soffice never reads an input name as an option, and names are unambiguous.
    std::vector<std::string> sources, outputs;
    for (const auto& input : inputs) {
        fs::path source = fs::absolute(input).lexically_normal();
        if (!fs::is_regular_file(source, ec))
            fail("cannot convert " + input + ": no such file");
        sources.push_back(source.string());
        outputs.push_back((fs::path(out_abs) / source.stem()).string() + "." + target_ext);
    }

    // A stop signal from here on stops the conversion, not the process, so that what it leaves is
    // removed.
    const TSignalWait wait;
    // Inputs of the same name would make the same output: such names go to separate runs.
    std::vector<std::vector<std::size_t>> batches;
    std::map<std::string, std::size_t> runs_of_name;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        std::size_t run = runs_of_name[outputs[i]]++;
        if (run == batches.size()) batches.emplace_back();
        batches[run].push_back(i);
    }
    for (const auto& batch : batches) {
        std::vector<std::string> in, out;
        for (std::size_t i : batch) {
            in.push_back(sources[i]);
            out.push_back(outputs[i]);
        }
        convert_batch(soffice, in, target_ext, out_abs, out, made);
    }
    return outputs;
}

std::string docx_from_binary(const std::string& doc_path) {
    struct stat st {};
    if (::stat(doc_path.c_str(), &st) != 0)
        fail("cannot read " + doc_path + ": " + std::generic_category().message(errno));
    std::string source = fs::absolute(doc_path).lexically_normal().string();
    std::string key = source + "\n" + std::to_string(st.st_mtim.tv_sec) + "." +
                      std::to_string(st.st_mtim.tv_nsec) + "\n" + std::to_string(st.st_size);
    std::string cache = cache_folder();
    std::string cached = cache + "/" + fnv1a_hex(key) + ".docx";
    if (fs::exists(cached)) return cached;

    // Converted in a folder of its own, then renamed: runs that race each write a whole file.
    WorkFolder work(cache + "/.convert-");
    std::string made = convert({source}, "docx", work.path).front();
    std::error_code ec;
    fs::rename(made, cached, ec);
    if (ec) fail("cannot write " + cached + ": " + ec.message());
    return cached;
}

}  // namespace scribpak::word::libreoffice
