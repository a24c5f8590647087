#include "platform/word/package/detail/part_xml.h"

namespace scribpak::word {

std::string print_part_xml(const pugi::xml_node& node) {
    struct Writer : pugi::xml_writer {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
        void write(const void* d, std::size_t n) override {
            out.append(static_cast<const char*>(d), n);
        }
    } writer;
    node.print(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(writer.out);
}

}  // namespace scribpak::word
