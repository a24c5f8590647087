// A Word document made from a template. It shares every part of the template it does not change
// and keeps only its own changes: written cells, appended rows and columns, form field results.
// Tables, rows, columns, cells and fields are numbered from 1, as Word numbers them. Failures are
// EDocumentError saying what was asked and on what.
//
// Threads: a Document is used by one thread at a time; a frozen() copy may be saved on another
// thread while the document goes on changing.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/word/model/image_header.h"
#include "platform/word/model/merge_values.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace scribpak::word {

class PackageWriter;
class Template;
class TableEdit;
class DocumentFields;
struct MainIndex;
enum class FieldKind;

// What writing lost or changed: characters that XML 1.0 forbids are dropped from written text and
// from the template's main document (references such as &#1;).
struct Diagnostics {
    std::size_t dropped_characters = 0;
    // Content controls whose binding to custom XML (w:dataBinding) was removed when their text
    // was written, so that the text shows: the binding named no custom XML part, or an XPath
    // that names no node, several, a node holding elements, or is of a form not resolved (see
    // resolve_binding).
    std::size_t unbound_controls = 0;
};

class Document {
public:
    explicit Document(std::shared_ptr<const Template> from);
    // A document made from the template file at path (read each time; see Template::open_cached).
    static std::unique_ptr<Document> open(const std::string& path);
    // As open, reusing the template read last time while the file's path, modification time and
    // size are unchanged.
    static std::unique_ptr<Document> open_cached(const std::string& path);
    ~Document();
    Document& operator=(const Document&) = delete;

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const Template& source() const { return *template_; }

    // Top-level tables of the body, in document order.
    int table_count() const;
    int row_count(int table) const;
    // Grid columns (w:gridCol), or the most cells in a row when the table has no grid.
    int column_count(int table) const;
    // A row at the end, copying the last row's formatting, with no text.
    void add_row(int table);
    // A column at the right, copying the last column's width and formatting, with no text.
    void add_column(int table);
    // Raises the error naming table, row and column unless the cell can be addressed (it
    // exists and does not continue a vertical merge).
    void check_cell(int table, int row, int column) const;
    // Paragraphs of the cell joined by CR.
    std::string cell_text(int table, int row, int column) const;
    // Replaces the whole text of the cell. CR, LF and CRLF start a paragraph, tab is a tab,
    // vertical tab a line break, form feed a page break. Form fields in the cell go with its old
    // text (see field_count). Bookmarks and comment ranges reaching outside the cell stay. A
    // content control around the cell stops showing its placeholder, and one bound to custom XML
    // has the text written into its node too (or loses its binding: see Diagnostics).
    void set_cell_text(int table, int row, int column, std::string_view utf8);
    void set_cell_text(int table, int row, int column, std::u16string_view text);

    // Legacy form fields of the main text, in document order. A field whose text is replaced (its
    // cell written, or the result of a field around it) leaves the collection: the count drops
    // and the fields after it are numbered on.
    int field_count() const;
    // The field's number for a name (case ignored by Unicode rules), or 0 when there is none.
    int find_field(std::string_view name) const;
    std::string field_name(int field) const;
    FieldKind field_kind(int field) const;
    std::string field_result(int field) const;
    // A text field's new result replaces its old one, and any field inside it. Content controls
    // around the field are updated as around a written cell.
    void set_field_result(int field, std::string_view utf8);
    void set_field_result(int field, std::u16string_view text);
    // A field's identity, which stays with it while the fields before it are removed.
    using FieldId = std::size_t;
    FieldId field_id(int field) const;
    // The field's number now; raises the error saying where it went once it has been removed.
    int field_number(FieldId id) const;

    // Picture content controls of the main text (w:sdt with w:sdtPr/w:picture), in document order.
    int picture_count() const;
    // The control's tag and title, or "" when it has none.
    std::string picture_tag(int control) const;
    std::string picture_title(int control) const;
    // Shows a PNG, JPEG or GIF image in the control, fitted to the control's frame with its aspect
    // ratio kept. Each distinct image is stored once in the document, whatever the number of
    // controls showing it. EDocumentError when the bytes are not such an image, or larger than
    // limits allow (their header alone is read), and for a control that does not exist.
    void set_picture(int control, std::string bytes, const ImageLimits& limits = {});
    // Repeats each repeating section named name (its tag or title) once per record: see
    // repeating_section.h. Returns how many sections there were. Called on a document nothing has
    // been written into yet (EDocumentError otherwise), since the sections' items may hold
    // tables and fields that the document numbers.
    int repeat_sections(std::string_view name, const std::vector<MergeValues>& records,
                        const MergeValues& blank, MergeOutcome& outcome);
    // How many repeating sections are named name.
    int repeating_section_count(std::string_view name) const;

