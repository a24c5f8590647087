#include "platform/word/document_parts.h"

#include <pugixml.hpp>

#include "platform/rtl/exceptions.h"

namespace scribpak::word {
namespace {

constexpr const char* kCoreNs = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
constexpr const char* kTermsNs = "http://purl.org/dc/terms/";
constexpr const char* kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";

// The prefix root binds to a namespace, binding the usual one when it has none.
std::string prefix_of(pugi::xml_node root, const char* ns, const char* usual) {
    for (pugi::xml_attribute a : root.attributes()) {
        std::string_view name = a.name();
        if (name.starts_with("xmlns:") && std::string_view(a.value()) == ns)
            return std::string(name.substr(6));
    }
    root.append_attribute((std::string("xmlns:") + usual).c_str()).set_value(ns);
    return usual;
}

// The child of root named prefix:local, made at the end when there is none.
pugi::xml_node child_of(pugi::xml_node root, const std::string& prefix, const char* local) {
    std::string name = prefix + ":" + local;
    pugi::xml_node n = root.child(name.c_str());
    return n ? n : root.append_child(name.c_str());
}

void set_text(pugi::xml_node n, std::string_view text) {
    while (n.first_child()) n.remove_child(n.first_child());
    n.text().set(std::string(text).c_str());
}

// Writes the element dcterms:<local> with a W3CDTF time.
void set_time(pugi::xml_node root, const std::string& terms, const std::string& xsi, const char* local,
              std::string_view saved) {
    pugi::xml_node n = child_of(root, terms, local);
    for (pugi::xml_attribute a = n.first_attribute(); a;) {
        pugi::xml_attribute next = a.next_attribute();
        n.remove_attribute(a);
        a = next;
    }
    n.append_attribute((xsi + ":type").c_str()).set_value((terms + ":W3CDTF").c_str());
    set_text(n, saved);
}

}  // namespace

std::string w3cdtf(std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return out;
}

std::string core_properties(std::string_view template_core, std::string_view saved) {
    pugi::xml_document xml;
    pugi::xml_node root;
    if (!template_core.empty() &&
        xml.load_buffer(template_core.data(), template_core.size(), pugi::parse_default | pugi::parse_ws_pcdata,
                        pugi::encoding_utf8))
        root = xml.document_element();
    std::string core;
    if (root) core = prefix_of(root, kCoreNs, "cp");
    if (!root || root.name() != core + ":coreProperties") {
        xml.reset();
        root = xml.append_child("cp:coreProperties");
        root.append_attribute("xmlns:cp").set_value(kCoreNs);
        core = "cp";
    }
    const std::string terms = prefix_of(root, kTermsNs, "dcterms");
    const std::string xsi = prefix_of(root, kXsiNs, "xsi");
    set_time(root, terms, xsi, "created", saved);
    set_time(root, terms, xsi, "modified", saved);
    set_text(child_of(root, core, "revision"), "1");
    root.remove_child((core + ":lastPrinted").c_str());

    struct Writer : pugi::xml_writer {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
        void write(const void* d, std::size_t n) override { out.append(static_cast<const char*>(d), n); }
    } writer;
    xml.document_element().print(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.out;
}

}  // namespace scribpak::word
