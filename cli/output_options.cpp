#include "cli/output_options.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace scribpak::cli {

OutputKind output_kind(const std::string& file, std::string& why) {
    why.clear();
    if (file == "-") return OutputKind::StandardOutput;
    std::string ext = std::filesystem::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (ext == ".pdf") return OutputKind::Pdf;
    if (ext == ".docx" || ext == ".docm" || ext == ".dotx") return OutputKind::Word;
    why = "-o " + file +
          ": the extension chooses what is written: .docx, .docm, .dotx or .pdf (- for standard "
          "output)";
    return OutputKind::Word;
}

std::string check_output_options(const OutputOptions& o, const RunMode& mode) {
    const bool named = o.sharded || !o.name.empty() || !o.file.empty();
    if (!o.shard.empty() && o.shards) return "--shard K/N and --shards N do not go together";
    if (o.force && !o.sharded) return "--force goes with --shard";
    if (named && mode.preview) return "--name, -o and --shard save documents, and --preview shows them instead";
    if (named && mode.printer) return "--name, -o and --shard save documents, and --printer prints them instead";
    if (!o.file.empty()) {
        std::string why;
        const OutputKind kind = output_kind(o.file, why);
        if (!why.empty()) return why;
        if (kind == OutputKind::StandardOutput && mode.pdf)
            return "-o - writes the Word document; for a PDF give -o FILE.pdf";
        if (o.keep_docx && kind != OutputKind::Pdf) return "--keep-docx goes with -o FILE.pdf";
    } else if (o.keep_docx) {
        return "--keep-docx goes with -o FILE.pdf";
    }
    if (mode.form_file) return "";
    if (!o.file.empty() && mode.per_record) return "-o names the one document of table mode; with --per-record use --name";
    if ((o.sharded || !o.name.empty()) && !mode.per_record)
        return std::string(o.sharded ? "--shard" : "--name") + " needs --per-record";
    return "";
}

}  // namespace scribpak::cli
