/*
 * Turns a Word file into a shared, read-only Template holding the package and whatever a new
 * document must change in it. open_file looks at the first bytes, sends binary files through
 * LibreOffice, and both ways end in open_package; open_cached puts a small cache in front.
 * open_package runs its steps in a fixed order, because find_main_part sets main_part_ and types_,
 * which later steps read, and make_document_parts fills replaced_, added_ and removed_. The
 * package itself is not edited: those three members describe the differences, and the new bytes
 * are compressed once for all documents.
 */
#include "platform/word/model/detail/template.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <mutex>
#include <set>

#include "platform/rtl/exceptions.h"
#include "platform/word/model/detail/document_parts.h"
#include "platform/word/model/detail/main_index.h"
#include "platform/word/model/detail/xml_part.h"
#include "platform/word/package/detail/content_types.h"
#include "platform/word/package/detail/part_name.h"
#include "platform/word/programs/libreoffice.h"

namespace scribpak::word {
namespace {

// link_settings_to_template hands this to pugixml through data() as a C string, which works
// because the view covers a whole literal, with the zero after it.
constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view kAttachedTemplateRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/attachedTemplate";
constexpr std::string_view kVbaProjectRel =
    "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
constexpr std::string_view kVbaProjectType = "application/vnd.ms-office.vbaProject";
constexpr std::string_view kCorePropertiesRel =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

// The size test comes first because the subtraction would otherwise wrap around for a short s.
// Callers pass relationship tails with their leading slash, so "/settings" matches a type URI
// under whatever prefix but not one ending in "/mysettings".
bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The label names both package and part, so a fault in one of many parts can be traced from the
// message alone.
pugi::xml_document parse_part(const Package& package, const std::string& name) {
    return parse_xml_part(package.read(name), package.display_name() + ": " + name);
}

// pugixml hands over its output in pieces, which the local writer joins. format_raw adds no
// indentation, so no white space appears that was not in the tree. A tree without an XML
// declaration, such as a relationships part built from nothing, gets one from save.
std::string print_part(const pugi::xml_document& xml) {
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void* d, std::size_t n) override { out.append(static_cast<const char*>(d), n); }
    } writer;
    xml.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.out;
}

// Keeps the slash at the end so that a file name can be appended directly: "word/document.xml"
// gives "word/", and a part at the root gives "".
std::string folder_of(const std::string& part) {
    auto slash = part.rfind('/');
    return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

// "word/document.xml" gives "word/_rels/document.xml.rels". The result is only a name; callers
// test whether the package has such a part.
std::string rels_of(const std::string& part) {
    auto slash = part.rfind('/');
    std::string base = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder_of(part) + "_rels/" + base + ".rels";
}

// A relationship target resolved against the folder of its source part ("" for the package).
std::string resolve_target(const std::string& folder, std::string_view target) {
    // A target with a leading slash counts from the package root and ignores the folder. Otherwise
    // folder "word/" with target "../customXml/item1.xml" becomes "word/../customXml/item1.xml",
    // and the loop below reduces it to "customXml/item1.xml".
    std::string path = target.starts_with('/') ? std::string(target.substr(1)) : folder + std::string(target);
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string seg = path.substr(start, end - start);
        if (seg == "..") {
            // A ".." above the root is dropped, so "word/../../a.xml" gives "a.xml" and the result
            // never points outside the package.
            if (!segments.empty()) segments.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segments.push_back(seg);
        }
        // After the last segment end equals the size, so start passes it and the loop ends.
        start = end + 1;
    }
    std::string out;
    for (const auto& s : segments) out += (out.empty() ? "" : "/") + s;
    return out;
}

// Target of the first relationship of a part whose type ends with type_tail ("" when none).
std::string related_part(const Package& package, const std::string& source_part, std::string_view type_tail) {
    std::string rels = source_part.empty() ? "_rels/.rels" : rels_of(source_part);
    // Having no relationships is normal for a part, so this counts as no match and not as an
    // error.
    if (!package.has(rels)) return "";
    pugi::xml_document xml = parse_part(package, rels);
    for (pugi::xml_node rel : xml.document_element().children("Relationship")) {
        // External targets lie outside the package and are passed over. The target returned may
        // still name a part the package does not have, so callers test it with has() before
        // reading.
        if (ends_with(rel.attribute("Type").value(), type_tail) &&
            std::string_view(rel.attribute("TargetMode").value()) != "External")
            return resolve_target(folder_of(source_part), rel.attribute("Target").value());
    }
    return "";
}

