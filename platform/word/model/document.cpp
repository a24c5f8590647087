#include "platform/word/model/document.h"

#include <algorithm>
#include <set>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/word/model/detail/data_binding.h"
#include "platform/word/model/detail/document_parts.h"
#include "platform/word/model/detail/form_field.h"
#include "platform/word/model/detail/picture_control.h"
#include "platform/word/model/detail/repeating_section.h"
#include "platform/word/model/detail/stories.h"
#include "platform/word/model/detail/table_edit.h"
#include "platform/word/model/detail/template.h"
#include "platform/word/model/detail/xml_part.h"
#include "platform/word/model/detail/xml_text.h"
#include "platform/word/model/image_header.h"
#include "platform/word/package/detail/media_parts.h"
#include "platform/word/package/detail/part_name.h"
#include "platform/word/package/detail/part_xml.h"
#include "platform/word/package/package.h"

namespace scribpak::word {
namespace {

// A story part the document changed, written from its tree. Headers, footers and notes are
// small: the part is made in memory.
void write_story(PackageWriter& writer, const std::string& name, const pugi::xml_document& xml) {
    std::string bytes(kPartDeclaration);
    XmlSink sink([&](std::string_view piece) { bytes += piece; });
    sink.print(xml.document_element());
    sink.finish();
    writer.add_part(name, bytes);
}

std::string field_label(int field, const std::string& name) {
    return "form field " + std::to_string(field) + (name.empty() ? "" : " \"" + name + "\"");
}

}  // namespace

Document::Document(std::shared_ptr<const Template> from)
    : template_(std::move(from)), main_(template_->main()) {
    edits_.resize(main_->tables.size());
    edits_shared_.resize(edits_.size());
    live_fields_.resize(main_->fields.size());
    for (std::size_t i = 0; i < live_fields_.size(); ++i) live_fields_[i] = i;
    diagnostics_.dropped_characters = main_->dropped_characters;
}

Document::~Document() = default;

std::unique_ptr<Document> Document::open(const std::string& path) {
    return std::make_unique<Document>(Template::open_file(path));
}

std::unique_ptr<Document> Document::open_cached(const std::string& path) {
    return std::make_unique<Document>(Template::open_cached(path));
}

int Document::table_count() const { return static_cast<int>(main_->tables.size()); }

void Document::check_table(int table) const {
    if (table < 1 || table > table_count())
        throw EDocumentError::Utf8("the document has no table " + std::to_string(table) + " (it has " +
                                   std::to_string(table_count()) + ")");
}

TableEdit& Document::edit(int table) {
    check_table(table);
    auto& slot = edits_[table - 1];
    if (!slot) slot = std::make_shared<TableEdit>(&main_->tables[table - 1], table);
    unshare_edit(table - 1);
    return *slot;
}

void Document::unshare_edit(std::size_t table) {
    if (!edits_shared_[table]) return;
    edits_[table] = std::make_shared<TableEdit>(*edits_[table]);
    edits_shared_[table] = false;
}

std::shared_ptr<const Document> Document::frozen() {
    std::shared_ptr<const Document> copy(new Document(*this));
    tree_shared_ = own_tree_;
    fields_shared_ = fields_ != nullptr;
    stores_shared_ = !stores_.empty();
    for (std::size_t i = 0; i < edits_.size(); ++i) edits_shared_[i] = edits_[i] != nullptr;
    return copy;
}

const TableEdit* Document::find_edit(int table) const {
    check_table(table);
    return edits_[table - 1].get();
}

int Document::row_count(int table) const {
    if (const TableEdit* e = find_edit(table)) return e->row_count();
    return static_cast<int>(main_->tables[table - 1].rows.size());
}

int Document::column_count(int table) const {
    if (const TableEdit* e = find_edit(table)) return e->column_count();
    return main_->tables[table - 1].grid_columns;
}

void Document::add_row(int table) { edit(table).add_row(); }
void Document::add_column(int table) { edit(table).add_column(); }

void Document::check_cell(int table, int row, int column) const {
    if (const TableEdit* e = find_edit(table)) return e->check_cell(row, column);
    TableEdit(&main_->tables[table - 1], table).check_cell(row, column);
}

std::string Document::cell_text(int table, int row, int column) const {
    if (const TableEdit* e = find_edit(table)) return e->text(row, column);
    return TableEdit(&main_->tables[table - 1], table).text(row, column);
}

void Document::set_cell_text(int table, int row, int column, std::string_view utf8) {
    if (is_clean_text(utf8)) return set_clean_cell_text(table, row, column, utf8, 0);  // no copy
    std::string cleaned;
    const std::size_t dropped = clean_text(utf8, cleaned);
    set_clean_cell_text(table, row, column, cleaned, dropped);
}

void Document::set_cell_text(int table, int row, int column, std::u16string_view text) {
    std::string cleaned;
    const std::size_t dropped = clean_text(text, cleaned);
    set_clean_cell_text(table, row, column, cleaned, dropped);
}

void Document::set_clean_cell_text(int table, int row, int column, std::string_view cleaned,
                                   std::size_t dropped) {
    edit(table).set_text(row, column, cleaned);
    remove_cell_fields(table, row, column);
    diagnostics_.dropped_characters += dropped;
    // A template cell inside content controls: what they show changes with it.
    const auto& cells = main_->tables[table - 1].cells;
    if (row > static_cast<int>(cells.size()) || column > static_cast<int>(cells[row - 1].size()))
        return;
    std::vector<pugi::xml_node> controls = controls_around(cells[row - 1][column - 1]);
    if (std::none_of(controls.begin(), controls.end(), control_needs_update)) return;
    take_own_tree();
    const std::string text = bound_text(cleaned);
    update_controls(main_->tables[table - 1].cells[row - 1][column - 1], &text);
}

void Document::remove_cell_fields(int table, int row, int column) {
    const auto& in_cells = main_->tables[table - 1].cell_fields;
    if (in_cells.empty()) return;
    auto it = in_cells.find(cell_key(row - 1, column - 1));
    if (it == in_cells.end()) return;
    remove_fields(it->second, "was in table " + std::to_string(table) + ", row " + std::to_string(row) +
                                  ", column " + std::to_string(column) +
                                  ", a cell whose text was replaced, and went with that text");
}

void Document::remove_fields(const std::vector<std::size_t>& fields, const std::string& why) {
    if (fields.empty()) return;
    removed_fields_.resize(main_->fields.size());
    for (std::size_t i : fields) {
        auto it = std::lower_bound(live_fields_.begin(), live_fields_.end(), i);
        if (it == live_fields_.end() || *it != i) continue;
        int number = static_cast<int>(it - live_fields_.begin()) + 1;
        removed_fields_[i] = field_label(number, main_->fields[i].name) + " " + why;
        live_fields_.erase(it);
    }
}

int Document::field_count() const { return static_cast<int>(live_fields_.size()); }

std::size_t Document::position(int field) const {
    if (field < 1 || field > field_count())
        throw EDocumentError::Utf8("the document has no form field " + std::to_string(field) +
                                   " (it has " + std::to_string(field_count()) + ")");
    return live_fields_[field - 1];
}

Document::FieldId Document::field_id(int field) const { return position(field); }

int Document::field_number(FieldId id) const {
    auto it = std::lower_bound(live_fields_.begin(), live_fields_.end(), id);
    if (it != live_fields_.end() && *it == id) return static_cast<int>(it - live_fields_.begin()) + 1;
    if (id < removed_fields_.size() && !removed_fields_[id].empty())
        throw EDocumentError::Utf8(removed_fields_[id]);
    throw EDocumentError::Utf8("the document has no form field with id " + std::to_string(id));
}

int Document::find_field(std::string_view name) const {
    for (std::size_t n = 0; n < live_fields_.size(); ++n)
        if (SameTextUtf8(main_->fields[live_fields_[n]].name, name)) return static_cast<int>(n) + 1;
    return 0;
}

std::string Document::field_name(int field) const { return main_->fields[position(field)].name; }

FieldKind Document::field_kind(int field) const { return main_->fields[position(field)].kind; }

std::string Document::field_result(int field) const {
    return word::field_result(main_->fields[position(field)]);
}

void Document::take_own_tree() {
    // Fields and content controls change the tree itself: the document takes its own copy the
    // first time, and again after a frozen copy took the one it had.
    if (own_tree_ && !tree_shared_) return;
    auto copy = std::make_shared<pugi::xml_document>();
    copy->reset(*main_->xml);
    const std::shared_ptr<const MainIndex> old = main_;
    main_ = index_main(std::move(copy), template_->source());
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        if (!edits_[i]) continue;
        unshare_edit(i);
        edits_[i]->rebind(&main_->tables[i]);
    }
    // The fields of every story go with the tree (the other parts are copied with it).
    if (fields_) fields_ = std::make_shared<DocumentFields>(*fields_, *old->xml, *main_->xml);
    fields_shared_ = false;
    own_tree_ = true;
    tree_shared_ = false;
}

