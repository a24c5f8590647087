/*
 * Serialises pugixml nodes as UTF-8 onto the end of a string, either bare or after the part
 * declaration.
 */
#include "platform/word/package/detail/part_xml.h"

namespace scribpak::word {

void append_xml(std::string& out, pugi::xml_node node) {
    struct Writer : pugi::xml_writer {
        std::string& out;
        explicit Writer(std::string& o) : out(o) {}
        void write(const void* d, std::size_t n) override {
            out.append(static_cast<const char*>(d), n);
        }
    } writer(out);
    // Raw format adds no indentation or line breaks, so no whitespace appears that the tree lacks.
    node.print(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
}

std::string print_part_xml(const pugi::xml_node& node) {
    std::string out(kPartDeclaration);
    append_xml(out, node);
    return out;
}

}  // namespace scribpak::word
