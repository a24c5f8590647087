#include "platform/word/xml_sink.h"

#include "platform/word/xml_text.h"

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

}  // namespace scribpak::word