void Document::set_field_result(int field, std::string_view utf8) {
    const std::size_t at = position(field);
    std::string cleaned;
    std::size_t dropped = clean_text(utf8, cleaned);
    take_own_tree();
    const FieldInfo& info = main_->fields[at];
    std::vector<std::size_t> inside = fields_in_result(info, main_->fields);
    word::set_field_result(info, cleaned, field_label(field, info.name));
    if (fields_) fields_->main_result_replaced(info.start.parent());
    update_controls(info.start, nullptr);
    // Their nodes are gone: they must not be reached again.
    remove_fields(inside, "was in the result of a field written before, and went with it");
    diagnostics_.dropped_characters += dropped;
}

void Document::update_controls(pugi::xml_node node, const std::string* written) {
    for (pugi::xml_node sdt : controls_around(node)) {
        pugi::xml_node pr = sdt.child("w:sdtPr");
        pr.remove_child("w:showingPlcHdr");
        pugi::xml_node binding = pr.child("w:dataBinding");
        if (binding && !write_bound_node(binding, written ? *written : control_text(sdt))) {
            pr.remove_child(binding);
            ++diagnostics_.unbound_controls;
        }
    }
}

bool Document::write_bound_node(pugi::xml_node binding, const std::string& text) {
    const auto& parts = template_->custom_xml_parts();
    auto part = parts.find(store_item_key(binding.attribute("w:storeItemID").value()));
    if (part == parts.end()) return false;
    if (stores_shared_) {
        for (auto& [name, store] : stores_) {
            auto copy = std::make_shared<pugi::xml_document>();
            copy->reset(*store);
            store = std::move(copy);
        }
        stores_shared_ = false;
    }
    std::shared_ptr<pugi::xml_document> store;
    if (auto it = stores_.find(part->second); it != stores_.end())
        store = it->second;
    else
        store = std::make_shared<pugi::xml_document>(parse_xml_part(
            template_->package().read(part->second), template_->source() + ": " + part->second));
    BoundNode node = resolve_binding(*store, binding.attribute("w:xpath").value(),
                                     binding.attribute("w:prefixMappings").value());
    if (!node) return false;
    set_bound_text(node, text);
    stores_[part->second] = std::move(store);
    return true;
}

