/*
 * Builds the WordprocessingML for merge fields in a new template: the fields themselves, a
 * paragraph per field, and a header and a footer part. Two further functions add those parts to
 * the content types and relationships, which they take as finished XML text. The part names and
 * relationship ids written here must agree with those in write_new_template and in the section
 * properties of its document. check_merge_field_names has to run first, as the builders do not
 * test names.
 */
#include "platform/word/model/detail/merge_template.h"

#include <set>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/word/model/detail/xml_text.h"

namespace scribpak::word {
namespace {

constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kMainNs =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// Takes raw text; text that is already escaped would be escaped again.
std::string escaped(const std::string& text) {
    std::string cleaned, out;
    clean_text(text, cleaned);
    append_escaped(out, cleaned);
    return out;
}

std::string part(const char* root, const std::string& paragraph) {
    return std::string(kHead) + "<w:" + root + " " + kMainNs + ">" + paragraph + "</w:" + root +
           ">";
}

}  // namespace

std::string merge_field_xml(const std::string& name) {
    const std::string n = escaped(name);
    // A complex field is a fixed sequence of runs: begin, instruction, separate, result, end. The
    // result, the name in guillemets, is what Word shows until the field is merged. The name
    // stands in the instruction without quotes, which is why it may hold no space.
    return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
           "<w:r><w:instrText xml:space=\"preserve\"> MERGEFIELD " +
           n +
           " \\* MERGEFORMAT </w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
           "<w:r><w:rPr><w:noProof/></w:rPr><w:t>\u00ab" +
           n +
           "\u00bb</w:t></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

std::string merge_field_paragraphs(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names)
        out += "<w:p><w:r><w:t xml:space=\"preserve\">" + escaped(name) + ": </w:t></w:r>" +
               merge_field_xml(name) + "</w:p>";
    return out;
}

std::string merge_header_part(const std::vector<std::string>& names) {
    // names must not be empty, as front() needs an element. With a single name, header and footer
    // show the same field.
    return part("hdr", "<w:p>" + merge_field_xml(names.front()) + "</w:p>");
}

std::string merge_footer_part(const std::vector<std::string>& names) {
    return part("ftr", "<w:p>" + merge_field_xml(names.back()) + "</w:p>");
}

std::string with_header_and_footer_types(std::string types) {
    const std::string ns = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    // The closing tag must be present: without it rfind gives npos and insert throws.
    types.insert(types.rfind("</Types>"),
                 "<Override PartName=\"/word/header1.xml\" ContentType=\"" + ns +
                     "header+xml\"/><Override PartName=\"/word/footer1.xml\" ContentType=\"" + ns +
                     "footer+xml\"/>");
    return types;
}

std::string with_header_and_footer_rels(std::string rels) {
    const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // The section properties refer to the header and footer by these two ids.
    rels.insert(rels.rfind("</Relationships>"), "<Relationship Id=\"rIdHeader\" Type=\"" + type +
                                                    "header\" Target=\"header1.xml\"/>"
                                                    "<Relationship Id=\"rIdFooter\" Type=\"" +
                                                    type + "footer\" Target=\"footer1.xml\"/>");
    return rels;
}

void check_merge_field_names(const std::vector<std::string>& names) {
    std::vector<std::string> seen;
    for (const std::string& name : names) {
        if (name.empty()) throw EDocumentError::Utf8("a merge field name is empty");
        // In a field instruction a space would end the name and a backslash would begin a switch.
        if (name.find_first_of(" \t\"\\") != std::string::npos)
            throw EDocumentError::Utf8("the merge field name '" + name +
                                       "' holds a space, a quote or a backslash");
        // Each name is compared with all earlier ones, because SameTextUtf8 decides what counts as
        // equal, not the bytes alone.
        for (const std::string& other : seen)
            if (SameTextUtf8(other, name))
                throw EDocumentError::Utf8("the merge field name '" + name + "' is given twice");
        seen.push_back(name);
    }
}

}  // namespace scribpak::word
