// scribix inspect TEMPLATE [--json]: the tables and form fields of a template, read through the
// automation surface late-bound, as a client of "word.application" reads them.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/json.h"
#include "platform/ole/automation.h"
#include "platform/rtl/ansistring.h"
#include "platform/rtl/environment.h"
#include "platform/rtl/exceptions.h"
#include "platform/word/model/document.h"
#include "platform/word/server/word_server.h"

namespace scribpak::cli {
namespace {

struct TableShape {
    int rows = 0;
    int columns = 0;
    std::vector<std::string> first_row;  // the texts of its first row's cells (UTF-8): the titles
};

struct FieldInfo {
    std::string name;  // UTF-8
    const char* kind = "text";
};

struct MergeFieldInfo {
    std::string name, part, switches;  // UTF-8
};

struct PictureInfo {
    std::string tag, title;  // UTF-8, "" when the control has none
};

struct Inspection {
    std::vector<TableShape> tables;
    std::vector<FieldInfo> fields;
    std::vector<MergeFieldInfo> merge_fields;
    std::vector<PictureInfo> pictures;
};

const char* kind_of(std::int64_t type) {
    switch (type) {
        case word::kFieldFormCheckBox: return "checkbox";
        case word::kFieldFormDropDown: return "dropdown";
        default: return "text";
    }
}

int count_of(const OleVariant& collection) {
    return static_cast<int>(collection.OleFunction("Count").AsInteger());
}

// The texts of the table's first row, each cell's paragraphs joined by a space.
std::vector<std::string> first_row_texts(OleVariant& table, int columns) {
    std::vector<std::string> texts;
    for (int c = 1; c <= columns; ++c) {
        std::string text(table.OleFunction("Cell", 1, c)
                             .OleFunction("Range")
                             .OleFunction("Text")
                             .AsAnsiString()
                             .bytes());
        if (text.ends_with("\r\a")) text.resize(text.size() - 2);
        for (char& ch : text)
            if (ch == '\r' || ch == '\a') ch = ' ';
        texts.push_back(std::move(text));
    }
    return texts;
}

// A FIFO or a device would keep the engine waiting on it: only a regular file is opened. A name
// that names nothing is left to the engine, which says why it cannot read it.
void refuse_other_than_files(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw EInOutError::Utf8("cannot read " + path + ": it is not a regular file");
}

Inspection inspect(const std::string& template_path) {
    refuse_other_than_files(template_path);
    OleVariant word = CreateOleObject(word::kProgId);
    OleVariant path(AnsiString::FromUtf8(template_path));
    word.OleFunction("Documents").OleProcedure("Add", OleVariant::ByRef(path));
    OleVariant doc = word.OleFunction("ActiveDocument");

    Inspection result;
    OleVariant tables = doc.OleFunction("Tables");
    for (int i = 1, n = count_of(tables); i <= n; ++i) {
        OleVariant table = tables.OleFunction("Item", i);
        const int rows = count_of(table.OleFunction("Rows")),
                  columns = count_of(table.OleFunction("Columns"));
        result.tables.push_back(
            {rows, columns,
             rows > 0 ? first_row_texts(table, columns) : std::vector<std::string>()});
    }
    OleVariant fields = doc.OleFunction("FormFields");
    for (int i = 1, n = count_of(fields); i <= n; ++i) {
        OleVariant field = fields.OleFunction("Item", i);
        result.fields.push_back({std::string(field.OleFunction("Name").AsAnsiString().bytes()),
                                 kind_of(field.OleFunction("Type").AsInteger())});
    }
    word.OleProcedure("Quit", false);
    const std::unique_ptr<word::Document> engine_doc = word::Document::open(template_path);
    for (const auto& use : engine_doc->merge_field_uses())
        result.merge_fields.push_back({use.name, use.part, use.switches});
    for (int i = 1; i <= engine_doc->picture_count(); ++i)
        result.pictures.push_back({engine_doc->picture_tag(i), engine_doc->picture_title(i)});
    return result;
}

void print_json(const Inspection& in) {
    Json tables = Json::array();
    for (std::size_t i = 0; i < in.tables.size(); ++i)
        tables.push_back({{"number", i + 1},
                          {"rows", in.tables[i].rows},
                          {"columns", in.tables[i].columns},
                          {"first_row", in.tables[i].first_row}});
    Json fields = Json::array();
    for (std::size_t i = 0; i < in.fields.size(); ++i)
        fields.push_back(
            {{"number", i + 1}, {"name", in.fields[i].name}, {"kind", in.fields[i].kind}});
    Json out = {{"tables", tables}, {"formfields", fields}};
    // Listed only when the template has some, so that the output of other templates stays as it
    // was.
    if (!in.merge_fields.empty()) {
        Json merge_fields = Json::array();
        for (std::size_t i = 0; i < in.merge_fields.size(); ++i) {
            const MergeFieldInfo& m = in.merge_fields[i];
            merge_fields.push_back(
                {{"number", i + 1}, {"name", m.name}, {"part", m.part}, {"switches", m.switches}});
        }
        out["mergefields"] = merge_fields;
    }
    if (!in.pictures.empty()) {
        Json pictures = Json::array();
        for (std::size_t i = 0; i < in.pictures.size(); ++i)
            pictures.push_back(
                {{"number", i + 1}, {"tag", in.pictures[i].tag}, {"title", in.pictures[i].title}});
        out["picturecontrols"] = pictures;
    }
    print_json_line(out);
}

void print_text(const Inspection& in) {
    std::printf("Tables: %zu\n", in.tables.size());
    for (std::size_t i = 0; i < in.tables.size(); ++i) {
        std::string titles;
        for (const std::string& text : in.tables[i].first_row)
            titles += (titles.empty() ? "" : " | ") + text;
        std::printf("  %zu: %d rows, %d columns%s%s\n", i + 1, in.tables[i].rows,
                    in.tables[i].columns, titles.empty() ? "" : ": ", titles.c_str());
    }
    std::printf("Form fields: %zu\n", in.fields.size());
    for (std::size_t i = 0; i < in.fields.size(); ++i)
        std::printf("  %zu: %s (%s)\n", i + 1, in.fields[i].name.c_str(), in.fields[i].kind);
    if (!in.merge_fields.empty()) std::printf("Merge fields: %zu\n", in.merge_fields.size());
    for (std::size_t i = 0; i < in.merge_fields.size(); ++i) {
        const MergeFieldInfo& m = in.merge_fields[i];
        std::printf("  %zu: %s (%s)%s%s\n", i + 1, m.name.c_str(), m.part.c_str(),
                    m.switches.empty() ? "" : " ", m.switches.c_str());
    }
    if (!in.pictures.empty()) std::printf("Picture controls: %zu\n", in.pictures.size());
    for (std::size_t i = 0; i < in.pictures.size(); ++i)
        std::printf("  %zu: tag '%s', title '%s'\n", i + 1, in.pictures[i].tag.c_str(),
                    in.pictures[i].title.c_str());
}

}  // namespace

int inspect_main(const InspectOptions& o) {
    // UTF-8 as the ANSI code page, so file and field names pass through unchanged.
    SetACP(65001);
    word::register_word_server(word::PrintSettings{});  // nothing is printed: no settings to read
    Inspection result;
    try {
        result = inspect(o.templ);
    } catch (const ESettingError& e) {
        std::fprintf(stderr, "scribix inspect: %s\n", e.what());
        return kBadUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scribix inspect: %s\n", e.what());
        return 1;
    }
    if (o.json) print_json(result);
    else print_text(result);
    return 0;
}

}  // namespace scribpak::cli