void Document::set_field_result(int field, std::u16string_view text) {
    std::string utf8;
    std::size_t dropped = clean_text(text, utf8);
    set_field_result(field, std::string_view(utf8));
    diagnostics_.dropped_characters += dropped;
}

int Document::picture_count() const {
    return static_cast<int>(picture_controls(main_->body).size());
}

void Document::check_picture(int control) const {
    if (control < 1 || control > picture_count())
        throw EDocumentError::Utf8("the document has no picture content control " +
                                   std::to_string(control) + " (it has " +
                                   std::to_string(picture_count()) + ")");
}

std::string Document::picture_tag(int control) const {
    check_picture(control);
    return control_tag(picture_controls(main_->body)[control - 1]);
}

std::string Document::picture_title(int control) const {
    check_picture(control);
    return control_title(picture_controls(main_->body)[control - 1]);
}

void Document::set_picture(int control, std::string bytes, const ImageLimits& limits) {
    check_picture(control);
    const ImageInfo info = read_image_header(bytes, limits);
    auto same = std::find_if(images_.begin(), images_.end(),
                             [&](const StoredImage& i) { return *i.bytes == bytes; });
    if (same == images_.end()) {
        StoredImage image;
        image.bytes = std::make_shared<const std::string>(std::move(bytes));
        image.extension = image_extension(info.format);
        const std::string folder =
            template_->main_part().substr(0, template_->main_part().rfind('/') + 1);
        for (std::size_t n = images_.size() + 1;; ++n) {
            image.rel_id = "scribpakImage" + std::to_string(n);
            image.part =
                folder + "media/scribpak-image" + std::to_string(n) + "." + image.extension;
            if (!template_->package().has(image.part)) break;
        }
        images_.push_back(std::move(image));
        same = images_.end() - 1;
    }
    take_own_tree();
    place_picture(picture_controls(main_->body)[control - 1], same->rel_id, info,
                  highest_drawing_id(main_->body) + 1);
}

