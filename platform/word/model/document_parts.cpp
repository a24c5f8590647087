/*
 * Builds the core properties part of a saved document from the template's own part, or from
 * nothing when that part can't be used. core_properties parses the XML, has set_time write both
 * time stamps, resets the revision and prints the tree. Elements are looked up by namespace rather
 * than by prefix, and a prefix is declared on the root only when none in scope fits. w3cdtf gives
 * the time text in the form the stamps need.
 */
#include "platform/word/model/detail/document_parts.h"

#include <optional>
#include <pugixml.hpp>
#include <set>

#include "platform/rtl/exceptions.h"
#include "platform/word/model/detail/xml_part.h"
#include "platform/word/package/detail/part_xml.h"

namespace scribpak::word {
namespace {

constexpr const char* kCoreNs = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
constexpr const char* kTermsNs = "http://purl.org/dc/terms/";
constexpr const char* kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";

// A prefix that names ns at node ("" for the default namespace), or nullopt when none does.
std::optional<std::string> prefix_in_scope(pugi::xml_node node, std::string_view ns,
                                           bool for_attribute) {
    // The walk goes outwards, so the first binding met for a prefix hides those further out. An
    // inner xmlns:a bound to another namespace rules out a on the ancestors.
    std::set<std::string, std::less<>> seen;  // prefixes bound nearer to node
    for (; node && node.type() == pugi::node_element; node = node.parent()) {
        for (pugi::xml_attribute a : node.attributes()) {
            std::string_view name = a.name();
            if (name != "xmlns" && !name.starts_with("xmlns:")) continue;
            std::string prefix(name == "xmlns" ? "" : name.substr(6));
            if (!seen.insert(prefix).second) continue;
            // An unprefixed attribute is in no namespace, so a default declaration can't serve an
            // attribute.
            if (a.value() == ns && !(for_attribute && prefix.empty())) return prefix;
        }
    }
    return std::nullopt;
}

// A prefix naming ns at node, declaring usual (or usual1, usual2, ...) on root for it when none
// does.
std::string prefix_for(pugi::xml_node root, pugi::xml_node node, std::string_view ns,
                       const std::string& usual, bool for_attribute = false) {
    if (auto prefix = prefix_in_scope(node, ns, for_attribute)) return *prefix;
    std::string prefix = usual;
    // A prefix the root already binds must not be declared twice: with xmlns:xsi taken, xsi1 is
    // tried, then xsi2.
    for (int n = 1; root.attribute(("xmlns:" + prefix).c_str()); ++n)
        prefix = usual + std::to_string(n);
    root.append_attribute(("xmlns:" + prefix).c_str()).set_value(std::string(ns).c_str());
    return prefix;
}

std::string qualified(const std::string& prefix, std::string_view local) {
    return prefix.empty() ? std::string(local) : prefix + ":" + std::string(local);
}

// The child of root in namespace ns called local, whatever prefix names it; empty when none.
pugi::xml_node child_of(pugi::xml_node root, std::string_view ns, std::string_view local) {
    for (pugi::xml_node n : root.children())
        if (n.type() == pugi::node_element && local_name(n.name()) == local &&
            namespace_of(n, n.name()) == ns)
            return n;
    return {};
}

// That child, made at the end when there is none.
pugi::xml_node make_child(pugi::xml_node root, std::string_view ns, std::string_view local,
                          const std::string& usual_prefix) {
    if (pugi::xml_node n = child_of(root, ns, local)) return n;
    // The prefix is looked up at the root because the new child will inherit its declarations from
    // there.
    return root.append_child(qualified(prefix_for(root, root, ns, usual_prefix), local).c_str());
}

void set_text(pugi::xml_node n, std::string_view text) {
    while (n.first_child()) n.remove_child(n.first_child());
    n.text().set(std::string(text).c_str());
}

// Writes the dcterms element called local with a W3CDTF time; only its namespace declarations
// stay of its attributes.
void set_time(pugi::xml_node root, const char* local, std::string_view saved) {
    pugi::xml_node n = make_child(root, kTermsNs, local, "dcterms");
    for (pugi::xml_attribute a = n.first_attribute(); a;) {
        // The successor is read first because remove_attribute invalidates a.
        pugi::xml_attribute next = a.next_attribute();
        std::string_view name = a.name();
        if (name != "xmlns" && !name.starts_with("xmlns:")) n.remove_attribute(a);
        a = next;
    }
    const std::string xsi = prefix_for(root, n, kXsiNs, "xsi", true);
    // The type's value is a qualified name resolved at n, so here the default namespace will do
    // and gives a bare W3CDTF.
    const std::string terms = prefix_for(root, n, kTermsNs, "dcterms");
    n.append_attribute((xsi + ":type").c_str()).set_value(qualified(terms, "W3CDTF").c_str());
    set_text(n, saved);
}

}  // namespace

std::string w3cdtf(std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char out[32];
    // Time 0 gives 1970-01-01T00:00:00Z, 20 characters plus the terminator.
    std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return out;
}

std::string core_properties(std::string_view template_core, std::string_view saved) {
    pugi::xml_document xml;
    pugi::xml_node root;
    if (!template_core.empty() &&
        xml.load_buffer(template_core.data(), template_core.size(),
                        pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8))
        root = xml.document_element();
    // An empty or unparsable template leaves root empty, which takes the same path as a wrong root
    // element: the tree is cleared and a bare root is made.
    if (!root || local_name(root.name()) != "coreProperties" ||
        namespace_of(root, root.name()) != kCoreNs) {
        xml.reset();
        root = xml.append_child("cp:coreProperties");
        root.append_attribute("xmlns:cp").set_value(kCoreNs);
    }
    set_time(root, "created", saved);
    set_time(root, "modified", saved);
    set_text(make_child(root, kCoreNs, "revision", "cp"), "1");
    // With no such child this passes an empty node, and pugixml removes nothing.
    root.remove_child(child_of(root, kCoreNs, "lastPrinted"));

    return print_part_xml(xml.document_element());
}

}  // namespace scribpak::word