// Types a part by an Override: its own when it has one (a part typed by the Default of its
// extension gets one).
void set_override(pugi::xml_document& types, const std::string& part, std::string_view type) {
    pugi::xml_node root = types.document_element();
    // Names are compared folded because part names in a package differ only when they differ by
    // more than letter case.
    const std::string folded = fold_part_name(part);
    bool found = false;
    for (pugi::xml_node o : root.children("Override")) {
        if (fold_part_name(o.attribute("PartName").value()) != folded) continue;
        // The loop goes on after a match, so if several entries name the part they all end up with
        // the same type.
        o.attribute("ContentType").set_value(std::string(type).c_str());
        found = true;
    }
    if (found) return;
    pugi::xml_node o = root.append_child("Override");
    // PartName starts with a slash while part names in this code do not, so it is put back here.
    o.append_attribute("PartName").set_value(("/" + part).c_str());
    o.append_attribute("ContentType").set_value(std::string(type).c_str());
}

// Appends a relationship with an Id not yet taken (id, then id1, id11, ...) and returns the Id.
std::string add_relationship(pugi::xml_document& rels, std::string id, std::string_view type,
                             const std::string& target) {
    pugi::xml_node root = rels.document_element();
    while (root.find_child_by_attribute("Relationship", "Id", id.c_str())) id += "1";
    // The new element must stay the last child: link_settings_to_template reaches it through
    // last_child() to add its TargetMode.
    pugi::xml_node rel = root.append_child("Relationship");
    rel.append_attribute("Id").set_value(id.c_str());
    rel.append_attribute("Type").set_value(std::string(type).c_str());
    rel.append_attribute("Target").set_value(target.c_str());
    return id;
}