std::optional<std::string> Document::with_images(const std::string& part) const {
    if (images_.empty()) return std::nullopt;
    const auto& replaced = template_->replaced_parts();
    auto xml_of = [&](const std::string& name) {
        if (auto it = replaced.find(name); it != replaced.end()) return it->second;
        if (auto it = template_->added_parts().find(name); it != template_->added_parts().end())
            return it->second;
        return template_->package().has(name) ? template_->package().read(name) : std::string();
    };
    if (fold_part_name(part) == fold_part_name("[Content_Types].xml")) {
        std::set<std::string> extensions;
        for (const StoredImage& i : images_) extensions.insert(i.extension);
        return with_image_types(xml_of(part), extensions);
    }
    const std::string rels = relationships_part(template_->main_part());
    if (fold_part_name(part) != fold_part_name(rels)) return std::nullopt;
    const std::string folder =
        template_->main_part().substr(0, template_->main_part().rfind('/') + 1);
    std::vector<std::pair<std::string, std::string>> added;
    for (const StoredImage& i : images_) added.emplace_back(i.rel_id, i.part.substr(folder.size()));
    return with_image_relationships(xml_of(rels), added);
}

int Document::repeating_section_count(std::string_view name) const {
    return static_cast<int>(repeating_sections(main_->body, name).size());
}

int Document::repeat_sections(std::string_view name, const std::vector<MergeValues>& records,
                              const MergeValues& blank, MergeOutcome& outcome) {
    const std::vector<pugi::xml_node> found = repeating_sections(main_->body, name);
    if (found.empty()) return 0;
    if (changed() || fields_ || !images_.empty())
        throw EDocumentError::Utf8("the repeating sections of " + name_ +
                                   " are repeated before anything is written into it");
    take_own_tree();
    for (pugi::xml_node section : repeating_sections(main_->body, name))
        repeat_section(section, records, blank, outcome);
    // The copies may hold tables and form fields: the document numbers them anew.
    main_ = index_main(main_->xml, template_->source());
    edits_.assign(main_->tables.size(), nullptr);
    edits_shared_.assign(edits_.size(), false);
    live_fields_.resize(main_->fields.size());
    for (std::size_t i = 0; i < live_fields_.size(); ++i) live_fields_[i] = i;
    removed_fields_.clear();
    return static_cast<int>(found.size());
}

DocumentFields& Document::fields() {
    if (!fields_) {
        // A main part without fields is never changed through them: it stays the template's.
        const bool main_fields = main_->xml->find_node([](pugi::xml_node n) {
            const std::string_view name = n.name();
            return name == "w:fldChar" || name == "w:fldSimple";
        });
        if (main_fields) take_own_tree();
        auto& main = *main_->xml;
        fields_ = std::make_shared<DocumentFields>(template_->story_parts(), main,
                                                   template_->main_part());
    } else if (fields_shared_) {
        take_own_tree();
        if (fields_shared_)
            fields_ = std::make_shared<DocumentFields>(*fields_, *main_->xml, *main_->xml);
    }
    fields_shared_ = false;
    return *fields_;
}

MergeOutcome Document::merge_fields(const MergeValues& values) {
    MergeOutcome outcome = fields().merge(values);
    if (outcome.merged > 0) merged_ = true;
    return outcome;
}

std::vector<MergeFieldPlace> Document::merge_field_uses() { return fields().merge_fields(); }

