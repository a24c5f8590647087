/*
 * Writes a new Word template as a package: a heading, form fields, merge fields and an optional
 * table with a title row and one blank row. write_new_template checks the names, then adds each
 * part as a string of XML to a PackageWriter and commits at the end. document builds the body and
 * relies on the styles, ids and part names the other functions write, so a name changed in one
 * place must change in the others. A header and footer exist only when the layout has merge
 * fields.
 */
#include "platform/word/model/new_template.h"

#include <algorithm>
#include <set>

#include "platform/rtl/exceptions.h"
#include "platform/word/model/detail/merge_template.h"
#include "platform/word/model/detail/xml_text.h"
#include "platform/word/package/package.h"

namespace scribpak::word {
namespace {

constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kMainNs = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
// 9026. The page size and margins are written out again at the end of document and must change
// together with this.
constexpr int kTextWidth = 11906 - 2 * 1440;  // A4 less its margins, in twentieths of a point
// What Word shows in an empty text form field: five en spaces.
constexpr const char* kEmptyResult = "\u2002\u2002\u2002\u2002\u2002";

// Must end with the closing Types tag, before which with_header_and_footer_types inserts its
// entries.
std::string content_types() {
    return std::string(kXmlHead) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
           "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
           "</Types>";
}

// type is the tail of the schema address and target is relative to the part's own folder. Serves
// both for the package and for the main document, each with a single rId1.
std::string relationship(const char* type, const char* target) {
    return std::string(kXmlHead) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/" + type + "\" Target=\"" + target +
           "\"/></Relationships>";
}

std::string styles() {
    // Holds the end of a border element, from the space before its first attribute to the closing
    // bracket, so that a side's name in front makes it complete.
    const std::string border = " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
    std::string borders;
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        borders += std::string("<w:") + side + border;
    // document and append_table refer to Heading1 and TableGrid by these ids; renaming one here
    // would lose the formatting there.
    return std::string(kXmlHead) + "<w:styles " + kMainNs + ">" +
           "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" "
           "w:eastAsia=\"SimSun\" w:cs=\"Times New Roman\"/><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/>"
           "<w:lang w:val=\"en-US\" w:eastAsia=\"zh-CN\"/></w:rPr></w:rPrDefault>"
           "<w:pPrDefault><w:pPr><w:spacing w:after=\"120\"/></w:pPr></w:pPrDefault></w:docDefaults>"
           "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
           "<w:qFormat/></w:style>"
           "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
           "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/>"
           "<w:spacing w:before=\"240\" w:after=\"240\"/><w:outlineLvl w:val=\"0\"/></w:pPr>"
           "<w:rPr><w:b/><w:bCs/><w:sz w:val=\"32\"/><w:szCs w:val=\"32\"/></w:rPr></w:style>"
           "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/>"
           "<w:uiPriority w:val=\"99\"/><w:semiHidden/><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/>"
           "<w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
           "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar>"
           "</w:tblPr></w:style>"
           "<w:style w:type=\"table\" w:styleId=\"TableGrid\"><w:name w:val=\"Table Grid\"/>"
           "<w:basedOn w:val=\"TableNormal\"/><w:tblPr><w:tblBorders>" + borders +
           "</w:tblBorders></w:tblPr></w:style></w:styles>";
}

// Does not escape markup, so the result may not go straight into an attribute; append_field
// escapes the name separately.
std::string cleaned(const std::string& text) {
    std::string out;
    clean_text(text, out);
    return out;
}

void append_text_run(std::string& out, const std::string& text, const char* rpr = "") {
    out += "<w:r>";
    // rpr is finished markup and must come before the content, because run properties are the
    // first child of a run.
    out += rpr;
    append_run_content(out, text);
    out += "</w:r>";
}

// "name: " and a legacy text form field of that name, wrapped in its bookmark as Word writes it.
void append_field(std::string& out, const std::string& name, int id) {
    std::string escaped;
    append_escaped(escaped, name);
    // Start and end of the bookmark are paired by this id, which must be unique in the document;
    // document passes the field's index.
    const std::string bookmark = std::to_string(id);
    out += "<w:p>";
    append_text_run(out, name + ": ");
    out += "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"" + escaped +
           "\"/><w:enabled/><w:calcOnExit w:val=\"0\"/><w:textInput/></w:ffData></w:fldChar></w:r>";
    // The bookmark opens inside the field, after its begin run, and closes after the end run, so
    // it encloses the result.
    out += "<w:bookmarkStart w:id=\"" + bookmark + "\" w:name=\"" + escaped + "\"/>";
    out += "<w:r><w:instrText xml:space=\"preserve\"> FORMTEXT </w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
           "<w:r><w:rPr><w:noProof/></w:rPr><w:t>" + std::string(kEmptyResult) + "</w:t></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    out += "<w:bookmarkEnd w:id=\"" + bookmark + "\"/></w:p>";
}

// Characters as a page shows them: a CJK character (three UTF-8 bytes) takes two widths.
int shown_width(const std::string& utf8) {
    int width = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Continuation bytes are skipped, so each character counts once, at its lead byte. From
        // 0xE0 on a lead byte opens three or four bytes and counts double: two CJK characters
        // followed by "ID" make 6.
        if ((c & 0xC0) == 0x80) continue;
        width += c >= 0xE0 ? 2 : 1;
    }
    return width;
}

// The page's text width shared out by the weights (a title's width where none is given).
std::vector<int> column_widths(const TemplateLayout& layout,
                               const std::vector<std::string>& columns) {
    std::vector<int> weights;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // A missing weight and one of zero or less both mean "use the title's width"; the list may
        // be shorter than columns.
        const int given = i < layout.column_weights.size() ? layout.column_weights[i] : 0;
        // Two widths more for the cell's margins.
        weights.push_back(std::max(given > 0 ? given : shown_width(columns[i]), 4) + 2);
    }
    // For the titles "No" and "Description" the weights are 4 + 2 = 6 and 11 + 2 = 13, total 19.
    // The widths are 9026 * 6 / 19 = 2850 and 9026 * 13 / 19 = 6175. Division rounds down, so the
    // sum can fall a few units short of the text width but not exceed it.
    long total = 0;
    for (int w : weights) total += w;
    std::vector<int> widths;
    for (int w : weights)
        widths.push_back(static_cast<int>(kTextWidth * static_cast<long>(w) / total));
    return widths;
}

