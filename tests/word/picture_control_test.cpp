// Images into picture content controls: sizes from headers alone, fitted to the control's frame,
// each image stored once per document.
#include "platform/word/model/detail/picture_control.h"

#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/word/model/detail/template.h"
#include "platform/word/model/document.h"
#include "platform/word/model/image_header.h"
#include "platform/word/package/detail/media_parts.h"
#include "platform/word/package/package.h"
#include "tests/support/docx.h"
#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"
#include "tests/word/picture_fixtures.h"

namespace scribpak::word {
namespace {

using namespace scribpak::testing;

TEST(ImageHeader, SizeAndFormatFromTheHeaderAlone) {
    struct Case {
        std::string bytes;
        ImageFormat format;
        std::uint32_t width, height;
    };
    const Case cases[] = {
        {png_header(640, 480), ImageFormat::Png, 640, 480},
        {jpeg_header(1024, 768), ImageFormat::Jpeg, 1024, 768},
        // Fill bytes and a segment before the frame header.
        {std::string("\xFF\xD8\xFF\xFF\xE1\0\x04xx", 9) + jpeg_header(3, 2).substr(20),
         ImageFormat::Jpeg, 3, 2},
        {gif_header(65535, 1), ImageFormat::Gif, 65535, 1},
    };
    for (const Case& c : cases) {
        const ImageInfo info = read_image_header(c.bytes);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
    }
    EXPECT_EQ(image_extension(ImageFormat::Jpeg), "jpeg");
}

TEST(ImageHeader, RefusesWhatIsNoImageOrTooLarge) {
    struct Case {
        std::string bytes;
        std::string said;
    };
    const Case cases[] = {
        {"BM\x36\0\0\0", "not a PNG, JPEG or GIF image"},
        {"", "not a PNG, JPEG or GIF image"},
        {png_header(1, 1).substr(0, 20), "the PNG image has no header chunk (IHDR)"},
        {png_header(0, 10), "the image's header gives it no size (0 pixels)"},
        {std::string("\xFF\xD8\xFF\xDA\0\x02", 6), "no start-of-frame segment"},
        {std::string("\xFF\xD8\xFF\xE0\0\x00", 6), "the JPEG image has a broken segment"},
        {gif_header(1, 1).substr(0, 8), "the GIF image is cut short in its header"},
        // A huge header on a few bytes: refused before anything is decoded.
        {png_header(100000, 100000),
         "the image's header gives 100000 x 100000 pixels, more than the limit of 200000000"},
    };
    for (const Case& c : cases)
        EXPECT_ERROR(read_image_header(c.bytes), EDocumentError, HasSubstr(c.said));
    EXPECT_ERROR(read_image_header(png_header(2, 2), {.max_bytes = 10}), EDocumentError,
                 "the image has 33 bytes, more than the limit of 10");
}

TEST(PictureControl, FitsTheFrameKeepingTheAspect) {
    struct Case {
        std::uint32_t width, height;
        Extent frame, fitted;
    };
    const Case cases[] = {
        {200, 100, {1905000, 952500}, {1905000, 952500}},  // the frame's own shape
        {100, 100, {1905000, 952500}, {952500, 952500}},   // narrower: as high as the frame
        {400, 100, {1905000, 952500}, {1905000, 476250}},  // wider: as wide as the frame
        {3, 1000000, {914400, 914400}, {3, 914400}},
    };
    for (const Case& c : cases) {
        const Extent e = fit_to_frame({ImageFormat::Png, c.width, c.height}, c.frame);
        EXPECT_EQ(e.cx, c.fitted.cx) << c.width << "x" << c.height;
        EXPECT_EQ(e.cy, c.fitted.cy) << c.width << "x" << c.height;
    }
    EXPECT_EQ(default_frame({ImageFormat::Png, 100, 50}).cx, 952500u);  // 96 pixels to the inch
    EXPECT_EQ(default_frame({ImageFormat::Png, 10000, 5000}).cx, 6u * 914400);
    EXPECT_EQ(default_frame({ImageFormat::Png, 10000, 5000}).cy, 3u * 914400);
}

TEST(PictureControl, OneImageStoredOnceForEveryControlShowingIt) {
    TempDir dir;
    testing::write_docx_with_body(dir.file("t.docx"), kControls);
    auto tpl = Template::open_file(dir.file("t.docx"));
    Document doc(tpl);
    ASSERT_EQ(doc.picture_count(), 2);
    EXPECT_EQ(doc.picture_tag(1), "logo");
    EXPECT_EQ(doc.picture_title(1), "Logo");
    EXPECT_EQ(doc.picture_tag(2), "");
    EXPECT_EQ(doc.picture_title(2), "photo");
    doc.set_picture(1, png_header(100, 100));
    doc.set_picture(2, png_header(100, 100));
    doc.save(dir.file("out.docx"));
    EXPECT_EQ(Document(tpl).picture_count(), 2) << "the template is not changed";

    auto package = Package::open_file(dir.file("out.docx"));
    EXPECT_EQ(package->read("word/media/scribpak-image1.png"), png_header(100, 100));
    EXPECT_FALSE(package->has("word/media/scribpak-image2.png"));
    const std::string rels = package->read("word/_rels/document.xml.rels");
    EXPECT_NE(
        rels.find(
            "<Relationship Id=\"scribpakImage1\" Type=\"http://schemas.openxmlformats.org/"
            "officeDocument/2006/relationships/image\" Target=\"media/scribpak-image1.png\"/>"),
        std::string::npos)
        << rels;
    EXPECT_NE(package->read("[Content_Types].xml")
                  .find("<Default Extension=\"png\" ContentType=\"image/png\"/>"),
              std::string::npos);
    const std::string main = package->read("word/document.xml");
    // The square picture in the 2 by 1 inch frame: 1 inch high, and as wide.
    EXPECT_NE(main.find("<wp:extent cx=\"914400\" cy=\"914400\"/><wp:docPr id=\"7\""),
              std::string::npos)
        << main;
    EXPECT_NE(main.find("<a:ext cx=\"914400\" cy=\"914400\"/>"), std::string::npos);
    EXPECT_EQ(main.find("showingPlcHdr"), std::string::npos);
    EXPECT_EQ(main.find("Click to add a picture"), std::string::npos);
    EXPECT_NE(main.find("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:drawing><wp:inline"),
              std::string::npos);
    EXPECT_NE(main.find("<wp:docPr id=\"8\" name=\"Picture 8\"/>"), std::string::npos);
    std::size_t references = 0;
    for (std::size_t at = 0;
         (at = main.find("r:embed=\"scribpakImage1\"", at)) != std::string::npos; ++at)
        ++references;
    EXPECT_EQ(references, 2u);
    EXPECT_EQ(Document(Template::open_file(dir.file("out.docx"))).picture_count(), 2);
}

TEST(PictureControl, DistinctImagesAndErrors) {
    TempDir dir;
    testing::write_docx_with_body(dir.file("t.docx"), kControls);
    Document doc(Template::open_file(dir.file("t.docx")));
    doc.set_picture(1, jpeg_header(40, 20));
    doc.set_picture(2, gif_header(40, 20));
    EXPECT_ERROR(doc.set_picture(3, png_header(1, 1)), EDocumentError,
                 "the document has no picture content control 3 (it has 2)");
    EXPECT_ERROR(doc.set_picture(1, "not an image"), EDocumentError,
                 "not a PNG, JPEG or GIF image");
    doc.save(dir.file("out.docx"));
    auto package = Package::open_file(dir.file("out.docx"));
    EXPECT_TRUE(package->has("word/media/scribpak-image1.jpeg"));
    EXPECT_TRUE(package->has("word/media/scribpak-image2.gif"));
    const std::string types = package->read("[Content_Types].xml");
    EXPECT_NE(types.find("<Default Extension=\"gif\" ContentType=\"image/gif\"/>"),
              std::string::npos)
        << types;
    EXPECT_NE(types.find("<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"),
              std::string::npos);
}

TEST(MediaParts, RelationshipsAndTypesExactly) {
    EXPECT_EQ(relationships_part("word/document.xml"), "word/_rels/document.xml.rels");
    EXPECT_EQ(
        with_image_relationships("", {{"i1", "media/a.png"}}),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"i1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "image\" Target=\"media/a.png\"/></Relationships>");
    EXPECT_EQ(
        with_image_types("<Types xmlns=\"t\"><Default Extension=\"PNG\" ContentType=\"image/png\"/>"
                         "<Override PartName=\"/x\" ContentType=\"y\"/></Types>",
                         {"png", "gif"}),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<Types xmlns=\"t\"><Default Extension=\"PNG\" ContentType=\"image/png\"/>"
        "<Default Extension=\"gif\" ContentType=\"image/gif\"/><Override PartName=\"/x\" "
        "ContentType=\"y\"/>"
        "</Types>");
}

}  // namespace
}  // namespace scribpak::word
