// Minimal Word documents built in the test, so that each test shows its input next to it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace scribpak::testing {

// The parts of a minimal .docx, in order, as (name, bytes): its content types, its package
// relationships and a main document whose body is body_xml (WordprocessingML, the prefix w:
// declared). For tests that change or add parts before zip_of builds the package.
using DocxParts = std::vector<std::pair<std::string, std::string>>;
inline DocxParts docx_parts(const std::string& body_xml) {
    const std::string types =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" )"
        R"(ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/)"
        R"(vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
    const std::string rels =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/)"
        R"(relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
    const std::string document =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
        "<w:body>" +
        body_xml + "</w:body></w:document>";
    return {{"[Content_Types].xml", types}, {"_rels/.rels", rels}, {"word/document.xml", document}};
}

inline std::string zip_of(const DocxParts& parts) {
    std::vector<ZipEntry> entries;
    for (const auto& [name, bytes] : parts) entries.push_back(ZipEntry::deflated(name, bytes));
    return build_zip(entries);
}

// A .docx whose main document body is body_xml:
//     docx_with_body("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>")
inline std::string docx_with_body(const std::string& body_xml) {
    return zip_of(docx_parts(body_xml));
}

// The parts of a macro-enabled document or template (main_type: its main part's content type)
// as Word saves one: a VBA project related from the main document, its data part related from
// the project, each typed as Word types them, beside a styles part.
inline DocxParts macro_enabled_parts(const std::string& main_type, const std::string& body_xml) {
    DocxParts parts = docx_parts(body_xml);
    const std::string rel = "http://schemas.openxmlformats.org/package/2006/relationships";
    parts[0].second =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="bin" ContentType="application/vnd.ms-office.vbaProject"/>)"
        R"(<Default Extension="rels" )"
        R"(ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/word/document.xml" ContentType=")" +
        main_type +
        R"("/>)"
        R"(<Override PartName="/word/vbaData.xml" ContentType="application/vnd.ms-word.vbaData+xml"/>)"
        R"(<Override PartName="/word/styles.xml" ContentType="application/)"
        R"(vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/></Types>)";
    parts.emplace_back(
        "word/_rels/document.xml.rels",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns=")" + rel +
            R"("><Relationship Id="rId1" Type="http://schemas.microsoft.com/office/2006/relationships/)"
            R"(vbaProject" Target="vbaProject.bin"/><Relationship Id="rId2" Type="http://schemas.)"
            R"(openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
            R"(</Relationships>)");
    parts.emplace_back("word/vbaProject.bin",
                       std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1macros", 14));
    parts.emplace_back(
        "word/_rels/vbaProject.bin.rels",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns=")" + rel +
            R"("><Relationship Id="rId1" Type="http://schemas.microsoft.com/office/2006/relationships/)"
            R"(wordVbaData" Target="vbaData.xml"/></Relationships>)");
    parts.emplace_back(
        "word/vbaData.xml",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<wne:vbaSuppData xmlns:wne="http://schemas.microsoft.com/office/word/2006/wordml"/>)");
    parts.emplace_back(
        "word/styles.xml",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>)");
    return parts;
}

inline void write_docx_with_body(const std::string& path, const std::string& body_xml) {
    write_file(path, docx_with_body(body_xml));
}

// A legacy text field named name with its result.
inline std::string text_field(const std::string& name, const std::string& result) {
    return "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"" + name +
           "\"/><w:textInput/></w:ffData></w:fldChar></w:r>"
           "<w:r><w:instrText> FORMTEXT </w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" +
           result + "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// A cell and a row of cells, each holding one paragraph of xml.
inline std::string cell(const std::string& paragraph_xml) {
    return "<w:tc><w:p>" + paragraph_xml + "</w:p></w:tc>";
}
inline std::string text_cell(const std::string& text) {
    return cell("<w:r><w:t>" + text + "</w:t></w:r>");
}

}  // namespace scribpak::testing
