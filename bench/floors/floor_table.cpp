// The floor of a table fill: one pass over an SQLite query that writes the template's own last
// table row around each row's values, deflated on every core as the engine's writer does, with
// the template's other parts copied as they are stored. No document model, no late-bound calls:
// what a report of this shape cannot cost less than.
//
//   floor_table TEMPLATE.docx DATABASE SQL OUT.docx
#include <sqlite3.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/word/package.h"

namespace {

using scribpak::word::Package;
using scribpak::word::PackageWriter;

void append_escaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
}

// The last row of the document's last table, cut where each cell's text goes: before the end
// of the last paragraph of each cell. Returns the text before the row, the pieces of the row
// (one more than its cells) and the text after it.
struct RowCut {
    std::string before, after;
    std::vector<std::string> pieces;
};

RowCut cut_last_row(const std::string& xml) {
    const std::size_t table_end = xml.rfind("</w:tbl>");
    const std::size_t row_end =
        xml.rfind("</w:tr>", table_end) + std::string_view("</w:tr>").size();
    std::size_t row_start = xml.rfind("<w:tr>", row_end);
    if (std::size_t other = xml.rfind("<w:tr ", row_end);
        other != std::string::npos && other > row_start)
        row_start = other;
    RowCut cut{xml.substr(0, row_end), xml.substr(row_end), {}};
    const std::string row = xml.substr(row_start, row_end - row_start);
    std::size_t from = 0;
    for (std::size_t cell_end = row.find("</w:tc>"); cell_end != std::string::npos;
         cell_end = row.find("</w:tc>", cell_end + 1)) {
        const std::size_t at = row.rfind("</w:p>", cell_end);
        cut.pieces.push_back(row.substr(from, at - from));
        from = at;
    }
    cut.pieces.push_back(row.substr(from));
    return cut;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: floor_table TEMPLATE.docx DATABASE SQL OUT.docx\n", stderr);
        return 2;
    }
    try {
        auto templ = Package::open_file(argv[1]);
        const RowCut cut = cut_last_row(templ->read("word/document.xml"));
        sqlite3* db = nullptr;
        sqlite3_stmt* query = nullptr;
        if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, argv[3], -1, &query, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "floor_table: %s\n", sqlite3_errmsg(db));
            return 1;
        }
        const int columns =
            std::min<int>(sqlite3_column_count(query), static_cast<int>(cut.pieces.size()) - 1);
        PackageWriter writer(argv[4]);
        for (const std::string& name : templ->part_names()) {
            if (name != "word/document.xml") {
                writer.copy_part(*templ, name);
                continue;
            }
            auto stream = writer.begin_part(name);
            std::string buffer = cut.before;
            while (sqlite3_step(query) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    buffer += cut.pieces[c];
                    const unsigned char* text = sqlite3_column_text(query, c);
                    if (text) {
                        buffer += "<w:r><w:t xml:space=\"preserve\">";
                        append_escaped(buffer, reinterpret_cast<const char*>(text));
                        buffer += "</w:t></w:r>";
                    }
                }
                for (std::size_t c = columns; c < cut.pieces.size(); ++c) buffer += cut.pieces[c];
                if (buffer.size() >= (1 << 16)) {
                    stream.write(buffer);
                    buffer.clear();
                }
            }
            buffer += cut.after;
            stream.write(buffer);
            stream.close();
        }
        sqlite3_finalize(query);
        sqlite3_close(db);
        writer.commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floor_table: %s\n", e.what());
        return 1;
    }
    return 0;
}
