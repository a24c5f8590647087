/*
 * Finds the picture content controls of a Word document tree and puts an image into one of them.
 * place_picture reuses the drawing a control already holds, changing its size and image reference,
 * and builds a whole new inline drawing only when there is none to reuse. Sizes are in EMU and
 * come from fit_to_frame or default_frame, which keep the image's proportions. The caller brings
 * the relationship id of the image and a drawing id; highest_drawing_id tells from where new
 * drawing ids can be counted.
 */
#include "platform/word/model/detail/picture_control.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace scribpak::word {
namespace {

constexpr std::uint64_t kEmuPerPixel = 9525;         // at 96 pixels to the inch
constexpr std::uint64_t kDefaultFrame = 6 * 914400;  // six inches

// Turns "a:blip" into "blip", so that a lookup works whatever prefix a document binds. The view
// points into the node's own name and lasts no longer than that.
std::string_view local_name(pugi::xml_node n) {
    std::string_view name = n.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Depth first, so the first match in document order wins; n itself is not tested. A null node
// gives a null node, which lets calls be nested without a check between them.
pugi::xml_node descendant(pugi::xml_node n, std::string_view local) {
    return n.find_node([local](pugi::xml_node d) { return local_name(d) == local; });
}

// Matches prefixed attributes only: "r:embed" is found for "embed", a bare "embed" is not, and a
// declaration such as "xmlns:embed" is passed over.
pugi::xml_attribute attribute_named(pugi::xml_node n, std::string_view local) {
    for (pugi::xml_attribute a : n.attributes()) {
        std::string_view name = a.name();
        const auto colon = name.find(':');
        if (colon != std::string_view::npos && name.substr(colon + 1) == local &&
            !name.starts_with("xmlns"))
            return a;
    }
    return {};
}

// A missing attribute, text with no leading digits and a number too large for 64 bits all give 0,
// which callers take as "not known". Trailing text is ignored: "12pt" gives 12.
std::uint64_t number(pugi::xml_attribute a) {
    std::uint64_t n = 0;
    const char* text = a.value();
    std::from_chars(text, text + std::strlen(text), n);
    return n;
}

void set_extent(pugi::xml_node ext, Extent size) {
    ext.attribute("cx") ? ext.attribute("cx").set_value(size.cx)
                        : ext.append_attribute("cx").set_value(size.cx);
    ext.attribute("cy") ? ext.attribute("cy").set_value(size.cy)
                        : ext.append_attribute("cy").set_value(size.cy);
}

// The size is written twice, on wp:extent and on the shape's a:ext, and the two must agree. The
// prefixes wp, a, pic and r are declared inside the fragment, so it doesn't depend on what the
// document's root declares. rel_id goes in unescaped and so must hold no markup characters.
std::string inline_picture(const std::string& rel_id, Extent size, std::uint32_t id) {
    const std::string cx = std::to_string(size.cx), cy = std::to_string(size.cy),
                      n = std::to_string(id);
    return "<w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
           "wordprocessingDrawing\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent "
           "cx=\"" +
           cx + "\" cy=\"" + cy + "\"/><wp:docPr id=\"" + n + "\" name=\"Picture " + n +
           "\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "noChangeAspect=\"1\"/>"
           "</wp:cNvGraphicFramePr><a:graphic "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
           "<a:graphicData "
           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic "
           "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/"
           "picture\"><pic:nvPicPr><pic:cNvPr id=\"0\" "
           "name=\"Picture " +
           n +
           "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "r:embed=\"" +
           rel_id +
           "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off "
           "x=\"0\" y=\"0\"/>"
           "<a:ext cx=\"" +
           cx + "\" cy=\"" + cy +
           "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
           "</pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// Replaces what the control shows by a run holding the picture: in its first paragraph when the
// control holds paragraphs, else as its only run.
void replace_content(pugi::xml_node content, const std::string& run_xml) {
    pugi::xml_node p = content.child("w:p");
    pugi::xml_node into = p ? p : content;
    // The next sibling is taken before the removal, because a removed node can no longer be asked
    // for it.
    for (pugi::xml_node c = into.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (!p || std::string_view(c.name()) != "w:pPr") into.remove_child(c);
        c = next;
    }
    into.append_buffer(run_xml.data(), run_xml.size());
}

// A property of the control, else of the control nested first in it: LibreOffice saves a picture
// control's tag and title on a control of its own inside it.
std::string property(pugi::xml_node sdt, const char* name) {
    std::string value = sdt.child("w:sdtPr").child(name).attribute("w:val").value();
    if (!value.empty()) return value;
    return sdt.child("w:sdtContent")
        .child("w:sdt")
        .child("w:sdtPr")
        .child(name)
        .attribute("w:val")
        .value();
}

}  // namespace

std::vector<pugi::xml_node> picture_controls(pugi::xml_node body) {
    std::vector<pugi::xml_node> out;
    for (const auto& hit :
         body.select_nodes(".//w:sdt[w:sdtPr/w:picture][not(ancestor::w:txbxContent)]"))
        out.push_back(hit.node());
    return out;
}

std::string control_tag(pugi::xml_node sdt) { return property(sdt, "w:tag"); }

std::string control_title(pugi::xml_node sdt) { return property(sdt, "w:alias"); }

// Cross-multiplying compares w/h with cx/cy without a division. An image of 400 by 300 in a frame
// of 1000 by 1000 is the wider one, so it takes the full width and a height of (1000 * 300 + 200)
// / 400 = 750. The result is rounded to the nearest unit and never drops to 0, however thin the
// image. Both image sides must be above zero, as they serve as divisors.
Extent fit_to_frame(const ImageInfo& image, Extent frame) {
    const std::uint64_t w = image.width, h = image.height;
    if (w * frame.cy >= h * frame.cx)
        return {frame.cx, std::max<std::uint64_t>(1, (frame.cx * h + w / 2) / w)};
    return {std::max<std::uint64_t>(1, (frame.cy * w + h / 2) / h), frame.cy};
}

// Six inches are 576 pixels here, so an image up to 576 by 576 keeps its natural size. One of 1152
// by 576 is brought down to 5486400 by 2743200.
Extent default_frame(const ImageInfo& image) {
    const Extent natural{image.width * kEmuPerPixel, image.height * kEmuPerPixel};
    if (natural.cx <= kDefaultFrame && natural.cy <= kDefaultFrame) return natural;
    return fit_to_frame(image, {kDefaultFrame, kDefaultFrame});
}

void place_picture(pugi::xml_node sdt, const std::string& rel_id, const ImageInfo& image,
                   std::uint32_t drawing_id) {
    // With this mark left in, Word would go on treating the new picture as placeholder content.
    sdt.child("w:sdtPr").remove_child("w:showingPlcHdr");
    pugi::xml_node content = sdt.child("w:sdtContent");
    if (!content) content = sdt.append_child("w:sdtContent");
    pugi::xml_node extent = descendant(content, "extent");
    pugi::xml_node blip = descendant(content, "blip");
    if (!extent || !blip) {
        replace_content(content, inline_picture(rel_id, default_frame(image), drawing_id));
        return;
    }
    // The frame is the size the present drawing has, so a picture placed later is fitted to the
    // size this one gets. A missing or zero side leaves no frame to fit, and the image's own size
    // decides.
    const Extent frame{number(extent.attribute("cx")), number(extent.attribute("cy"))};
    const Extent size = frame.cx && frame.cy ? fit_to_frame(image, frame) : default_frame(image);
    set_extent(extent, size);
    // The search starts at spPr because a blip may carry extension elements also named ext, which
    // come earlier in the drawing and hold no size.
    if (pugi::xml_node ext = descendant(descendant(content, "spPr"), "ext")) set_extent(ext, size);
    if (pugi::xml_attribute embed = attribute_named(blip, "embed")) {
        embed.set_value(rel_id.c_str());
    } else {
        // Declared on the blip itself, since the prefix r may not be bound at this place in the
        // tree.
        blip.append_attribute("xmlns:r").set_value(
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
        blip.append_attribute("r:embed").set_value(rel_id.c_str());
    }
    // A linked picture names an outside image here; left in, it would compete with the embedded
    // one just set.
    blip.remove_attribute(attribute_named(blip, "link"));
}

// Gives 0 when there are no drawings, so a caller that counts up before use starts at 1. The cap
// is applied before the narrowing: an id of 5000000000 becomes 2147483647 instead of wrapping
// round to 705032704.
std::uint32_t highest_drawing_id(pugi::xml_node root) {
    std::uint64_t highest = 0;
    for (const auto& hit : root.select_nodes(".//*[local-name()='docPr']"))
        highest = std::max(highest, number(hit.node().attribute("id")));
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(highest, 0x7fffffff));
}

}  // namespace scribpak::word
