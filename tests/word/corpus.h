// The Word documents of the test corpus, and reading the parts of saved documents.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace scribpak::word::testing {

inline std::string corpus_file(const std::string& name) { return std::string(SCRIBPAK_CORPUS_DIR) + "/" + name; }

inline std::vector<std::string> corpus_files() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(SCRIBPAK_CORPUS_DIR))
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

}  // namespace scribpak::word::testing
