/*
 * Gathers the fields of a document's main text, notes, headers and footers into one collection and
 * changes them in the XML trees. The main tree stays the caller's, while each other part is edited
 * in a copy that its story holds. A FieldRef is a pair of indexes, so fields that disappear are
 * marked gone and stay in their list, which keeps the other references valid. Edits set a story's
 * changed flag, and changed_part hands out the trees to be saved by it. The free functions find
 * the parts to load and produce settings without their mail merge element.
 */
#include "platform/word/model/detail/stories.h"

#include <filesystem>
#include <unordered_map>

#include "platform/rtl/exceptions.h"
#include "platform/word/model/detail/xml_part.h"
#include "platform/word/model/detail/xml_text.h"
#include "platform/word/package/detail/part_xml.h"
#include "platform/word/package/package.h"

namespace scribpak::word {
namespace {

// Each tail is compared with the end of a relationship type, so it fits whatever namespace the
// type starts with. The order here is also the order in which find_story_parts returns the parts.
constexpr std::pair<std::string_view, StoryKind> kStoryTypes[] = {
    {"/footnotes", StoryKind::Footnotes},
    {"/endnotes", StoryKind::Endnotes},
    {"/header", StoryKind::Header},
    {"/footer", StoryKind::Footer}};

// "word/document.xml" gives "word/_rels/document.xml.rels".
std::string rels_of(const std::string& part) {
    const std::filesystem::path p(part);
    return (p.parent_path() / "_rels" / (p.filename().string() + ".rels")).string();
}

// Pairs each node of one tree with the node at the same place in a copy of it.
std::unordered_map<pugi::xml_node_struct*, pugi::xml_node> pair_nodes(const pugi::xml_node& from,
                                                                      const pugi::xml_node& to) {
    // Both trees are walked in step without recursion, and only the first is tested for children
    // and siblings. The second must therefore have exactly the same shape.
    std::unordered_map<pugi::xml_node_struct*, pugi::xml_node> pairs;
    pugi::xml_node a = from, b = to;
    while (a) {
        pairs[a.internal_object()] = b;
        if (a.first_child()) {
            a = a.first_child(), b = b.first_child();
            continue;
        }
        while (a && a != from && !a.next_sibling()) a = a.parent(), b = b.parent();
        if (!a || a == from) break;
        a = a.next_sibling(), b = b.next_sibling();
    }
    return pairs;
}

void remap(StoryFields& fields,
           const std::unordered_map<pugi::xml_node_struct*, pugi::xml_node>& pairs) {
    for (ScannedField& f : fields.fields) {
        // The nodes of a gone field may have been removed from the tree and so have no pair. They
        // are cleared because at() throws for a node it doesn't know; for a live field that throw
        // would mean that its nodes are not in the tree.
        if (f.gone) {
            f.simple = f.begin = f.separate = f.end = {};
            continue;
        }
        for (pugi::xml_node* n : {&f.simple, &f.begin, &f.separate, &f.end})
            if (*n) *n = pairs.at(n->internal_object());
    }
}

// The parts the main part relates to by a type ending with type_tail, as stored in the package,
// in the order of the relationships; parts that are missing or external are left out.
std::vector<std::string> related_parts(const Package& package, const std::string& main_part,
                                       std::string_view type_tail) {
    std::vector<std::string> names;
    const std::string rels = rels_of(main_part);
    if (!package.has(rels)) return names;
    pugi::xml_document xml;
    const std::string rels_bytes = package.read(rels);
    if (!xml.load_buffer(rels_bytes.data(), rels_bytes.size())) return names;
    const std::filesystem::path folder = std::filesystem::path(main_part).parent_path();
    for (pugi::xml_node rel : xml.document_element().children("Relationship")) {
        const std::string_view type = rel.attribute("Type").value();
        if (!type.ends_with(type_tail) ||
            std::string_view(rel.attribute("TargetMode").value()) == "External")
            continue;
        // A target with a leading slash counts from the package root, others from the main part's
        // folder: with "word/document.xml", "header1.xml" becomes "word/header1.xml" and
        // "../a.xml" becomes "a.xml".
        const std::string_view target = rel.attribute("Target").value();
        const std::string name = target.starts_with('/')
                                     ? std::string(target.substr(1))
                                     : (folder / target).lexically_normal().string();
        if (const PackageEntry* entry = package.entry(name)) names.push_back(entry->name);
    }
    return names;
}

}  // namespace

std::vector<StoryPart> find_story_parts(const Package& package, const std::string& main_part) {
    std::vector<StoryPart> parts;
    for (const auto& [type_tail, kind] : kStoryTypes) {
        for (const std::string& name : related_parts(package, main_part, type_tail)) {
            const std::string bytes =
                xml_part_text(package.read(name), package.display_name() + ": " + name);
            // A cheap search of the raw text saves parsing parts that can't hold a field. A match
            // elsewhere, as in plain text, costs only a needless parse. A part that doesn't parse
            // is left out as well.
            if (bytes.find("fldSimple") == std::string::npos &&
                bytes.find("fldChar") == std::string::npos)
                continue;
            auto tree = std::make_shared<pugi::xml_document>();
            if (!tree->load_buffer(bytes.data(), bytes.size(), kPartParseOptions,
                                   pugi::encoding_utf8))
                continue;
            parts.push_back({name, kind, std::move(tree)});
        }
    }
    return parts;
}

// An empty result means that there is nothing to rewrite. Text in replaced goes before the stored
// part, so that changes already made to the settings are not lost. Only the first settings
// relationship is used.
MergedSettings merged_settings(const Package& package, const std::string& main_part,
                               const std::map<std::string, std::string>& replaced) {
    const std::vector<std::string> names = related_parts(package, main_part, "/settings");
    if (names.empty() || names[0] == main_part) return {};
    const auto it = replaced.find(names[0]);
    const std::string bytes =
        it != replaced.end()
            ? it->second
            : xml_part_text(package.read(names[0]), package.display_name() + ": " + names[0]);
    if (bytes.find("mailMerge") == std::string::npos) return {};
    pugi::xml_document xml;
    if (!xml.load_buffer(bytes.data(), bytes.size(), kPartParseOptions, pugi::encoding_utf8))
        return {};
    pugi::xml_node root = xml.document_element();
    // The text search above may have matched something other than the element, so the removal
    // itself decides whether the part changed.
    if (std::string_view(root.name()) != "w:settings" || !root.remove_child("w:mailMerge"))
        return {};
    return {names[0], print_part_xml(root)};
}

DocumentFields::DocumentFields(const std::vector<StoryPart>& parts, pugi::xml_document& main,
                               const std::string& main_part) {
    // The main story must come first, as main_result_replaced counts on index 0. It has no tree of
    // its own, only a pointer to the caller's, which must outlive this object.
    stories_.push_back({main_part, StoryKind::Main, nullptr, &main, scan_fields(main), false});
    for (const StoryPart& p : parts) {
        auto own = std::make_shared<pugi::xml_document>();
        // Edits go to this copy, so the StoryPart trees stay as loaded and can serve again. The
        // scan below runs on the copy because its fields keep handles to the nodes they were found
        // in.
        own->reset(*p.xml);
        Story story{p.part, p.kind, own, own.get(), scan_fields(*own), false};
        stories_.push_back(std::move(story));
    }
    make_collection();
}

// new_main must already be a copy of old_main with the same shape. The collection can be taken
// over as it is because it holds indexes, while the node handles in the stories still point into
// the old trees and have to be remapped.
DocumentFields::DocumentFields(const DocumentFields& other, const pugi::xml_document& old_main,
                               pugi::xml_document& new_main)
    : stories_(other.stories_), collection_(other.collection_) {
    for (Story& s : stories_) {
        // This reference outlives the reassignment of s.own below because the other object's story
        // still shares ownership of the old tree.
        const pugi::xml_document& from = s.own ? *s.own : old_main;
        if (s.own) {
            s.own = std::make_shared<pugi::xml_document>();
            s.own->reset(from);
            s.xml = s.own.get();
        } else {
            s.xml = &new_main;
        }
        remap(s.fields, pair_nodes(from, *s.xml));
    }
}

void DocumentFields::make_collection() {
    // With field A in the body, B in a body text box, C in a header and D in a footnote, the order
    // is A, D, B, C. Fields in a note's text box are not held back. Gone fields and those in
    // fallback content get no place.
    collection_.clear();
    // The main text, footnotes and endnotes; then the main text's text boxes; then the rest.
    for (int pass = 0; pass < 3; ++pass)
        for (std::size_t s = 0; s < stories_.size(); ++s) {
            const Story& story = stories_[s];
            const bool notes =
                story.kind == StoryKind::Footnotes || story.kind == StoryKind::Endnotes;
            const bool early = story.kind == StoryKind::Main || notes;
            for (std::size_t i = 0; i < story.fields.fields.size(); ++i) {
                const ScannedField& f = story.fields.fields[i];
                if (f.gone || f.in_fallback) continue;
                const bool wanted = pass == 0
                                        ? early && !(story.kind == StoryKind::Main && f.in_text_box)
                                    : pass == 1 ? story.kind == StoryKind::Main && f.in_text_box
                                                : !early;
                if (wanted) collection_.push_back({s, i});
            }
        }
}

int DocumentFields::type(FieldRef ref) const {
    return field_type(stories_[ref.story].fields, ref.field);
}

std::string DocumentFields::code(FieldRef ref) const {
    return field_code_text(stories_[ref.story].fields, ref.field);
}

std::string DocumentFields::result(FieldRef ref) const { return field_result_text(field(ref)); }

std::string DocumentFields::label(const Story& story) const { return story.part; }

// Throws for a field that can't be written, and set_result and unlink call it before they touch
// the tree, so a refused edit leaves the document as it was.
void DocumentFields::check_editable(FieldRef ref) const {
    const Story& story = stories_[ref.story];
    const ScannedField& f = field(ref);
    const std::string name = "the field {" + code(ref) + "} in " + label(story);
    if (f.gone) throw EDocumentError::Utf8(name + " is no longer in the document");
    if (!f.problem.empty()) throw EDocumentError::Utf8(name + " cannot be changed: " + f.problem);
    const int t = type(ref);
    if (t == field_types::kFormTextInput || t == field_types::kFormCheckBox ||
        t == field_types::kFormDropDown)
        throw EDocumentError::Utf8(name +
                                   " is a form field: its result is written through FormFields");
}

void DocumentFields::set_result(FieldRef ref, std::string_view cleaned_text) {
    check_editable(ref);
    Story& story = stories_[ref.story];
    ScannedField& f = story.fields.fields[ref.field];
    // A complex field's result is replaced as a run of siblings, which works only if its separator
    // and end marks have the same parent.
    if (!f.simple && (!f.separate || !f.end || f.separate.parent() != f.end.parent()))
        throw EDocumentError::Utf8("the field {" + code(ref) + "} in " + label(story) +
                                   " has no result in one paragraph to write");
    // From here on both kinds of field look alike: the old result is the siblings from first up to
    // stop, where a null stop means the end of the parent.
    pugi::xml_node parent = f.simple ? f.simple : f.end.parent();
    pugi::xml_node first = f.simple ? f.simple.first_child() : f.separate.next_sibling();
    pugi::xml_node stop = f.simple ? pugi::xml_node() : f.end;
    // The new text takes the formatting of the first run in the old result, or of the field's
    // begin run when the result has none. It must be copied before the old runs are removed.
    pugi::xml_node format_from;
    for (pugi::xml_node n = first; n && n != stop; n = n.next_sibling())
        if (std::string_view(n.name()) == "w:r") {
            format_from = n;
            break;
        }
    // Placed after the old result, so that the removal loop at the end can stop when it reaches
    // this run.
    pugi::xml_node run =
        stop ? parent.insert_child_before("w:r", stop) : parent.append_child("w:r");
    if (pugi::xml_node rpr = (format_from ? format_from : f.begin).child("w:rPr"))
        run.append_copy(rpr);
    std::string content;
    append_run_content(content, cleaned_text);
    // Without parse_ws_pcdata a text element holding only spaces would lose them.
    run.append_buffer(content.data(), content.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    // The old result and the fields in it go.
    for (std::size_t i = ref.field + 1; i < story.fields.fields.size(); ++i) {
        ScannedField& inner = story.fields.fields[i];
        if (inner.parent == static_cast<int>(ref.field) && !inner.in_code)
            mark_gone(story.fields, i);
    }
    for (pugi::xml_node n = first; n && n != run;) {
        pugi::xml_node next = n.next_sibling();
        const std::string_view name = n.name();
        // Bookmark marks are kept because the other half of the pair may lie outside the result,
        // and references elsewhere may name the bookmark.
        if (name != "w:bookmarkStart" && name != "w:bookmarkEnd") parent.remove_child(n);
        n = next;
    }
    story.changed = true;
}

// Takes the field away and leaves its result as ordinary content. Hence fields nested in the code
// are marked gone with it, while those in the result live on, the reverse of what set_result does.
void DocumentFields::unlink(FieldRef ref) {
    check_editable(ref);
    Story& story = stories_[ref.story];
    ScannedField& f = story.fields.fields[ref.field];
    // The code ends at the separator, or at the end mark when the field has no result.
    const pugi::xml_node stop = f.separate ? f.separate : f.end;
    if (!f.simple && (!stop || stop.parent() != f.begin.parent() || !replaceable(f)))
        throw EDocumentError::Utf8(
            "the field {" + code(ref) + "} in " + label(story) +
            " reaches over more than one paragraph before its result and is not unlinked");
    unlink_field(f);
    f.gone = true;
    for (std::size_t i = ref.field + 1; i < story.fields.fields.size(); ++i)
        if (story.fields.fields[i].parent == static_cast<int>(ref.field) &&
            story.fields.fields[i].in_code)
            mark_gone(story.fields, i);
    story.changed = true;
    make_collection();
}

MergeOutcome DocumentFields::merge(const MergeValues& values) {
    MergeOutcome outcome;
    for (Story& story : stories_) {
        // The outcome adds up over all stories, so only a difference from the count before shows
        // that this one had a merge.
        const int before = outcome.merged;
        merge_story(story.fields, values, label(story), outcome);
        if (outcome.merged != before) story.changed = true;
    }
    make_collection();
    return outcome;
}

std::vector<DocumentFields::Use> DocumentFields::merge_fields() const {
    std::vector<Use> uses;
    for (const Story& story : stories_)
        for (MergeFieldUse& use : merge_field_uses(story.fields))
            uses.push_back({std::move(use), story.part});
    return uses;
}

// For a caller that has itself rewritten the result of a main text field: the fields nested in the
// old result are marked gone so that nothing reaches for their nodes again. Fields in the code are
// kept.
void DocumentFields::main_result_replaced(pugi::xml_node begin_run) {
    StoryFields& main = stories_[0].fields;
    for (std::size_t i = 0; i < main.fields.size(); ++i) {
        if (main.fields[i].begin != begin_run) continue;
        for (std::size_t j = i + 1; j < main.fields.size(); ++j)
            if (main.fields[j].parent == static_cast<int>(i) && !main.fields[j].in_code)
                mark_gone(main, j);
    }
    make_collection();
}

// Null means that the part is unchanged or unknown, or that it is the main part, whose tree the
// caller already holds.
const pugi::xml_document* DocumentFields::changed_part(const std::string& part) const {
    for (const Story& s : stories_)
        if (s.changed && s.own && s.part == part) return s.own.get();
    return nullptr;
}

}  // namespace scribpak::word
