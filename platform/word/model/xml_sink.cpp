#include "platform/word/model/detail/xml_sink.h"

#include <unordered_set>

#include "platform/word/model/detail/xml_text.h"

namespace scribpak::word {

void append_start_tag(std::string& out, pugi::xml_node node) {
    out += '<';
    out += node.name();
    for (pugi::xml_attribute a : node.attributes()) {
        out += ' ';
        out += a.name();
        out += "=\"";
        append_escaped(out, a.value());
        out += '"';
    }
    out += '>';
}

void print_children(XmlSink& sink, pugi::xml_node parent, const Replacements& replaced) {
    // The elements below parent that hold a replaced node.
    std::unordered_set<pugi::xml_node_struct*> open;
    for (const auto& entry : replaced)
        for (pugi::xml_node n = pugi::xml_node(entry.first).parent(); n && n != parent; n = n.parent())
            if (!open.insert(n.internal_object()).second) break;
    // Iterative, as pugixml's own printing is: wrappers may nest deeply.
    pugi::xml_node n = parent.first_child();
    while (n) {
        if (auto it = replaced.find(n.internal_object()); it != replaced.end()) {
            it->second();
        } else if (open.count(n.internal_object())) {
            append_start_tag(sink.buffer(), n);
            n = n.first_child();
            continue;
        } else {
            sink.print(n);
        }
        while (!n.next_sibling()) {
            n = n.parent();
            if (n == parent) return;
            sink.buffer() += "</";
            sink.buffer() += n.name();
            sink.buffer() += '>';
        }
        n = n.next_sibling();
        sink.check();
    }
}

}  // namespace scribpak::word
