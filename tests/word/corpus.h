// The Word documents of the test corpus, and reading the parts of saved documents.
#pragma once

#include <algorithm>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/word/package.h"
#include "tests/support/corpus_dir.h"
#include "tests/support/temp_dir.h"

namespace scribpak::word::testing {

inline std::string corpus_file(const std::string& name) {
    return scribpak::testing::corpus_dir() + "/" + name;
}

inline std::vector<std::string> corpus_files() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(scribpak::testing::corpus_dir()))
        if (e.path().extension() == ".docx") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Each child of the body serialised, as parsed from a main document part.
inline std::vector<std::string> body_children(const std::string& xml) {
    pugi::xml_document doc;
    doc.load_buffer(xml.data(), xml.size(),
                    pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi);
    std::vector<std::string> out;
    for (pugi::xml_node n : doc.document_element().child("w:body").children()) {
        struct W : pugi::xml_writer {
            std::string s;
            void write(const void* d, std::size_t n) override { s.append(static_cast<const char*>(d), n); }
        } w;
        n.print(w, "", pugi::format_raw);
        out.push_back(w.s);
    }
    return out;
}

// A copy of a corpus document in dir whose part has `from` replaced by `to`.
inline std::string edited_copy(const scribpak::testing::TempDir& dir, const std::string& name,
                               const std::string& part, const std::string& from,
                               const std::string& to) {
    static int copies = 0;
    auto source = Package::open_file(corpus_file(name));
    std::string bytes = source->read(part);
    auto at = bytes.find(from);
    if (at == std::string::npos) throw std::runtime_error("not in " + part + ": " + from);
    bytes.replace(at, from.size(), to);
    std::string path = dir.file("edited-" + std::to_string(++copies) + ".docx");
    PackageWriter writer(path);
    for (const auto& p : source->part_names()) {
        if (p == part) writer.add_part(p, bytes);
        else writer.copy_part(*source, p);
    }
    writer.commit();
    return path;
}

}  // namespace scribpak::word::testing
