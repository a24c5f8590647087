#include "cli/run_warnings.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/db/csvdataset.h"
#include "platform/rtl/sysutils.h"
#include "platform/word/package/package.h"

namespace scribpak::cli {
namespace {

// The largest .docx Word opens, by its documented limits.
constexpr std::uintmax_t kWordLargest = 512ull << 20;

void warn(const std::string& text) { std::fprintf(stderr, "scribix run: warning: %s\n", text.c_str()); }

}  // namespace

void warn_about_unused_params(const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::string listed;
    for (const std::string& name : names)
        listed += (listed.empty() ? "--param " : ", --param ") + name;
    warn(listed + ": the SQL has no such parameter" + (names.size() > 1 ? "s" : "") + "; not used");
}

void warn_about_no_records(const TDataSet& data) {
    const std::string named = data.Description().IsEmpty() ? "the dataset " + data.Name().ToUtf8()
                                                           : data.Description().ToUtf8();
    warn(named + " has no records; the documents hold none");
}

void warn_about_replaced_previews(const std::vector<std::string>& written,
                                  const std::set<std::string>& before) {
    std::string replaced;
    for (const std::string& file : written)
        if (before.count(std::filesystem::path(file).filename().string()))
            replaced += (replaced.empty() ? "" : ", ") + file;
    if (!replaced.empty()) warn("the preview replaces the earlier " + replaced);
}

void warn_about_document(TScribix& s, const RunOptions& o,
                         const std::vector<std::string>& merge_fields,
                         const std::vector<std::string>& pictures) {
    const std::unique_ptr<TStringList> names(s.getformfields());
    auto merge_field = [&merge_fields](const std::string& name) {
        for (const std::string& m : merge_fields)
            if (SameTextUtf8(m, name)) return true;
        return false;
    };
    for (const auto& [name, value] : o.fields)
        if (names->IndexOf(AnsiString::FromUtf8(name)) < 0 && !merge_field(name))
            warn("no form field is named '" + name + "'; --field " + name + " is not written");

    TDataSet& data = *s.Dataset();
    if (o.merge_fields) {
        bool matched = false;
        for (int i = 0; i < data.FieldCount() && !matched; ++i) {
            matched = names->IndexOf(data.Fields(i)->FieldName()) >= 0;
            for (const auto* named : {&merge_fields, &pictures})
                for (const std::string& name : *named)
                    matched = matched || SameTextUtf8(name, data.Fields(i)->FieldName().ToUtf8());
        }
        if (!matched && s.pageperrecord())
            warn("--merge-fields: no form field or merge field is named as a dataset field");
    }
    if (!s.autoprint()) return;
    const int table = s.wordtable() == 0 ? 1 : s.wordtable();
    if (table > s.gettablescount()) return;  // the fill fails on it, and says so
    warn_about_columns(table, s.gettablecols(table), data, "the dataset");
}

void warn_about_columns(int table, int columns, const TDataSet& data, const std::string& what) {
    if (data.FieldCount() <= columns) return;
    std::string left;
    for (int i = columns; i < data.FieldCount(); ++i) left += (left.empty() ? "" : ", ") + data.Fields(i)->FieldName().ToUtf8();
    warn("table " + std::to_string(table) + " has " + std::to_string(columns) + " columns and " +
         what + " " + std::to_string(data.FieldCount()) +
         " fields; these are not written: " + left);
}

void warn_about_csv_records(const TDataSet& data, const RunOptions& o) {
    const auto* csv = dynamic_cast<const TCsvDataSet*>(&data);
    if (!csv) return;
    const std::string file = o.csv == "-" ? std::string("standard input") : csv->FileName().ToUtf8();
    auto records = [&](int n) {
        return std::to_string(n) + (n == 1 ? " record" : " records") + " of " + file;
    };
    if (const int n = csv->ShortRecords())
        warn(records(n) + (n == 1 ? " has" : " have") +
             " fewer fields than the header (the first on line " +
             std::to_string(csv->FirstShortLine()) + "); the missing values are empty");
    if (const int n = csv->NulRecords())
        warn(records(n) + (n == 1 ? " holds" : " hold") + " NUL characters (the first on line " +
             std::to_string(csv->FirstNulLine()) +
             "), which a document cannot hold; they are left out");
}

void warn_about_large_documents(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        if (std::filesystem::path(file).extension() != ".docx") continue;
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(file, ec);
        if (ec) continue;
        // A part past 4 GiB needs Zip64 records, which LibreOffice (7.4) refuses; deflated, such
        // a part takes at least 4 MiB (deflate shrinks by 1032:1 at most).
        if (size >= (4u << 20) && word::has_zip64_records(file)) {
            warn(file +
                 " has a part larger than 4 GiB (written with Zip64 records): LibreOffice does not "
                 "open a package with Zip64 records, nor Word a document this large");
            return;
        }
        if (size > kWordLargest) {
            warn(file + " is larger than 512 MB, the largest document Word opens");
            return;
        }
    }
}

}  // namespace scribpak::cli
