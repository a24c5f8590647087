// scribix template new OUT.docx: a ready template, its table's title row from --columns or from
// the fields of a data source.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "cli/command.h"
#include "cli/data_source.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/datamodule.h"
#include "platform/widgetset/terminal_text.h"
#include "platform/word/new_template.h"

namespace scribpak::cli {
namespace {

namespace fs = std::filesystem;

constexpr int kSampledRows = 50;   // the rows that size the columns
constexpr int kWidestColumn = 40;  // in characters: a long text wraps rather than widen its column

bool is_number_type(TFieldType type) {
    return type == ftInteger || type == ftLargeint || type == ftFloat;
}

bool looks_like_number(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// The source's columns: their titles, how wide the first rows need them, and which hold numbers.
void from_source(const TemplateOptions& o, word::TemplateLayout& layout) {
    TDataModule owner(nullptr);
    DataSource source = make_data_source(o, &owner);
    TDataSet& data = *source.data;
    data.Open();
    std::vector<bool> numbers(data.FieldCount(), true), seen(data.FieldCount(), false);
    for (int i = 0; i < data.FieldCount(); ++i) {
        layout.columns.push_back(data.Fields(i)->FieldName().ToUtf8());
        layout.column_weights.push_back(terminal::DisplayWidth(layout.columns.back()));
    }
    for (int row = 0; row < kSampledRows && !data.Eof(); ++row, data.Next())
        for (int i = 0; i < data.FieldCount(); ++i) {
            const std::string text = data.Fields(i)->AsString().ToUtf8();
            layout.column_weights[i] = std::max(
                layout.column_weights[i], std::min(terminal::DisplayWidth(text), kWidestColumn));
            if (text.empty()) continue;
            seen[i] = true;
            numbers[i] = numbers[i] && looks_like_number(text);
        }
    for (int i = 0; i < data.FieldCount(); ++i)
        layout.numeric_columns.push_back(is_number_type(data.Fields(i)->DataType()) ||
                                         (seen[i] && numbers[i]));
}

// The heading from the source: the table a query reads ("select * from sales": sales), else the
// query; a CSV file's name.
std::string source_heading(const TemplateOptions& o) {
    if (!o.csv.empty())
        return o.csv == "-" ? std::string("standard input") : fs::path(o.csv).stem().string();
    static const std::regex one_table(
        R"re(^\s*select\b[^;]*?\bfrom\s+["`]?([^\s,;()"`]+)["`]?\s*(\b(where|order|group|limit)\b[^;]*)?;?\s*$)re",
        std::regex::icase);
    std::smatch match;
    if (std::regex_match(o.sql, match, one_table)) return match[1].str();
    return o.sql;
}
}  // namespace

int template_new_main(const TemplateOptions& o) {
    SetACP(65001);  // UTF-8 as the ANSI code page: names pass through unchanged
    std::error_code ec;
    if (fs::exists(fs::symlink_status(o.out, ec))) {
        std::fprintf(stderr, "scribix template new: %s already exists; it is not replaced\n", o.out.c_str());
        return 1;
    }
    try {
        word::TemplateLayout layout;
        layout.field_names = o.field_names;
        layout.merge_fields = o.merge_fields;
        if (o.count() > 0)
            from_source(o, layout);
        else
            layout.columns = o.columns;
        layout.heading = !o.heading.empty() ? o.heading
                         : o.count() > 0    ? source_heading(o)
                                            : fs::path(o.out).stem().string();
        word::write_new_template(o.out, layout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scribix template new: %s\n", with_advice(e.what(), o).c_str());
        return 1;
    }
    std::printf("%s\n", o.out.c_str());
    return 0;
}

}  // namespace scribpak::cli
