// Fuzz target for the template loader and the document model. An input that starts like a zip is
// a package; any other input gives the XML of a package's parts, main document first, since
// mutated bytes inside a zip rarely get past its deflate and CRC. A template that loads is edited
// the way a report edits it (merge fields, cells, rows, columns, form fields), saved, and opened
// again: the saved document must open, with its tables and rows. Expected failures are
// scribpak::Exception; any other exception, a crash, a hang or a sanitizer report is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/word/model/detail/main_index.h"
#include "platform/word/model/detail/merge.h"
#include "platform/word/model/detail/stories.h"
#include "platform/word/model/detail/template.h"
#include "platform/word/model/document.h"
#include "platform/word/package/package.h"
#include "tests/support/zip_fixture.h"

namespace {

using namespace scribpak::word;

// A .dotx made of the input: it is split at NUL bytes (which XML never holds), and the pieces
// replace its parts in the order below, the main document first; parts without a piece keep the
// text given here. Making a document from a .dotx also rewrites its content types and links its
// settings to the template.
std::string package_of(std::string_view input) {
    static const std::pair<const char*, const char*> kParts[] = {
        {"word/document.xml", ""},
        {"word/_rels/document.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" Target=\"settings.xml\"/>"
         "</Relationships>"},
        {"word/settings.xml",
         "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
         "<w:zoom w:percent=\"100\"/></w:settings>"},
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml\"/>"
         "<Override PartName=\"/word/settings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
         "</Types>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
         "</Relationships>"},
    };
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0; at <= input.size();) {
        std::size_t end = std::min(input.find('\0', at), input.size());
        pieces.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    std::vector<scribpak::testing::ZipEntry> entries;
    for (const auto& [name, text] : kParts) {
        std::string data(entries.size() < pieces.size() ? pieces[entries.size()] : text);
        scribpak::testing::ZipEntry e{name, std::move(data), 0, 0, 0, 0, {}};
        e.crc = scribpak::testing::crc_of(e.stored);
        e.size = static_cast<std::uint32_t>(e.stored.size());
        entries.push_back(std::move(e));
    }
    return scribpak::testing::build_zip(entries);
}

template <class F>
void attempt(F&& f) {
    try {
        f();
    } catch (const scribpak::Exception&) {
        // A clean refusal of bad input is a right answer; only crashes and leaks are findings.
    }
}

[[noreturn]] void finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_template: %s: %s\n", what, detail.c_str());
    std::abort();
}

// A merge of every merge field, then the Word fields' own edits: a result written, a field
// unlinked.
void merge(Document& doc) {
    MergeValues values;
    for (const auto& use : doc.fields().merge_fields()) values.add(use.name, "merged\t& <value>");
    doc.merge_fields(values);
    DocumentFields& fields = doc.fields();
    for (std::size_t i = 0; i < fields.collection().size(); i += 2) {
        const FieldRef ref = fields.collection()[i];
        fields.code(ref);
        fields.result(ref);
        attempt([&] { fields.set_result(ref, "new result"); });
    }
    if (!fields.collection().empty()) attempt([&] { fields.unlink(fields.collection().back()); });
}

// The edits a report makes. Each may fail on its own with an expected error.
void edit(Document& doc) {
    merge(doc);
    for (int t = 1; t <= doc.table_count(); ++t) {
        doc.row_count(t);
        doc.column_count(t);
        attempt([&] {
            doc.cell_text(t, 1, 1);
            doc.set_cell_text(t, 1, 1, "cell\tone\r\ntwo\vthree");
        });
        // A column both before the first row is appended and after it.
        for (int i = 0; i < 2; ++i) {
            attempt([&] {
                doc.add_column(t);
                doc.set_cell_text(t, 1, doc.column_count(t), "added column");
            });
            attempt([&] {
                doc.add_row(t);
                doc.set_cell_text(t, doc.row_count(t), doc.column_count(t), "appended row");
            });
        }
    }
    for (int f = 1; f <= doc.field_count(); ++f) {
        attempt([&] {
            doc.field_name(f);
            std::string value = doc.field_kind(f) == FieldKind::Text ? "field\ttext" : doc.field_result(f);
            doc.set_field_result(f, value);
        });
        attempt([&] { doc.field_result(f); });
    }
}

void round_trip(const Document& doc, const PackageLimits& limits) {
    std::string saved;
    try {
        saved = doc.save_to_bytes();
        Document again(Template::open_package(Package::open_bytes(saved, limits, "saved.docx"), "saved.docx"));
        if (again.table_count() != doc.table_count())
            finding("the saved document lost tables", std::to_string(doc.table_count()) + " became " +
                                                          std::to_string(again.table_count()));
        for (int t = 1; t <= doc.table_count(); ++t)
            if (again.row_count(t) != doc.row_count(t))
                finding("the saved document lost rows", "table " + std::to_string(t) + ": " +
                                                            std::to_string(doc.row_count(t)) + " became " +
                                                            std::to_string(again.row_count(t)));
    } catch (const std::exception& e) {
        finding(saved.empty() ? "saving a loaded template failed" : "the saved document does not open",
                e.what());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    const bool zip = input.starts_with("PK");
    std::string bytes = zip ? input : package_of(input);
    PackageLimits limits;
    limits.max_part_size = 64 << 20;
    limits.max_total_size = 256 << 20;

    std::shared_ptr<const Template> loaded;
    try {
        auto package = Package::open_bytes(bytes, limits, "fuzz.docx");
        if (zip)
            for (const auto& name : package->part_names()) attempt([&] { package->read(name); });
        loaded = Template::open_package(package, "fuzz.docx");
    } catch (const scribpak::Exception&) {
        return 0;
    }
    Document doc(loaded);
    edit(doc);
    round_trip(doc, limits);
    return 0;
}
