// A Word template read once: its package, its main document parsed and indexed, and the parts a
// document made from it replaces (a .dotx becomes a .docx). Immutable, shared by every document
// made from it.
// Threads: a template is only read once made, so any number of threads may use one; open_cached
// takes a lock.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/word/main_index.h"
#include "platform/word/package.h"
#include "platform/word/stories.h"

namespace scribpak::word {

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
    const std::shared_ptr<const MainIndex>& main() const { return main_; }
    const std::string& source() const { return source_; }
    bool was_template() const { return was_template_; }
    // The core properties part a document writes at each save (it may be new, then the template's
    // relationships and content types are among the replaced parts), and the template's own
    // ("" when it has none).
    const std::string& core_part() const { return core_part_; }
    const std::string& core_xml() const { return core_xml_; }
    // Parts a document writes instead of the template's (by stored name), and parts it adds.
    const std::map<std::string, std::string>& replaced_parts() const { return replaced_; }
    const std::map<std::string, std::string>& added_parts() const { return added_; }
    // A replaced or added part, deflated once for every document.
    const DeflatedPart& deflated_part(const std::string& name) const { return deflated_.at(name); }
    // The parts besides the main document that hold Word fields, parsed (see find_story_parts).
    const std::vector<StoryPart>& story_parts() const { return story_parts_; }
    // The settings a document writes once its merge fields are merged (see merged_settings).
    const MergedSettings& merged_settings() const { return merged_settings_; }

private:
    void find_main_part();
    void make_document_parts();
    // Each changes the content types in place and says whether it did.
    bool become_document_type(pugi::xml_document& types);
    void link_settings_to_template(pugi::xml_document& types);
    bool find_core_part(pugi::xml_document& types);

    std::shared_ptr<const Package> package_;
    std::string source_;
    std::string main_part_;
    std::string main_content_type_;
    std::string core_part_;
    std::string core_xml_;
    std::shared_ptr<const MainIndex> main_;
    bool was_template_ = false;
    std::map<std::string, std::string> replaced_;
    std::map<std::string, std::string> added_;
    std::map<std::string, DeflatedPart> deflated_;
    std::vector<StoryPart> story_parts_;
    MergedSettings merged_settings_;
};

}  // namespace scribpak::word