bool Document::changed() const {
    if (own_tree_) return true;
    for (const auto& e : edits_)
        if (e && e->changed()) return true;
    return false;
}

void Document::write_main(PackageWriter& writer) const {
    PackageWriter::Stream stream = writer.begin_part(template_->main_part());
    XmlSink sink([&](std::string_view piece) { stream.write(piece); });
    if (main_ == template_->main()) {
        // The template's tree: what the tables did not change is copied as written once.
        const MainLayout& layout = template_->main_layout();
        const std::string_view bytes = layout.bytes();
        std::size_t at = 0;
        for (std::size_t i = 0; i < edits_.size(); ++i)
            if (const TableEdit* e = edits_[i].get(); e && e->changed()) {
                const MainLayout::Span* span = layout.find(main_->tables[i].tbl);
                sink.append(bytes.substr(at, span->begin - at));
                e->write(sink, layout);
                at = span->end;
            }
        sink.append(bytes.substr(at));
    } else {
        const TreeXml tree;
        Replacements changed_tables;
        for (std::size_t i = 0; i < edits_.size(); ++i)
            if (const TableEdit* e = edits_[i].get(); e && e->changed())
                changed_tables[main_->tables[i].tbl.internal_object()] = [e, &sink, &tree] {
                    e->write(sink, tree);
                };
        sink.buffer() += kPartDeclaration;
        pugi::xml_node root = main_->xml->document_element();
        append_start_tag(sink.buffer(), root);
        print_children(sink, root, changed_tables);
        sink.buffer() += "</w:document>";
    }
    sink.finish();
    stream.close();
}

void Document::write_parts(PackageWriter& writer) const {
    const Package& package = template_->package();
    const auto& replaced = template_->replaced_parts();
    constexpr std::string_view types = "[Content_Types].xml";
    const std::shared_ptr<const DeflatedPart> core =
        template_->core_saved_at(w3cdtf(std::time(nullptr)));
    auto write_part = [&](const std::string& name) {
        if (template_->removed_parts().count(name)) return;
        auto it = replaced.find(name);
        auto store = stores_.find(name);
        if (std::optional<std::string> xml = with_images(name))
            writer.add_part(name, *xml);
        else if (merged_ && name == template_->merged_settings().part)
            writer.add_part(name, template_->merged_settings().bytes);
        else if (it != replaced.end())
            writer.add_deflated(name, template_->deflated_part(name));
        else if (store != stores_.end())
            writer.add_part(name, print_part_xml(*store->second));
        else if (const pugi::xml_document* story = fields_ ? fields_->changed_part(name) : nullptr)
            write_story(writer, name, *story);
        else if (name == template_->core_part())
            writer.add_deflated(name, *core);
        else if (name == template_->main_part() && (changed() || template_->main()->dropped_characters > 0))
            write_main(writer);
        else
            writer.copy_part(package, name);
    };
    for (const auto& name : package.part_names())
        if (same_part_name(name, types)) write_part(name);
    for (const auto& name : package.part_names())
        if (!same_part_name(name, types)) write_part(name);
    for (const auto& entry : template_->added_parts()) {
        if (std::optional<std::string> xml = with_images(entry.first))
            writer.add_part(entry.first, *xml);
        else
            writer.add_deflated(entry.first, template_->deflated_part(entry.first));
    }
    if (!package.has(template_->core_part())) writer.add_deflated(template_->core_part(), *core);
    const std::string rels = relationships_part(template_->main_part());
    if (!images_.empty() && !package.has(rels) && !template_->added_parts().count(rels))
        writer.add_part(rels, *with_images(rels));
    for (const StoredImage& image : images_) writer.add_part(image.part, *image.bytes);
}

void Document::save(const std::string& path) const {
    PackageWriter writer(path);
    write_parts(writer);
    writer.commit();
}

std::string Document::save_new(const std::string& path,
                               const std::function<std::string()>& next_path) const {
    PackageWriter writer(path);
    write_parts(writer);
    return writer.commit_new(next_path);
}

std::string Document::save_to_bytes() const {
    std::string bytes;
    PackageWriter writer(PackageWriter::InMemory{bytes});
    write_parts(writer);
    writer.commit();
    return bytes;
}

}  // namespace scribpak::word
