// Picture content controls (w:sdt whose w:sdtPr holds w:picture) in a main document's tree, and
// putting an image into one as Word does: the picture fitted to the control's frame, its aspect
// ratio kept.
#pragma once

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/word/model/image_header.h"

namespace scribpak::word {

// The picture controls of body in document order, nested controls and tables included; those in
// text boxes (stories of their own) are left out.
std::vector<pugi::xml_node> picture_controls(pugi::xml_node body);
// The control's tag and title (w:alias), else those of the control LibreOffice saves inside it,
// or "" when it has none.
std::string control_tag(pugi::xml_node sdt);
std::string control_title(pugi::xml_node sdt);

// An EMU size (914,400 to the inch).
struct Extent {
    std::uint64_t cx = 0, cy = 0;
};
// The largest size of the image's aspect ratio that fits in frame.
Extent fit_to_frame(const ImageInfo& image, Extent frame);
// A picture's size at 96 pixels to the inch, made smaller to fit in 6 by 6 inches: the frame
// of a control that has no placeholder picture.
Extent default_frame(const ImageInfo& image);

// Shows the image of relationship rel_id in the control: the placeholder picture's reference
// and size change (its frame is its size before), or, when the control holds no picture, an
// inline picture of the default frame replaces its content, with drawing_id as its unique id.
// The control stops showing its placeholder.
void place_picture(pugi::xml_node sdt, const std::string& rel_id, const ImageInfo& image,
                   std::uint32_t drawing_id);

// The highest drawing id (wp:docPr) in the tree, 0 when there is none.
std::uint32_t highest_drawing_id(pugi::xml_node root);

}  // namespace scribpak::word