// A row that does not split across pages; the title row repeats at the top of each page.
void append_row(std::string& out, const std::vector<std::string>& texts,
                const std::vector<int>& widths, const std::vector<bool>& right, bool title) {
    out += title ? "<w:tr><w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>"
                 : "<w:tr><w:trPr><w:cantSplit/></w:trPr>";
    // widths needs an entry for every text, while right may be shorter: cells beyond its end keep
    // the default alignment.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out += "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(widths[i]) +
               "\" w:type=\"dxa\"/></w:tcPr><w:p>";
        if (i < right.size() && right[i]) out += "<w:pPr><w:jc w:val=\"right\"/></w:pPr>";
        // An empty cell still gets its paragraph, since a table cell without one is not valid.
        if (!texts[i].empty())
            append_text_run(out, texts[i], title ? "<w:rPr><w:b/><w:bCs/></w:rPr>" : "");
        out += "</w:p></w:tc>";
    }
    out += "</w:tr>";
}

void append_table(std::string& out, const TemplateLayout& layout,
                  const std::vector<std::string>& columns) {
    // The grid and both rows use the same widths, and the fixed layout keeps Word from fitting the
    // columns to their content.
    const std::vector<int> widths = column_widths(layout, columns);
    out +=
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
        "<w:tblLayout w:type=\"fixed\"/></w:tblPr><w:tblGrid>";
    for (int width : widths) out += "<w:gridCol w:w=\"" + std::to_string(width) + "\"/>";
    out += "</w:tblGrid>";
    append_row(out, columns, widths, layout.numeric_columns, true);
    // As many empty strings as there are columns: the blank row for data, aligned like the title
    // row.
    append_row(out, std::vector<std::string>(columns.size()), widths, layout.numeric_columns,
               false);
    out += "</w:tbl>";
}

std::string document(const TemplateLayout& layout) {
    std::string out =
        std::string(kXmlHead) + "<w:document " + kMainNs +
        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>";
    out += "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>";
    append_text_run(out, cleaned(layout.heading));
    out += "</w:p>";
    for (std::size_t i = 0; i < layout.field_names.size(); ++i)
        append_field(out, cleaned(layout.field_names[i]), static_cast<int>(i));
    // The merge names go in as they are, because merge_field_paragraphs cleans and escapes them
    // itself.
    out += merge_field_paragraphs(layout.merge_fields);
    if (!layout.columns.empty()) {
        std::vector<std::string> columns;
        // Cleaned before the widths are worked out, so that these are measured on the text the
        // cells receive.
        for (const std::string& c : layout.columns) columns.push_back(cleaned(c));
        append_table(out, layout, columns);
    }
    // A paragraph ends the body: Word wants one after a table.
    out += "<w:p/><w:sectPr>";
    // The references must precede the page size in the section properties, and their ids exist
    // only when with_header_and_footer_rels has added them.
    if (!layout.merge_fields.empty())
        out +=
            "<w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/><w:footerReference "
            "w:type=\"default\" "
            "r:id=\"rIdFooter\"/>";
    out +=
        "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
        "w:bottom=\"1440\" w:left=\"1440\" w:header=\"851\" w:footer=\"992\" "
        "w:gutter=\"0\"/></w:sectPr>"
        "</w:body></w:document>";
    return out;
}

void check_field_names(const std::vector<std::string>& names) {
    std::set<std::string> seen;
    for (const std::string& name : names) {
        if (name.empty()) throw EDocumentError::Utf8("a form field name is empty");
        std::string folded = name;
        // Folds ASCII letters only: "Name" and "name" clash, while accented letters that differ in
        // case count as different.
        for (char& c : folded)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!seen.insert(folded).second)
            throw EDocumentError::Utf8("the form field name '" + name + "' is given twice");
    }
}

}  // namespace

void write_new_template(const std::string& path, const TemplateLayout& layout) {
    // Both checks come before the writer is created, so a bad name throws before any part is
    // added.
    check_field_names(layout.field_names);
    check_merge_field_names(layout.merge_fields);
    const bool merge = !layout.merge_fields.empty();
    PackageWriter writer(path);
    // The same flag decides the content types, the relationships and the two extra parts, and
    // document tests the same condition. If they disagreed, the package would name a part it does
    // not hold.
    writer.add_part("[Content_Types].xml",
                    merge ? with_header_and_footer_types(content_types()) : content_types());
    writer.add_part("_rels/.rels",
                    relationship("officeDocument/2006/relationships/officeDocument", "word/document.xml"));
    const std::string rels = relationship("officeDocument/2006/relationships/styles", "styles.xml");
    writer.add_part("word/_rels/document.xml.rels",
                    merge ? with_header_and_footer_rels(rels) : rels);
    writer.add_part("word/document.xml", document(layout));
    writer.add_part("word/styles.xml", styles());
    if (merge) {
        writer.add_part("word/header1.xml", merge_header_part(layout.merge_fields));
        writer.add_part("word/footer1.xml", merge_footer_part(layout.merge_fields));
    }
    // Comes last, once all parts are added; an exception on the way leaves the package
    // uncommitted.
    writer.commit();
}

}  // namespace scribpak::word