std::string file_uri(const std::string& path) {
    std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    std::string out = "file://";
    // The byte must be unsigned: isalnum is undefined for negative values other than EOF, and c >>
    // 4 has to stay within 0 to 15 to index hex. A space, 0x20, gives the digits 2 and 0.
    for (unsigned char c : absolute) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            static const char* hex = "0123456789ABCDEF";
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Settings children that come before w:attachedTemplate, in schema order.
bool precedes_attached_template(std::string_view name) {
    static const char* names[] = {
        "w:writeProtection", "w:view", "w:zoom", "w:removePersonalInformation",
        "w:removeDateAndTime", "w:doNotDisplayPageBoundaries", "w:displayBackgroundShape",
        "w:printPostScriptOverText", "w:printFractionalCharacterWidth", "w:printFormsData",
        "w:embedTrueTypeFonts", "w:embedSystemFonts", "w:saveSubsetFonts", "w:saveFormsData",
        "w:mirrorMargins", "w:alignBordersAndEdges", "w:bordersDoNotSurroundHeader",
        "w:bordersDoNotSurroundFooter", "w:gutterAtTop", "w:hideSpellingErrors",
        "w:hideGrammaticalErrors", "w:activeWritingStyle", "w:proofState", "w:formsDesign"};
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// Opens the converted .docx but passes on the original path as the source, so messages speak of
// the file the caller named and not of the converted copy.
std::shared_ptr<const Template> open_binary(const std::string& path) {
    if (!libreoffice::available())
        throw EDocumentError::Utf8("cannot open template " + path +
                                   ": it is a Word 97-2003 file, and LibreOffice is needed for .doc "
                                   "templates (soffice was not found)");
    return Template::open_package(Package::open_file(libreoffice::docx_from_binary(path)), path);
}

}  // namespace

// Remembers the compressed core properties for one save time only, the latest asked for, so
// documents saved with the same time string share one part. A caller keeps its result through the
// shared pointer even after another time has replaced it here.
std::shared_ptr<const DeflatedPart> Template::core_saved_at(const std::string& saved) const {
    {
        std::lock_guard lock(core_mutex_);
        if (core_deflated_ && core_saved_ == saved) return core_deflated_;
    }
    // Built without holding the lock, so that compressing does not hold up other threads. Two
    // threads may then build the same part at once; the later one replaces the stored copy and
    // both results are usable.
    auto made = std::make_shared<const DeflatedPart>(core_properties(core_xml_, saved));
    std::lock_guard lock(core_mutex_);
    core_saved_ = saved;
    core_deflated_ = made;
    return made;
}

// Built on first use, as not every caller needs it. With call_once, concurrent first callers wait
// for a single build, and if that throws the next call tries again. The reference is good for as
// long as the Template lives.
const MainLayout& Template::main_layout() const {
    std::call_once(layout_once_, [this] { layout_ = std::make_unique<const MainLayout>(*main_); });
    return *layout_;
}

// Chooses by the first bytes and not by the extension, so a misnamed file still opens in the right
// way.
std::shared_ptr<const Template> Template::open_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EDocumentError::Utf8("cannot open template " + path + ": " + std::strerror(errno));
    char head[8] = {};
    in.read(head, sizeof head);
    // gcount limits the view to the bytes really read, so a file shorter than eight bytes is not
    // matched against the zeros left in head.
    std::string_view signature(head, static_cast<std::size_t>(in.gcount()));
    if (signature == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return open_binary(path);
    if (!signature.starts_with("PK\x03\x04") && !signature.starts_with("PK\x05\x06"))
        throw EDocumentError::Utf8("cannot open template " + path +
                                   ": it is neither a Word document (.docx, .dotx) nor a Word 97-2003 file");
    return open_package(Package::open_file(path), path);
}

// Returns the loaded Template again while path, size and modification time, down to the
// nanosecond, are unchanged. When loading throws, nothing is stored, so the next call tries again.
std::shared_ptr<const Template> Template::open_cached(const std::string& path) {
    struct Entry {
        std::string path;
        timespec mtime;
        off_t size;
        std::shared_ptr<const Template> value;
    };
    static std::mutex mutex;
    static std::list<Entry> entries;  // most recent first
    constexpr std::size_t kMaxEntries = 8;

    // Keyed by the absolute path, so a relative name stays right when the current folder changes.
    const std::string key = std::filesystem::absolute(path).lexically_normal().string();
    // Taken before the file is read. If the file changes in between, the entry carries the older
    // time and the next call loads it again; taken afterwards, old content could be stored under
    // the new time and stay in use.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw EDocumentError::Utf8("cannot open template " + path + ": " + std::strerror(errno));
    {
        std::lock_guard lock(mutex);
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->path == key && it->size == st.st_size && it->mtime.tv_sec == st.st_mtim.tv_sec &&
                it->mtime.tv_nsec == st.st_mtim.tv_nsec) {
                // Moves the entry to the front without copying it; the iterator stays valid, so
                // the next line may still read through it.
                entries.splice(entries.begin(), entries, it);
                return it->value;
            }
        }
    }
    // Loaded without the lock, so a slow file does not block callers who want another one. Two
    // threads may load the same file at once.
    auto value = open_file(path);
    std::lock_guard lock(mutex);
    // Removes the outdated entry for this path, or the one another thread stored during the load,
    // so a path is held at most once.
    std::erase_if(entries, [&](const Entry& e) { return e.path == key; });
    entries.push_front({key, st.st_mtim, st.st_size, value});
    // One entry is added at a time, so dropping one from the back, the least recently used, keeps
    // the limit. Documents that still hold the dropped Template are not affected.
    if (entries.size() > kMaxEntries) entries.pop_back();
    return value;
}

// Does all the filling while the object is still private to this call, then returns it as const.
// If a step throws, the half-filled Template is released and nobody sees it.
std::shared_ptr<const Template> Template::open_package(std::shared_ptr<const Package> package,
                                                       const std::string& source) {
    auto t = std::shared_ptr<Template>(new Template);
    t->package_ = std::move(package);
    t->source_ = source;
    t->find_main_part();
    // Runs before the steps that rewrite parts, so a broken part is reported under its own name
    // before anything is built from it.
    t->check_parts();
    t->main_ = parse_main(t->package_->read(t->main_part_), source + ": " + t->main_part_);
    // Must come before the custom XML search, which skips parts listed in removed_, and before
    // merged_settings, which is given replaced_.
    t->make_document_parts();
    t->find_custom_xml_parts();
    t->story_parts_ = find_story_parts(*t->package_, t->main_part_);
    t->merged_settings_ = word::merged_settings(*t->package_, t->main_part_, t->replaced_);
    return t;
}

