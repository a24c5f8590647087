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
