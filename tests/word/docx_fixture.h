// Small .docx files written from the XML of their body, to show one case in the test itself.
#pragma once

#include <string>

#include "platform/word/package.h"

namespace scribpak::word::testing {

// Writes a minimal .docx at path whose main document's body holds body_xml (w: prefix bound).
inline void write_docx_with_body(const std::string& path, const std::string& body_xml) {
    PackageWriter writer(path);
    writer.add_part("[Content_Types].xml",
                    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                    R"(<Default Extension="xml" ContentType="application/xml"/>)"
                    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
                    R"(</Types>)");
    writer.add_part("_rels/.rels",
                    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
                    R"(</Relationships>)");
    writer.add_part("word/document.xml",
                    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
                        body_xml + "</w:body></w:document>");
    writer.commit();
}

// A legacy text field named name with its result.
inline std::string text_field(const std::string& name, const std::string& result) {
    return "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"" + name +
           "\"/><w:textInput/></w:ffData></w:fldChar></w:r><w:r><w:instrText> FORMTEXT </w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" + result +
           "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// A cell and a row of cells, each holding one paragraph of xml.
inline std::string cell(const std::string& paragraph_xml) { return "<w:tc><w:p>" + paragraph_xml + "</w:p></w:tc>"; }
inline std::string text_cell(const std::string& text) { return cell("<w:r><w:t>" + text + "</w:t></w:r>"); }

}  // namespace scribpak::word::testing
