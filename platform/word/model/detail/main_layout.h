// A template's main part written once as it stands, with where each element that a document may
// write anew lies in it: the top-level tables, their grids, rows and cells, and what a cell written
// anew keeps of its template cell. A document whose tree is its template's copies the bytes around
// what it changed from here instead of printing the tree again. The bytes are what printing the
// tree gives, with the ancestors of those elements written open (a start tag, the children, an
// end tag).
// Threads: made once, then read from any number of threads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/rtl/noncopyable.h"
#include "platform/word/model/detail/main_index.h"
#include "platform/word/model/detail/unchanged_xml.h"

namespace scribpak::word {

class MainLayout : public UnchangedXml, NonCopyable {
public:
    explicit MainLayout(const MainIndex& index);

    // Where an element lies in bytes(): the whole element, and its children when it was
    // written open.
    struct Span {
        std::size_t begin = 0, end = 0;
        bool open = false;
        std::size_t inner_begin = 0, inner_end = 0;
    };

    // The whole part, from the XML declaration to the root's end tag.
    std::string_view bytes() const { return bytes_; }
    // The span of one of the elements placed, or nullptr for any other node.
    const Span* find(pugi::xml_node element) const;

    // From bytes() for the elements placed; for others, as TreeXml writes them.
    void start_tag(std::string& out, pugi::xml_node element) const override;
    void children(XmlSink& sink, pugi::xml_node parent,
                  const Replacements& replaced) const override;
    CellFormat cell(pugi::xml_node tc, std::string& held) const override;

private:
    struct CellEntry {
        std::string_view tcpr, ppr, rpr;
        RangeMarks marks;
    };
    void write(pugi::xml_node root, const std::unordered_set<pugi::xml_node_struct*>& open);
    void write_open(pugi::xml_node element);
    void write_close(pugi::xml_node element);
    std::string_view xml_of(pugi::xml_node placed) const;

    std::string bytes_;
    std::unordered_map<pugi::xml_node_struct*, Span> spans_;
    std::unordered_map<pugi::xml_node_struct*, CellEntry> cells_;
};

}  // namespace scribpak::word
