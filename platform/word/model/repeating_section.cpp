#include "platform/word/model/detail/repeating_section.h"

#include <string>

#include "platform/rtl/sysutils.h"
#include "platform/word/model/detail/fields.h"
#include "platform/word/model/detail/main_index.h"
#include "platform/word/model/detail/picture_control.h"
#include "platform/word/model/detail/xml_text.h"

namespace scribpak::word {
namespace {

bool has_property(pugi::xml_node sdt, const char* name) {
    return static_cast<bool>(sdt.child("w:sdtPr").child(name));
}

std::string property(pugi::xml_node sdt, const char* name) {
    return sdt.child("w:sdtPr").child(name).attribute("w:val").value();
}

// The items of a section: the controls directly in its content that are section items.
std::vector<pugi::xml_node> items_of(pugi::xml_node section) {
    std::vector<pugi::xml_node> items;
    for (pugi::xml_node sdt : section.child("w:sdtContent").children("w:sdt"))
        if (has_property(sdt, "w15:repeatingSectionItem")) items.push_back(sdt);
    return items;
}

// Shows text in a content control: in its first paragraph when it holds paragraphs (its other
// paragraphs go), else as its only run, formatted as its first run was.
void set_control_text(pugi::xml_node sdt, const std::string& text) {
    sdt.child("w:sdtPr").remove_child("w:showingPlcHdr");
    pugi::xml_node content = sdt.child("w:sdtContent");
    pugi::xml_node p = content.child("w:p");
    pugi::xml_node into = p ? p : content;
    const std::string rpr = node_xml(
        into.find_node([](pugi::xml_node n) { return std::string_view(n.name()) == "w:r"; })
            .child("w:rPr"));
    for (pugi::xml_node c = into.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (!p || std::string_view(c.name()) != "w:pPr") into.remove_child(c);
        c = next;
    }
    if (p)
        for (pugi::xml_node other = p.next_sibling("w:p"); other;) {
            pugi::xml_node next = other.next_sibling("w:p");
            content.remove_child(other);
            other = next;
        }
    std::string cleaned, run = "<w:r>" + rpr;
    clean_text(text, cleaned);
    append_run_content(run, cleaned);
    run += "</w:r>";
    into.append_buffer(run.data(), run.size());
}

// Fills a copy of an item: its content controls named as fields, then its merge fields.
void fill_item(pugi::xml_node item, const MergeValues& values, MergeOutcome& outcome) {
    std::vector<pugi::xml_node> controls;
    for (const auto& hit : item.child("w:sdtContent").select_nodes(".//w:sdt"))
        controls.push_back(hit.node());
    for (pugi::xml_node sdt : controls) {
        if (has_property(sdt, "w:picture") || has_property(sdt, "w15:repeatingSection")) continue;
        const std::string tag = property(sdt, "w:tag"), title = property(sdt, "w:alias");
        const std::string* value = tag.empty() ? nullptr : values.find(tag);
        if (!value && !title.empty()) value = values.find(title);
        if (value) set_control_text(sdt, *value);
    }
    StoryFields story = scan_fields(item);
    merge_story(story, values, "a repeating section", outcome);
}

}  // namespace

std::vector<pugi::xml_node> repeating_sections(pugi::xml_node body, std::string_view name) {
    std::vector<pugi::xml_node> out;
    for (const auto& hit : body.select_nodes(".//w:sdt[w:sdtPr/w15:repeatingSection]")) {
        pugi::xml_node sdt = hit.node();
        if (SameTextUtf8(property(sdt, "w:tag"), name) ||
            SameTextUtf8(property(sdt, "w:alias"), name))
            out.push_back(sdt);
    }
    return out;
}

void repeat_section(pugi::xml_node section, const std::vector<MergeValues>& records,
                    const MergeValues& blank, MergeOutcome& outcome) {
    const std::vector<pugi::xml_node> items = items_of(section);
    if (items.empty()) return;
    pugi::xml_node content = section.child("w:sdtContent");
    section.child("w:sdtPr").remove_child("w:showingPlcHdr");
    pugi::xml_document prototype;
    prototype.append_copy(items.front());
    pugi::xml_node after = items.front().previous_sibling();  // the copies go where the items were
    for (pugi::xml_node item : items) content.remove_child(item);
    // Each copy is filled on its own before it goes in, so its fields are found in it alone.
    std::uint32_t drawing_id = highest_drawing_id(section.root());
    auto add = [&](const MergeValues& values) {
        pugi::xml_document copy;
        copy.append_copy(prototype.first_child());
        fill_item(copy.first_child(), values, outcome);
        // Ids stay unique: a control's is left to Word to give, a drawing's is a new one.
        for (const auto& hit : copy.select_nodes("//w:sdtPr/w:id"))
            hit.parent().remove_child(hit.node());
        for (const auto& hit : copy.select_nodes("//*[local-name()='docPr']"))
            hit.node().attribute("id").set_value(++drawing_id);
        after = after ? content.insert_copy_after(copy.first_child(), after)
                      : content.prepend_copy(copy.first_child());
    };
    if (records.empty()) add(blank);
    for (const MergeValues& values : records) add(values);
}

}  // namespace scribpak::word
