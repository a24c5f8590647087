// Picture content controls, and the first bytes of PNG, JPEG and GIF images of a given size:
// enough for their headers.
#pragma once

#include <cstdint>
#include <string>

namespace scribpak::testing {

inline std::string big_endian(std::uint32_t n, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
    return out;
}

inline std::string png_header(std::uint32_t width, std::uint32_t height) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + big_endian(13, 4) + "IHDR" + big_endian(width, 4) +
           big_endian(height, 4) + std::string("\x08\x02\0\0\0", 5) + big_endian(0, 4);
}

// A JFIF segment, then the frame header (SOF0) that gives the size.
inline std::string jpeg_header(std::uint32_t width, std::uint32_t height) {
    return std::string("\xFF\xD8\xFF\xE0", 4) + big_endian(16, 2) +
           std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14) + "\xFF\xC0" + big_endian(17, 2) + "\x08" +
           big_endian(height, 2) + big_endian(width, 2) +
           std::string("\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 10);
}

inline std::string gif_header(std::uint32_t width, std::uint32_t height) {
    std::string out = "GIF89a";
    out += static_cast<char>(width & 0xFF);
    out += static_cast<char>(width >> 8);
    out += static_cast<char>(height & 0xFF);
    out += static_cast<char>(height >> 8);
    return out + std::string("\0\0\0", 3);
}

// A run-level control as Word makes one (a placeholder picture of 2 by 1 inches, tagged logo),
// a block-level one titled photo with placeholder text only, and a plain text control.
inline const std::string kControls =
    "<w:p><w:sdt><w:sdtPr><w:alias w:val=\"Logo\"/><w:tag "
    "w:val=\"logo\"/><w:showingPlcHdr/><w:picture/></w:sdtPr>"
    "<w:sdtContent><w:r><w:drawing><wp:inline "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
    "wordprocessingDrawing\"><wp:extent cx=\"1828800\" "
    "cy=\"914400\"/><wp:docPr id=\"7\" name=\"Picture 7\"/><a:graphic "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
    "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/"
    "picture\"><pic:nvPicPr><pic:cNvPr id=\"0\" "
    "name=\"Picture 7\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "r:embed=\"rId9\"/>"
    "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" "
    "cy=\"914400\"/></a:xfrm>"
    "</pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></"
    "w:sdtContent></w:sdt></w:p>"
    "<w:sdt><w:sdtPr><w:alias "
    "w:val=\"photo\"/><w:picture/></w:sdtPr><w:sdtContent><w:p><w:pPr><w:jc "
    "w:val=\"center\"/></w:pPr><w:r><w:t>Click to add a "
    "picture</w:t></w:r></w:p></w:sdtContent></w:sdt>"
    "<w:sdt><w:sdtPr><w:tag w:val=\"note\"/></w:sdtPr><w:sdtContent><w:p/></w:sdtContent></w:sdt>";

}  // namespace scribpak::testing