    // Word's fields of every story (MERGEFIELD, IF, PAGE, form fields, ...): see stories.h. The
    // first call takes the document's own copy of its main part and of the parts with fields.
    DocumentFields& fields();
    // Merges the MERGEFIELD and IF fields of every story with a record's values (see merge.h);
    // once one is merged, the document names no mail-merge data source.
    MergeOutcome merge_fields(const MergeValues& values);
    // The MERGEFIELDs of every story in the order of fields(), each with its part; empty when
    // there is none.
    std::vector<MergeFieldPlace> merge_field_uses();

    const Diagnostics& diagnostics() const { return diagnostics_; }
    bool changed() const;

    // Writes the document as a .docx at path, atomically: the file appears whole or not at all.
    void save(const std::string& path) const;
    // Writes the document as a new file, never replacing one: when path is taken, the paths
    // next_path() returns are tried in turn. Returns the path written.
    std::string save_new(const std::string& path, const std::function<std::string()>& next_path) const;
    // Adds every part of the document to writer, which the caller commits.
    void write_parts(PackageWriter& writer) const;
    // The .docx as bytes.
    std::string save_to_bytes() const;

    // The document as it is now, for a save on another thread: it shares the template and, until
    // this document changes them again, its tree and table edits (which it then copies).
    std::shared_ptr<const Document> frozen();

private:
    // Copies share the tree and the table edits: see frozen().
    Document(const Document&) = default;
    // Gives the table's edit to this document alone before it changes.
    void unshare_edit(std::size_t table);
    TableEdit& edit(int table);
    const TableEdit* find_edit(int table) const;
    void check_table(int table) const;
    // The field's position in the index (its FieldId); raises unless the number is a field's.
    std::size_t position(int field) const;
    // Removes the fields inside a template cell once its text is replaced.
    // Writes text already cleaned for XML, dropped characters having been left out of it.
    void set_clean_cell_text(int table, int row, int column, std::string_view cleaned,
                             std::size_t dropped);
    void remove_cell_fields(int table, int row, int column);
    // Removes the fields at these positions; why completes "form field N ... " in errors.
    void remove_fields(const std::vector<std::size_t>& fields, const std::string& why);
    void write_main(PackageWriter& writer) const;
    // Gives the document its own copy of the main document's tree, indexed anew.
    void take_own_tree();
    // The content controls around node (of the document's own tree) show new text: written, or
    // each control's own content when null.
    void update_controls(pugi::xml_node node, const std::string* written);
    // Writes text into the custom XML node a binding (w:dataBinding) names; false when the
    // binding cannot be followed.
    bool write_bound_node(pugi::xml_node binding, const std::string& text);
    // The part written instead of the template's when images were added: its relationships and
    // content types; nothing for any other part.
    std::optional<std::string> with_images(const std::string& part) const;
    void check_picture(int control) const;

    std::shared_ptr<const Template> template_;
    std::shared_ptr<const MainIndex> main_;   // the template's tree until a field is written
    bool own_tree_ = false;
    bool tree_shared_ = false;                 // with a frozen copy
    std::vector<std::shared_ptr<TableEdit>> edits_;  // by table, created when first changed
    std::vector<bool> edits_shared_;                 // by table: with a frozen copy
    std::vector<std::size_t> live_fields_;     // positions of the fields still there, in order
    std::vector<std::string> removed_fields_;  // by position: why it is gone, "" while it is there
    std::shared_ptr<DocumentFields> fields_;   // made at the first fields()
    bool fields_shared_ = false;               // with a frozen copy
    bool merged_ = false;  // a merge replaced a field: the document names no mail-merge data source
    // The custom XML parts the document has written into (by stored name), shared with a frozen
    // copy until this document writes again.
    std::map<std::string, std::shared_ptr<pugi::xml_document>> stores_;
    bool stores_shared_ = false;
    Diagnostics diagnostics_;
    std::string name_;
    // Images added, each once: its bytes (shared with frozen copies), part and relationship.
    struct StoredImage {
        std::shared_ptr<const std::string> bytes;
        std::string part, rel_id, extension;
    };
    std::vector<StoredImage> images_;
};

}  // namespace scribpak::word
