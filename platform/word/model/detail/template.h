// A Word template read once: its package, its main document parsed and indexed, and the parts a
// document made from it replaces (a .dotx becomes a .docx). Immutable, shared by every document
// made from it.
// Threads: a template is only read once made, so any number of threads may use one; open_cached
// takes a lock.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "platform/word/model/detail/main_index.h"
#include "platform/word/model/detail/main_layout.h"
#include "platform/word/model/detail/stories.h"
#include "platform/word/package/detail/content_types.h"
#include "platform/word/package/package.h"

namespace scribpak::word {

// A store item ID as compared: GUIDs compare ignoring case ("{8B04...}" is "{8b04...}").
std::string store_item_key(std::string_view id);

class Template {
public:
    // Recognises the file by its content: an OOXML package, or a Word 97-2003 file converted
    // through LibreOffice. Failures are EDocumentError naming the file.
    static std::shared_ptr<const Template> open_file(const std::string& path);
    // As open_file, reusing the template read last time while the file's path, modification
    // time and size are unchanged.
    static std::shared_ptr<const Template> open_cached(const std::string& path);
    // source names the template in errors and in the attached-template link of a .dotx.
    static std::shared_ptr<const Template> open_package(std::shared_ptr<const Package> package,
                                                        const std::string& source);

    const Package& package() const { return *package_; }
    const std::string& main_part() const { return main_part_; }  // as stored in the package
    // The content types of the template's package, as it stands (before it becomes a document).
    const ContentTypes& content_types() const { return types_; }
    const std::shared_ptr<const MainIndex>& main() const { return main_; }
    // The main part as it stands, written once when first asked for (see MainLayout).
    const MainLayout& main_layout() const;
    const std::string& source() const { return source_; }
    bool was_template() const { return was_template_; }
    // The core properties part a document writes at each save (it may be new, then the template's
    // relationships and content types are among the replaced parts), and the template's own
    // ("" when it has none).
    const std::string& core_part() const { return core_part_; }
    const std::string& core_xml() const { return core_xml_; }
    // The core properties part of a document saved at saved (a W3CDTF time), deflated; made once
    // for every document saved in the same second.
    std::shared_ptr<const DeflatedPart> core_saved_at(const std::string& saved) const;
    // Parts a document writes instead of the template's (by stored name), and parts it adds.
    const std::map<std::string, std::string>& replaced_parts() const { return replaced_; }
    const std::map<std::string, std::string>& added_parts() const { return added_; }
    // Parts of the template a document leaves out (by stored name): the macros of a
    // macro-enabled template or document, since a document is saved as .docx.
    const std::set<std::string>& removed_parts() const { return removed_; }
    // The custom XML parts related from the main document (stored names), by the store item ID
    // their properties give, as store_item_key makes it.
    const std::map<std::string, std::string>& custom_xml_parts() const { return custom_xml_; }
    // A replaced or added part, deflated once for every document.
    const DeflatedPart& deflated_part(const std::string& name) const { return deflated_.at(name); }
    // The parts besides the main document that hold Word fields, parsed (see find_story_parts).
    const std::vector<StoryPart>& story_parts() const { return story_parts_; }
    // The settings a document writes once its merge fields are merged (see merged_settings).
    const MergedSettings& merged_settings() const { return merged_settings_; }

private:
    void find_main_part();
    void find_custom_xml_parts();
    void check_parts() const;
    void make_document_parts();
    // Each changes the content types in place and says whether it did.
    bool become_document_type(pugi::xml_document& types);
    void drop_macros(pugi::xml_document& types);
    void link_settings_to_template(pugi::xml_document& types);
    bool find_core_part(pugi::xml_document& types);

    std::shared_ptr<const Package> package_;
    std::string source_;
    ContentTypes types_;
    std::string main_part_;
    std::string main_content_type_;
    std::string core_part_;
    std::string core_xml_;
    std::shared_ptr<const MainIndex> main_;
    mutable std::once_flag layout_once_;
    mutable std::unique_ptr<const MainLayout> layout_;
    mutable std::mutex core_mutex_;
    mutable std::string core_saved_;  // the time core_deflated_ was made for
    mutable std::shared_ptr<const DeflatedPart> core_deflated_;
    bool was_template_ = false;
    std::map<std::string, std::string> replaced_;
    std::map<std::string, std::string> added_;
    std::set<std::string> removed_;
    std::map<std::string, std::string> custom_xml_;
    std::map<std::string, DeflatedPart> deflated_;
    std::vector<StoryPart> story_parts_;
    MergedSettings merged_settings_;
};

}  // namespace scribpak::word
