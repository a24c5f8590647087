#include "platform/word/model/image_header.h"

#include "platform/rtl/exceptions.h"

namespace scribpak::word {
namespace {

std::uint32_t big_endian(std::string_view b, std::size_t at, int bytes) {
    std::uint32_t n = 0;
    for (int i = 0; i < bytes; ++i) n = (n << 8) | static_cast<unsigned char>(b[at + i]);
    return n;
}

std::uint32_t little_endian16(std::string_view b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}

[[noreturn]] void bad(const std::string& why) { throw EDocumentError::Utf8(why); }

// The IHDR chunk comes first: its width and height follow its length and type.
ImageInfo png(std::string_view b) {
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") bad("the PNG image has no header chunk (IHDR)");
    return {ImageFormat::Png, big_endian(b, 16, 4), big_endian(b, 20, 4)};
}

ImageInfo gif(std::string_view b) {
    if (b.size() < 10) bad("the GIF image is cut short in its header");
    return {ImageFormat::Gif, little_endian16(b, 6), little_endian16(b, 8)};
}

// Walks the segments up to the first start-of-frame marker, which gives the size.
ImageInfo jpeg(std::string_view b) {
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) bad("the JPEG image has a broken segment");
        const unsigned marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break;  // end of image, or scan data before any frame
        const std::uint32_t length = big_endian(b, at + 2, 2);
        if (length < 2) bad("the JPEG image has a broken segment");
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > b.size()) break;
            return {ImageFormat::Jpeg, big_endian(b, at + 7, 2), big_endian(b, at + 5, 2)};
        }
        at += 2 + length;
    }
    bad("the JPEG image gives no size before its data (no start-of-frame segment)");
}

}  // namespace

ImageInfo read_image_header(std::string_view bytes, const ImageLimits& limits) {
    if (bytes.size() > limits.max_bytes)
        bad("the image has " + std::to_string(bytes.size()) + " bytes, more than the limit of " +
            std::to_string(limits.max_bytes));
    ImageInfo info;
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"))
        info = png(bytes);
    else if (bytes.starts_with("\xFF\xD8\xFF"))
        info = jpeg(bytes);
    else if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a"))
        info = gif(bytes);
    else
        bad("not a PNG, JPEG or GIF image");
    if (info.width == 0 || info.height == 0) bad("the image's header gives it no size (0 pixels)");
    const std::uint64_t pixels = std::uint64_t(info.width) * info.height;
    if (pixels > limits.max_pixels)
        bad("the image's header gives " + std::to_string(info.width) + " x " +
            std::to_string(info.height) + " pixels, more than the limit of " +
            std::to_string(limits.max_pixels));
    return info;
}

std::string_view image_extension(ImageFormat format) {
    switch (format) {
        case ImageFormat::Jpeg:
            return "jpeg";
        case ImageFormat::Gif:
            return "gif";
        case ImageFormat::Png:
            break;
    }
    return "png";
}

}  // namespace scribpak::word
