// The stories of a document that hold Word fields: the main text (its text boxes counted as
// stories of their own), footnotes, endnotes, headers and footers. A template finds and parses
// its story parts once; a document keeps its own copies of them, changed by merges and edits,
// and writes those copies in place of the template's parts.
#pragma once

#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/word/model/detail/fields.h"
#include "platform/word/model/detail/merge.h"

namespace scribpak::word {

class Package;

enum class StoryKind { Main, Footnotes, Endnotes, Header, Footer };

// A part of a template other than the main document that holds fields, parsed.
struct StoryPart {
    std::string part;  // as stored in the package
    StoryKind kind = StoryKind::Header;
    std::shared_ptr<const pugi::xml_document> xml;
};

// The footnotes, endnotes, headers and footers related to the main part that hold any field, in
// that order (headers and footers as the relationships list them). A part that cannot be read is
// left out: it is copied as it stands.
std::vector<StoryPart> find_story_parts(const Package& package, const std::string& main_part);

// The settings part of a merged document: the template's (as a document made from it writes it)
// without its mail-merge data source (w:mailMerge), so that Word opens a merged letter as a
// plain document, as its own merge makes it. No part when the settings name no data source.
struct MergedSettings {
    std::string part;  // "" when there is nothing to change
    std::string bytes;
};
MergedSettings merged_settings(const Package& package, const std::string& main_part,
                               const std::map<std::string, std::string>& replaced);

// A field of a document: its story and its position in the story's scan.
struct FieldRef {
    std::size_t story = 0;
    std::size_t field = 0;
};

// The fields of a document's stories. Threads: part of its document.
class DocumentFields {
public:
    // main is the document's own tree of its main part (stored as main_part), which the edits
    // change.
    DocumentFields(const std::vector<StoryPart>& parts, pugi::xml_document& main,
                   const std::string& main_part);
    // A copy whose main story is new_main, a copy of old_main; the other parts are copied too.
    DocumentFields(const DocumentFields& other, const pugi::xml_document& old_main,
                   pugi::xml_document& new_main);

    // Word's Fields collection: every field not gone, outside the fallback copies of text boxes,
    // the main text first, then footnotes, endnotes, the main text's text boxes, headers and
    // footers.
    const std::vector<FieldRef>& collection() const { return collection_; }
    const ScannedField& field(FieldRef ref) const {
        return stories_[ref.story].fields.fields[ref.field];
    }
    int type(FieldRef ref) const;
    std::string code(FieldRef ref) const;
    std::string result(FieldRef ref) const;
    // Raise EDocumentError when the field cannot be changed so (malformed, a form field).
    void set_result(FieldRef ref, std::string_view cleaned_text);
    void unlink(FieldRef ref);

    // Merges every story; see merge_story.
    MergeOutcome merge(const MergeValues& values);
    // The merge fields of every story in collection order, with the part each is in.
    using Use = MergeFieldPlace;
    std::vector<Use> merge_fields() const;
    // Fields of the main story whose nodes are gone with the result of the form field that
    // begins at begin_run.
    void main_result_replaced(pugi::xml_node begin_run);

    // The document's tree of a story part other than the main one once it has changed, or
    // nullptr.
    const pugi::xml_document* changed_part(const std::string& part) const;

private:
    struct Story {
        std::string part;  // as stored in the package
        StoryKind kind = StoryKind::Main;
        std::shared_ptr<pugi::xml_document> own;  // the copy (empty for the main story)
        pugi::xml_document* xml = nullptr;
        StoryFields fields;
        bool changed = false;
    };
    void make_collection();
    void check_editable(FieldRef ref) const;
    std::string label(const Story& story) const;

    std::vector<Story> stories_;
    std::vector<FieldRef> collection_;
};

}  // namespace scribpak::word