// Follows the package's own relationships to the main document instead of assuming
// "word/document.xml", and refuses the package with a specific message at the first thing that
// does not fit.
void Template::find_main_part() {
    const Package& p = *package_;
    if (!p.has("[Content_Types].xml"))
        throw EDocumentError::Utf8(source_ + ": not a Word document (the package has no [Content_Types].xml)");
    std::string main = related_part(p, "", "/officeDocument");
    if (main.empty())
        throw EDocumentError::Utf8(source_ + ": not a Word document (_rels/.rels names no main document)");
    if (!p.has(main))
        throw EDocumentError::Utf8(source_ + ": the main document " + main + " is missing from the package");
    // Takes the name as the package spells it, which may differ from the relationship's spelling.
    // check_parts and drop_macros compare main_part_ exactly, so they depend on this.
    main_part_ = p.entry(main)->name;

    types_ = ContentTypes(parse_part(p, "[Content_Types].xml"));
    main_content_type_ = types_.type_of(main_part_);
    // Plain Word types contain the first word and macro-enabled ones the second, as the list in
    // become_document_type shows. A workbook, whose main type speaks of spreadsheetml, is refused
    // here.
    if (main_content_type_.find("wordprocessingml") == std::string::npos &&
        main_content_type_.find("ms-word") == std::string::npos)
        throw EDocumentError::Utf8(source_ + ": not a Word document (main part type \"" +
                                   main_content_type_ + "\")");
}

// Word refuses a package with a broken XML part, and copied into a document it would break that
// document too: each is checked here, once for every document made from the template. The main
// document is checked as it is parsed.
void Template::check_parts() const {
    for (const auto& name : package_->part_names()) {
        if (name == main_part_) continue;
        // Relationships parts are checked by their extension even when the content types do not
        // call them XML, since the code reads them as XML anyway. Images and other binary parts
        // are passed over.
        if (!is_xml_type(types_.type_of(name)) && part_extension(name) != "rels") continue;
        const std::string label = source_ + ": " + name;
        check_xml_part(xml_part_text(package_->read(name), label), label);
    }
}

void Template::make_document_parts() {
    const Package& p = *package_;
    // A second, editable tree: the steps below change it, while types_ goes on answering with the
    // types the package came with.
    pugi::xml_document types = parse_part(p, "[Content_Types].xml");
    bool types_changed = false;
    if (become_document_type(types)) {
        types_changed = true;
        // Only a file that was a template gets the link; a .docx used as a starting point does
        // not. was_template_ is set by the call just made.
        if (was_template_) link_settings_to_template(types);
    }
    // A test of its own, because core properties must be looked up whether or not the main type
    // changed: the call also sets core_part_.
    if (find_core_part(types)) types_changed = true;
    // Printed after all steps have edited the shared tree, so one copy of the content types
    // carries all of their changes.
    if (types_changed) replaced_[p.entry("[Content_Types].xml")->name] = print_part(types);
    for (const auto* parts : {&replaced_, &added_})
        for (const auto& [name, bytes] : *parts) deflated_.emplace(name, DeflatedPart(bytes));
}

// Gives the main part the type of a plain .docx and returns whether types was changed. A main part
// already of that type matches no row below, so the tree stays as it is.
bool Template::become_document_type(pugi::xml_document& types) {
    constexpr std::string_view kDocument =
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    // The main types that need changing. For example, a .dotm matches the second row: it is
    // remembered as a template and also loses its macros.
    static const struct {
        std::string_view type;
        bool is_template, has_macros;
    } kKinds[] = {
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml", true,
         false},
        {"application/vnd.ms-word.template.macroEnabledTemplate.main+xml", true, true},
        {"application/vnd.ms-word.document.macroEnabled.main+xml", false, true},
    };
    for (const auto& kind : kKinds) {
        if (main_content_type_ != kind.type) continue;
        was_template_ = kind.is_template;
        set_override(types, main_part_, kDocument);
        if (kind.has_macros) drop_macros(types);
        return true;
    }
    return false;
}

