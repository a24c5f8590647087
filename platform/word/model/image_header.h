// The size of a PNG, JPEG or GIF image, read from its header alone: the image is never decoded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scribpak::word {

enum class ImageFormat { Png, Jpeg, Gif };

struct ImageInfo {
    ImageFormat format = ImageFormat::Png;
    std::uint32_t width = 0;  // pixels
    std::uint32_t height = 0;
};

// Bounds on an image put into a document. The defaults are far above any picture in a report.
struct ImageLimits {
    std::size_t max_bytes = 64u << 20;
    std::uint64_t max_pixels = 200'000'000;  // width x height as the header gives them
};

// The format and size the image's header gives. EDocumentError saying why when the bytes are not
// a PNG, JPEG or GIF image, its header is cut short or gives no size, or the image is larger
// than limits allow.
ImageInfo read_image_header(std::string_view bytes, const ImageLimits& limits = {});

// "png", "jpeg", "gif": the extension of its part, and the end of its content type "image/...".
std::string_view image_extension(ImageFormat format);

}  // namespace scribpak::word
