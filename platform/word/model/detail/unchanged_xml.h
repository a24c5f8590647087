// Where the XML of what a document did not change comes from, when its main part is written
// around what it did: printed from the tree (TreeXml), or copied from the template's main part as
// written once (MainLayout). Either gives the same XML for the same nodes.
// Threads: the methods are const and may be called from any number of threads at once.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "platform/word/model/detail/xml_sink.h"

namespace scribpak::word {

// The formatting of a cell written anew, as XML: its w:tcPr, the w:pPr and w:rPr of its text, and
// the range starts and ends (bookmarks, comments) kept around the text ("" for each it has not).
struct CellFormat {
    std::string_view tcpr, ppr, rpr, range_starts, range_ends;
};

class UnchangedXml {
public:
    virtual ~UnchangedXml() = default;
    // Appends the element's start tag with its attributes.
    virtual void start_tag(std::string& out, pugi::xml_node element) const = 0;
    // Writes the children of parent as they stand, except the nodes in replaced, as
    // print_children does.
    virtual void children(XmlSink& sink, pugi::xml_node parent,
                          const Replacements& replaced) const = 0;
    // What template cell tc keeps when its text is written anew (see cell_nodes and
    // outside_range_marks); the views point into the source or into held, which the caller keeps
    // unchanged while it uses them.
    virtual CellFormat cell(pugi::xml_node tc, std::string& held) const = 0;
};

// The nodes printed from the tree as they stand.
class TreeXml : public UnchangedXml {
public:
    void start_tag(std::string& out, pugi::xml_node element) const override;
    void children(XmlSink& sink, pugi::xml_node parent,
                  const Replacements& replaced) const override;
    CellFormat cell(pugi::xml_node tc, std::string& held) const override;
};

// The nodes of cell tc that a cell written anew keeps: its w:tcPr, the w:pPr of its first
// paragraph and the w:rPr of that paragraph's first run (an empty handle for each that is missing).
struct CellNodes {
    pugi::xml_node tcpr, ppr, rpr;
};
CellNodes cell_nodes(pugi::xml_node tc);

// The range starts and ends (bookmarks, comments) in cell tc whose other end lies outside it,
// as XML ("" and "" when there are none).
struct RangeMarks {
    std::string starts, ends;
};
RangeMarks outside_range_marks(pugi::xml_node tc);

}  // namespace scribpak::word