// A macro-enabled document saved as .docx loses its macros, as Word saves it: the VBA project, the
// parts it relates to (its data), their relationships and every entry naming them go.
void Template::drop_macros(pugi::xml_document& types) {
    const Package& p = *package_;
    std::string rels_name = rels_of(main_part_);
    if (!p.has(rels_name)) return;
    rels_name = p.entry(rels_name)->name;
    pugi::xml_document rels = parse_part(p, rels_name);
    std::vector<std::string> dropped;  // as resolved, present or not
    pugi::xml_node root = rels.document_element();
    for (pugi::xml_node rel = root.child("Relationship"); rel;) {
        // Fetched before the removal, since a removed node has no siblings to go on to.
        pugi::xml_node next = rel.next_sibling("Relationship");
        if (std::string_view(rel.attribute("Type").value()) == kVbaProjectRel) {
            if (std::string_view(rel.attribute("TargetMode").value()) != "External")
                dropped.push_back(
                    resolve_target(folder_of(main_part_), rel.attribute("Target").value()));
            root.remove_child(rel);
        }
        rel = next;
    }
    if (dropped.empty()) return;
    // Stored before the walk below, so that keep finds these relationships in replaced_ and does
    // not let them be dropped.
    replaced_[rels_name] = print_part(rels);
    // Never the main document or a part this document writes, whatever a project's links say.
    auto keep = [&](const std::string& part) {
        return !p.has(part) || p.entry(part)->name == main_part_ ||
               replaced_.count(p.entry(part)->name) ||
               fold_part_name(part) == fold_part_name("[Content_Types].xml");
    };
    // The list grows while it is walked, hence an index and not an iterator. A project
    // "word/vbaProject.bin" adds its relationships part and that part's internal targets, which
    // are then followed in turn.
    for (std::size_t i = 0; i < dropped.size(); ++i) {
        // A copy, because push_back below may move the strings of the vector.
        const std::string part = dropped[i];
        // The removed_ test also ends the walk when parts relate to each other in a circle.
        if (keep(part) || removed_.count(p.entry(part)->name)) continue;
        removed_.insert(p.entry(part)->name);
        const std::string part_rels = rels_of(part);
        if (!p.has(part_rels)) continue;
        dropped.push_back(part_rels);
        const pugi::xml_document project_rels = parse_part(p, p.entry(part_rels)->name);
        for (pugi::xml_node rel : project_rels.document_element().children("Relationship"))
            if (std::string_view(rel.attribute("TargetMode").value()) != "External")
                dropped.push_back(resolve_target(folder_of(part), rel.attribute("Target").value()));
    }
    // Overrides may spell a part in other letter case, so they are looked up by folded name.
    std::set<std::string> removed_folded;
    for (const auto& part : removed_) removed_folded.insert(fold_part_name(part));
    pugi::xml_node types_root = types.document_element();
    // A Default speaks for every part with its extension, so it may go only when no remaining part
    // has the project type.
    bool project_type_left = false;
    for (const auto& part : p.part_names())
        if (!removed_.count(part) && types_.type_of(part) == kVbaProjectType)
            project_type_left = true;
    for (pugi::xml_node n = types_root.first_child(); n;) {
        pugi::xml_node next = n.next_sibling();
        std::string_view name = n.name();
        if ((name == "Override" &&
             removed_folded.count(fold_part_name(n.attribute("PartName").value()))) ||
            (name == "Default" && !project_type_left &&
             std::string_view(n.attribute("ContentType").value()) == kVbaProjectType))
            types_root.remove_child(n);
        n = next;
    }
}

