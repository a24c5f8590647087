// Minimal Word documents built in the test, so that each test shows its input next to it.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace scribpak::testing {

// A .docx whose main document body is body_xml (WordprocessingML, the prefix w: declared):
//     docx_with_body("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>")
inline std::string docx_with_body(const std::string& body_xml) {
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
    return build_zip({ZipEntry::deflated("[Content_Types].xml", types),
                      ZipEntry::deflated("_rels/.rels", rels),
                      ZipEntry::deflated("word/document.xml", document)});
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