// The new document keeps a link to the template it was made from.
void Template::link_settings_to_template(pugi::xml_document& types) {
    const Package& p = *package_;
    std::string settings = related_part(p, main_part_, "/settings");
    // Settings are not created just to hold the link: a template without them yields a document
    // without it.
    if (settings.empty() || !p.has(settings)) return;
    settings = p.entry(settings)->name;
    pugi::xml_document xml = parse_part(p, settings);
    pugi::xml_node root = xml.document_element();
    std::string rels_name = rels_of(settings);
    if (p.has(rels_name)) rels_name = p.entry(rels_name)->name;
    // A relationship may name any part as the settings, even the main document: only a real
    // settings part takes the link, and the main document is never rewritten for it.
    if (std::string_view(root.name()) != "w:settings" || rels_name == main_part_ ||
        root.child("w:attachedTemplate"))
        return;
    pugi::xml_document rels;
    if (p.has(rels_name)) {
        rels = parse_part(p, rels_name);
    } else {
        rels.append_child("Relationships").append_attribute("xmlns").set_value(kRelNs.data());
    }
    std::string id = add_relationship(rels, "rIdAttachedTemplate", kAttachedTemplateRel, file_uri(source_));
    // add_relationship has just appended its element last. The template lies outside the package,
    // so the target has to be marked External.
    rels.document_element().last_child().append_attribute("TargetMode").set_value("External");

    // Finds the last child that must stand before the link. With w:view, w:zoom and
    // w:defaultTabStop the link goes after w:zoom; with none of the listed names it becomes the
    // first child.
    pugi::xml_node after;
    for (pugi::xml_node c : root.children())
        if (precedes_attached_template(c.name())) after = c;
    pugi::xml_node link = after ? root.insert_child_after("w:attachedTemplate", after)
                                : root.prepend_child("w:attachedTemplate");
    // The r:id attribute set below needs its prefix bound, and settings without other
    // relationships may not declare it.
    if (!root.attribute("xmlns:r"))
        root.append_attribute("xmlns:r").set_value(
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    // Uses the Id returned, since "rIdAttachedTemplate" may have been taken and become
    // "rIdAttachedTemplate1".
    link.append_attribute("r:id").set_value(id.c_str());
    (p.has(rels_name) ? replaced_ : added_)[rels_name] = print_part(rels);
    replaced_[settings] = print_part(xml);

    pugi::xml_node types_root = types.document_element();
    // The relationships part may be new, and a package can have typed its own ones by Overrides
    // alone, which would leave the new one without a type.
    if (!types_root.find_child_by_attribute("Default", "Extension", "rels")) {
        pugi::xml_node d = types_root.prepend_child("Default");
        d.append_attribute("Extension").set_value("rels");
        d.append_attribute("ContentType").set_value("application/vnd.openxmlformats-package.relationships+xml");
    }
}

// Custom XML parts are related from the main document; each names its store item ID in the
// properties part related from it.
void Template::find_custom_xml_parts() {
    const Package& p = *package_;
    const std::string main_rels = rels_of(main_part_);
    if (!p.has(main_rels)) return;
    // These are the relationships as the package has them, which is why parts dropped with the
    // macros must be skipped through removed_ below.
    const pugi::xml_document rels = parse_part(p, p.entry(main_rels)->name);
    for (pugi::xml_node rel : rels.document_element().children("Relationship")) {
        if (!ends_with(rel.attribute("Type").value(), "/customXml") ||
            std::string_view(rel.attribute("TargetMode").value()) == "External")
            continue;
        std::string item = resolve_target(folder_of(main_part_), rel.attribute("Target").value());
        if (!p.has(item) || removed_.count(p.entry(item)->name)) continue;
        item = p.entry(item)->name;
        // Resolved from the item's own relationships, as a properties part belongs to one item. An
        // item without one has no ID to be found by and is left out.
        std::string props = related_part(p, item, "/customXmlProps");
        if (props.empty() || !p.has(props)) continue;
        const pugi::xml_document properties = parse_part(p, p.entry(props)->name);
        // Matched by local name, so the prefix the part chose for the namespace does not matter.
        for (pugi::xml_attribute a : properties.document_element().attributes())
            if (local_name(a.name()) == "itemID")
                custom_xml_.emplace(store_item_key(a.value()), item);
    }
}

// Raises ASCII letters only, whatever the locale, so IDs that differ in letter case give one key:
// "{ab12}" becomes "{AB12}". Lookups have to pass through here too.
std::string store_item_key(std::string_view id) {
    std::string key(id);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

// Word gives every document it saves core properties: a template without them gets the part.
bool Template::find_core_part(pugi::xml_document& types) {
    // Returns whether types was changed, which tells make_document_parts to print it.
    const Package& p = *package_;
    std::string core = related_part(p, "", "/metadata/core-properties");
    if (!core.empty() && p.has(core)) {
        core_part_ = p.entry(core)->name;
        core_xml_ = xml_part_text(p.read(core_part_), source_ + ": " + core_part_);
        return false;
    }
    core_part_ = "docProps/core.xml";
    // The part may exist although no relationship leads to it; its own spelling is then used for
    // the link and the type.
    if (p.has(core_part_)) core_part_ = p.entry(core_part_)->name;
    // This part is sure to exist, because find_main_part found the main document through it.
    pugi::xml_document rels = parse_part(p, p.entry("_rels/.rels")->name);
    add_relationship(rels, "rIdCoreProperties", kCorePropertiesRel, core_part_);
    replaced_[p.entry("_rels/.rels")->name] = print_part(rels);
    set_override(types, core_part_, "application/vnd.openxmlformats-package.core-properties+xml");
    return true;
}

}  // namespace scribpak::word
