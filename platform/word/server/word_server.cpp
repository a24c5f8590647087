/*
 * Turns a late-bound call chain such as Tables.Item(1).Cell(2, 3).Range.Text into calls on Server
 * and Document. The links are small objects that hold a shared Scope and, where needed, a place
 * such as a number, an identity or a name; their members are found by name in static dispatch
 * tables. A chain stays in one scope once it has entered a document, and a new scope is made at
 * that entry. Members go through server() or document(), so an object the caller kept past Quit or
 * Close answers with an error. Registration ties a fresh Server and its Application object to the
 * program id.
 */
#include "platform/word/server/word_server.h"

#include <variant>

#include "platform/word/model/detail/main_index.h"
#include "platform/word/model/detail/stories.h"
#include "platform/word/model/detail/xml_text.h"

namespace scribpak::word {

// Two sets of names stand for the same field type numbers. If one set is changed alone, the build
// stops here, instead of Type answering with a number the other set does not know.
static_assert(kFieldMergeField == field_types::kMergeField && kFieldIf == field_types::kIf &&
              kFieldFormTextInput == field_types::kFormTextInput &&
              kFieldFormCheckBox == field_types::kFormCheckBox &&
              kFieldFormDropDown == field_types::kFormDropDown);

namespace {

using Args = std::span<OleVariant>;
using enum MemberAccess;

// Being noreturn lets server() and document() go on right after their check, with no value to
// return on the failing path. The class name leads the message, so the caller sees which link of
// the chain was cut.
[[noreturn]] void disconnected(std::string_view class_name, const std::string& why) {
    throw EOleException::Utf8(OleErrorCode::Disconnected, std::string(class_name) + ": " + why);
}

// Collections number their items from 1.
void check_item(std::string_view collection, std::string_view what, int number, int count) {
    // A count of 0 rejects any number. Item(4) with three tables gives "Tables.Item: the document
    // has no table 4 (it has 3)".
    if (number < 1 || number > count)
        throw EOleException::Utf8(OleErrorCode::ServerException,
                                  std::string(collection) + ".Item: the document has no " + std::string(what) +
                                      " " + std::to_string(number) + " (it has " + std::to_string(count) + ")");
}

OleVariant text_variant(const std::string& utf8) { return OleVariant(utf16_from_utf8(utf8)); }

// What the objects of one document share: the server, and that document (weakly, so closing it
// cuts them off). Counted with a plain integer: a server's objects stay on one thread, and a
// step of a call chain then costs no atomic count of the server or the document.
class Scope {
public:
    // Members are initialised in the order of their declaration, so open_ has to stay declared
    // after document_, which it reads. The shared pointer from lock() ends with this expression;
    // open_ keeps the bare address.
    Scope(std::shared_ptr<Server> server, std::weak_ptr<Document> document)
        : server_(std::move(server)), document_(std::move(document)), open_(document_.lock().get()) {}

    Server& server() const { return *server_; }
    const std::shared_ptr<Server>& shared_server() const { return server_; }
    // The document while it is open, nullptr once it is closed (or for no document).
    Document* document() const { return document_.expired() ? nullptr : open_; }
    std::shared_ptr<Document> shared_document() const { return document_.lock(); }

    // A counted handle to the scope. Its declared copy constructor leaves no implicit move
    // constructor, so std::move on a Ref makes a counted copy and the source stays usable. With
    // assignment deleted, an object remains in the scope it was built with.
    class Ref {
    public:
        explicit Ref(Scope* scope) : scope_(scope) { ++scope_->refs_; }
        Ref(const Ref& other) : Ref(other.scope_) {}
        Ref& operator=(const Ref&) = delete;
        ~Ref() {
            if (--scope_->refs_ == 0) delete scope_;
        }
        Scope* operator->() const { return scope_; }

    private:
        Scope* scope_;
    };

private:
    std::shared_ptr<Server> server_;
    std::weak_ptr<Document> document_;
    // Meaningful only while document_ has not expired, which is why document() tests that before
    // handing the pointer out. It holds nothing open: code that closes the document must not touch
    // the pointer afterwards.
    Document* open_;
    int refs_ = 0;
};

// Wraps the new scope at once, as its count starts at 0 and the first handle brings it to 1.
// Without a document the scope answers nullptr; the Application and Documents objects live in such
// a scope, so they must use server() and not document().
Scope::Ref make_scope(std::shared_ptr<Server> server, std::weak_ptr<Document> document = {}) {
    return Scope::Ref(new Scope(std::move(server), std::move(document)));
}

// What every object of the server holds: its scope.
template <class T>
class WordObject : public Dispatchable<T> {
public:
    explicit WordObject(Scope::Ref scope) : scope_(std::move(scope)) {}

    // The gate to the server. Objects the caller still holds after Quit stay alive, and this test
    // turns their next call into an error.
    Server& server() {
        if (scope_->server().has_quit()) disconnected(this->ClassName(), "the Word server has quit");
        return scope_->server();
    }
    Document& document() {
        // Called for its check alone. It comes before the document test so that after Quit the
        // caller reads that the server has quit, not that a document was closed.
        server();
        Document* d = scope_->document();
        if (!d) disconnected(this->ClassName(), "its document has been closed");
        return *d;
    }

protected:
    // Makes the next object of the chain in this object's scope, so both are cut off together. The
    // new object points to the scope and not back to its maker, so a maker can keep what it made
    // without a cycle of counts.
    template <class U, class... Rest>
    OleVariant make(Rest&&... rest) {
        return OleVariant(static_cast<AutomationObject*>(new U(scope_, std::forward<Rest>(rest)...)));
    }
    // The cell place object U kept in slot, moved to (row, column) when no one else holds it, and
    // otherwise a new one there, kept in its place.
    template <class U>
    OleVariant reuse(OleVariant& slot, int table, int row, int column) {
        // A count of 1 is the slot's own hold. In Cell(2, 1).Range.Text followed by Cell(2,
        // 2).Range.Text the caller has let go of the first cell, so it is moved. Had the caller
        // kept it in a variable, moving it would silently redirect that variable to (2, 2). The
        // cast relies on the slot being filled by make<U> and nothing else.
        if (auto* kept = static_cast<U*>(slot.AsObject()); kept && kept->RefCount() == 1)
            kept->move_to(row, column);
        else
            slot = make<U>(table, row, column);
        return slot;
    }

    Scope::Ref scope_;
};

// An object that holds nothing but the place of one cell (the cell, its range). A fill asks for
// one at every value, so the one kept is moved to the new place when no one else holds it
// (WordObject::reuse).
template <class T>
class CellPlaceObject : public WordObject<T> {
public:
    CellPlaceObject(Scope::Ref scope, int table, int row, int column)
        : WordObject<T>(std::move(scope)), table_(table), row_(row), column_(column) {}
    // The table number stays as it was: a slot belongs to one table, or to one cell of it, so a
    // kept object never has to change tables.
    void move_to(int row, int column) {
        row_ = row;
        column_ = column;
    }

protected:
    int table_, row_, column_;
};

class RangeObject : public CellPlaceObject<RangeObject> {
public:
    using CellPlaceObject::CellPlaceObject;
    std::string_view ClassName() const override { return "Range"; }
    static const DispatchTable<RangeObject>& Members() {
        static const DispatchTable<RangeObject> table{{"Text", &RangeObject::Text, GetPut, 0}};
        return table;
    }

private:
    OleVariant Text(InvokeKind kind, Args args) {
        Document& doc = document();
        if (kind == InvokeKind::PropertyPut) {
            WideString storage;
            std::visit([&](auto text) { doc.set_cell_text(table_, row_, column_, text); }, ArgText(args, 0, storage));
            return {};
        }
        // A cell's range ends with the end-of-cell mark, as Word reports it.
        return text_variant(doc.cell_text(table_, row_, column_) + "\r\a");
    }
};

class CellObject : public CellPlaceObject<CellObject> {
public:
    using CellPlaceObject::CellPlaceObject;
    std::string_view ClassName() const override { return "Cell"; }
    static const DispatchTable<CellObject>& Members() {
        static const DispatchTable<CellObject> table{{"Range", &CellObject::Range, Get, 0}};
        return table;
    }

private:
    OleVariant Range(InvokeKind, Args) {
        // The reference is not used; the call raises the error now if the document is closed,
        // instead of at the later Text.
        document();
        // When this cell has itself been moved, the kept range still has the old place until this
        // call moves it, or replaces it if the caller holds it.
        return reuse<RangeObject>(range_, table_, row_, column_);
    }
    OleVariant range_;
};

// Rows and Columns of a table.
template <bool kRows>
class LinesObject : public WordObject<LinesObject<kRows>> {
    using Base = WordObject<LinesObject<kRows>>;

public:
    LinesObject(Scope::Ref scope, int table) : Base(std::move(scope)), table_(table) {}
    std::string_view ClassName() const override { return kRows ? "Rows" : "Columns"; }
    static const DispatchTable<LinesObject>& Members() {
        static const DispatchTable<LinesObject> table{{"Count", &LinesObject::Count, Get, 0},
                                                      {"Add", &LinesObject::Add, Method, 0}};
        return table;
    }

private:
    OleVariant Count(InvokeKind, Args) {
        Document& doc = this->document();
        return kRows ? doc.row_count(table_) : doc.column_count(table_);
    }
    // Word's optional BeforeRow / BeforeColumn is not supported: lines are appended at the end.
    OleVariant Add(InvokeKind, Args) {
        Document& doc = this->document();
        if (kRows) doc.add_row(table_);
        else doc.add_column(table_);
        // The answer is an empty variant, not an object for the new line. The caller reaches the
        // line by its number: after Add on a table of 3 rows, the new row is row 4.
        return {};
    }
    int table_;
};

class TableObject : public WordObject<TableObject> {
public:
    TableObject(Scope::Ref scope, int table) : WordObject(std::move(scope)), table_(table) {}
    std::string_view ClassName() const override { return "Table"; }
    static const DispatchTable<TableObject>& Members() {
        static const DispatchTable<TableObject> table{{"Rows", &TableObject::Rows, Get, 0},
                                                      {"Columns", &TableObject::Columns, Get, 0},
                                                      {"Cell", &TableObject::Cell, Get, 2}};
        return table;
    }

private:
    // Rows and Columns hold only the table's number, so one of each is kept and handed out again.
    OleVariant Rows(InvokeKind, Args) {
        document();
        // Unlike a cell, this object can be shared with a caller that still holds it, because its
        // table number never changes. So no reference count is looked at.
        if (!rows_.IsObject()) rows_ = make<LinesObject<true>>(table_);
        return rows_;
    }
    OleVariant Columns(InvokeKind, Args) {
        document();
        if (!columns_.IsObject()) columns_ = make<LinesObject<false>>(table_);
        return columns_;
    }
    OleVariant Cell(InvokeKind, Args args) {
        int row = static_cast<int>(ArgInt(args, 0));
        int column = static_cast<int>(ArgInt(args, 1));
        // The cell object stores its place unchecked, so a wrong place has to be reported here,
        // before a kept cell is moved to it.
        document().check_cell(table_, row, column);
        return reuse<CellObject>(cell_, table_, row, column);
    }
    int table_;
    OleVariant cell_, rows_, columns_;
};

class TablesObject : public WordObject<TablesObject> {
public:
    using WordObject::WordObject;
    std::string_view ClassName() const override { return "Tables"; }
    static const DispatchTable<TablesObject>& Members() {
        static const DispatchTable<TablesObject> table{{"Item", &TablesObject::Item, Get, 1},
                                                       {"Count", &TablesObject::Count, Get, 0}};
        return table;
    }

private:
    // A table object holds only its number, so the last one asked for is handed out again: a
    // fill asks for its table at every value.
    OleVariant Item(InvokeKind, Args args) {
        int number = static_cast<int>(ArgInt(args, 0));
        Document& doc = document();
        check_item(ClassName(), "table", number, doc.table_count());
        if (number != last_number_ || !last_.IsObject()) {
            last_ = make<TableObject>(number);
            last_number_ = number;
        }
        return last_;
    }
    OleVariant Count(InvokeKind, Args) { return document().table_count(); }

    OleVariant last_;
    // 0 is no table number, as check_item refuses it, so it marks that nothing has been kept yet.
    int last_number_ = 0;
};

// A form field, held by its identity: it stays the same field while fields before it go, and
// using it once it has gone itself raises the error saying where it went.
class FormFieldObject : public WordObject<FormFieldObject> {
public:
    FormFieldObject(Scope::Ref scope, Document::FieldId field)
        : WordObject(std::move(scope)), field_(field) {}
    std::string_view ClassName() const override { return "FormField"; }
    static const DispatchTable<FormFieldObject>& Members() {
        static const DispatchTable<FormFieldObject> table{
            {"Name", &FormFieldObject::Name, Get, 0},
            {"Result", &FormFieldObject::Result, GetPut, 0},
            {"Type", &FormFieldObject::Type, Get, 0}};
        return table;
    }

private:
    OleVariant Name(InvokeKind, Args) {
        Document& doc = document();
        // field_number turns the identity into the current position at each call. The position
        // must not be stored: if field 2 goes, the former field 3 becomes field 2, and a stored 3
        // would reach its neighbour.
        return text_variant(doc.field_name(doc.field_number(field_)));
    }
    OleVariant Result(InvokeKind kind, Args args) {
        Document& doc = document();
        if (kind == InvokeKind::PropertyPut) {
            WideString storage;
            const int field = doc.field_number(field_);
            std::visit([&](auto text) { doc.set_field_result(field, text); }, ArgText(args, 0, storage));
            return {};
        }
        return text_variant(doc.field_result(doc.field_number(field_)));
    }
    OleVariant Type(InvokeKind, Args) {
        Document& doc = document();
        switch (doc.field_kind(doc.field_number(field_))) {
            case FieldKind::CheckBox: return kFieldFormCheckBox;
            case FieldKind::DropDown: return kFieldFormDropDown;
            case FieldKind::Text: break;
        }
        return kFieldFormTextInput;
    }
    Document::FieldId field_;
};

class FormFieldsObject : public WordObject<FormFieldsObject> {
public:
    using WordObject::WordObject;
    std::string_view ClassName() const override { return "FormFields"; }
    static const DispatchTable<FormFieldsObject>& Members() {
        static const DispatchTable<FormFieldsObject> table{
            {"Item", &FormFieldsObject::Item, Get, 1}, {"Count", &FormFieldsObject::Count, Get, 0}};
        return table;
    }

private:
    // A number selects by position, a string by name (case ignored by Unicode rules).
    OleVariant Item(InvokeKind, Args args) {
        Document& doc = document();
        // Deref looks through a variant passed by reference, so a string variable selects by name
        // as a literal does. The type decides, not the content: "3" looks for a field named 3,
        // while the number 3 takes the third field.
        if (args[0].Deref().Type() == VarType::String) {
            std::string name = utf8_of(args);
            int number = doc.find_field(name);
            if (number == 0)
                throw EOleException::Utf8(OleErrorCode::ServerException,
                                          "FormFields.Item: the document has no form field named \"" + name + "\"");
            return make<FormFieldObject>(doc.field_id(number));
        }
        int number = static_cast<int>(ArgInt(args, 0));
        check_item(ClassName(), "form field", number, doc.field_count());
        return make<FormFieldObject>(doc.field_id(number));
    }
    static std::string utf8_of(Args args) {
        std::string out;
        clean_text(ArgWideString(args, 0), out);
        return out;
    }
    OleVariant Count(InvokeKind, Args) { return document().field_count(); }
};

// Text written to a document: cleaned for XML, whichever form the caller's text had.
std::string cleaned_arg(Args args) {
    WideString storage;
    std::string out;
    std::visit([&](auto text) { clean_text(text, out); }, ArgText(args, 0, storage));
    return out;
}

// A field, held by its place in its story: it stays the same field while others go, and using
// it once it has gone raises the error saying so.
class FieldObject : public WordObject<FieldObject> {
public:
    FieldObject(Scope::Ref scope, FieldRef field) : WordObject(std::move(scope)), field_(field) {}
    std::string_view ClassName() const override { return "Field"; }
    static const DispatchTable<FieldObject>& Members() {
        static const DispatchTable<FieldObject> table{{"Type", &FieldObject::Type, Get, 0},
                                                      {"Code", &FieldObject::Code, Get, 0},
                                                      {"Result", &FieldObject::Result, Get, 0},
                                                      {"Unlink", &FieldObject::Unlink, Method, 0}};
        return table;
    }

    // Code and Result: a range whose Text is the field's code or its result.
    class TextObject : public WordObject<TextObject> {
    public:
        TextObject(Scope::Ref scope, FieldRef field, bool code)
            : WordObject(std::move(scope)), field_(field), code_(code) {}
        std::string_view ClassName() const override { return "Range"; }
        static const DispatchTable<TextObject>& Members() {
            static const DispatchTable<TextObject> table{{"Text", &TextObject::Text, GetPut, 0}};
            return table;
        }

    private:
        OleVariant Text(InvokeKind kind, Args args) {
            // Checked at each use and not just when the range is made, as the caller may hold the
            // range while the field is unlinked.
            DocumentFields& fields = live(document(), field_);
            if (kind == InvokeKind::PropertyPut) {
                if (code_)
                    throw EOleException::Utf8(
                        OleErrorCode::ServerException,
                        "Field.Code.Text: the code of a field is not written; write Result.Text");
                fields.set_result(field_, cleaned_arg(args));
                return {};
            }
            return text_variant(code_ ? fields.code(field_) : fields.result(field_));
        }
        FieldRef field_;
        bool code_;
    };

    // The document's fields, once the field is known to be still there.
    static DocumentFields& live(Document& doc, FieldRef field) {
        DocumentFields& fields = doc.fields();
        // A field that has gone can still be looked up by its FieldRef: the entry carries the gone
        // mark, and its code is still read for the message.
        if (fields.field(field).gone)
            throw EOleException::Utf8(
                OleErrorCode::ServerException,
                "Field: the field {" + fields.code(field) + "} is no longer in the document");
        return fields;
    }

private:
    OleVariant Type(InvokeKind, Args) { return live(document(), field_).type(field_); }
    OleVariant Code(InvokeKind, Args) {
        live(document(), field_);
        return make<TextObject>(field_, true);
    }
    OleVariant Result(InvokeKind, Args) {
        live(document(), field_);
        return make<TextObject>(field_, false);
    }
    OleVariant Unlink(InvokeKind, Args) {
        live(document(), field_).unlink(field_);
        return {};
    }
    FieldRef field_;
};

// Word's Fields: every field of every story, the main text first.
class FieldsObject : public WordObject<FieldsObject> {
public:
    using WordObject::WordObject;
    std::string_view ClassName() const override { return "Fields"; }
    static const DispatchTable<FieldsObject>& Members() {
        static const DispatchTable<FieldsObject> table{{"Item", &FieldsObject::Item, Get, 1},
                                                       {"Count", &FieldsObject::Count, Get, 0}};
        return table;
    }

private:
    OleVariant Item(InvokeKind, Args args) {
        const int number = static_cast<int>(ArgInt(args, 0));
        const auto& all = document().fields().collection();
        check_item(ClassName(), "field", number, static_cast<int>(all.size()));
        return make<FieldObject>(all[number - 1]);
    }
    OleVariant Count(InvokeKind, Args) {
        return static_cast<int>(document().fields().collection().size());
    }
};

// MailMerge.Fields: the merge fields still in the document, each with its Name.
class MailMergeFieldObject : public WordObject<MailMergeFieldObject> {
public:
    // Holds a copy of the name and no link to the field, so Name keeps answering after the merge
    // field itself has gone, for as long as the document is open.
    MailMergeFieldObject(Scope::Ref scope, std::string name)
        : WordObject(std::move(scope)), name_(std::move(name)) {}
    std::string_view ClassName() const override { return "MailMergeField"; }
    static const DispatchTable<MailMergeFieldObject>& Members() {
        static const DispatchTable<MailMergeFieldObject> table{
            {"Name", &MailMergeFieldObject::Name, Get, 0}};
        return table;
    }

private:
    OleVariant Name(InvokeKind, Args) {
        document();
        return text_variant(name_);
    }
    std::string name_;
};

class MailMergeFieldsObject : public WordObject<MailMergeFieldsObject> {
public:
    using WordObject::WordObject;
    std::string_view ClassName() const override { return "MailMergeFields"; }
    static const DispatchTable<MailMergeFieldsObject>& Members() {
        static const DispatchTable<MailMergeFieldsObject> table{
            {"Item", &MailMergeFieldsObject::Item, Get, 1},
            {"Count", &MailMergeFieldsObject::Count, Get, 0}};
        return table;
    }

private:
    OleVariant Item(InvokeKind, Args args) {
        const int number = static_cast<int>(ArgInt(args, 0));
        // Asked for anew here and in Count, so both follow the fields still present. A loop that
        // removes merge fields while counting upwards would skip some: after number 1 goes, the
        // former number 2 answers to 1.
        const auto uses = document().fields().merge_fields();
        check_item(ClassName(), "merge field", number, static_cast<int>(uses.size()));
        return make<MailMergeFieldObject>(uses[number - 1].name);
    }
    OleVariant Count(InvokeKind, Args) {
        return static_cast<int>(document().fields().merge_fields().size());
    }
};

class MailMergeObject : public WordObject<MailMergeObject> {
public:
    using WordObject::WordObject;
    std::string_view ClassName() const override { return "MailMerge"; }
    static const DispatchTable<MailMergeObject>& Members() {
        static const DispatchTable<MailMergeObject> table{
            {"Fields", &MailMergeObject::Fields, Get, 0}};
        return table;
    }

private:
    OleVariant Fields(InvokeKind, Args) {
        document();
        return make<MailMergeFieldsObject>();
    }
};

class DocumentObject : public WordObject<DocumentObject> {
public:
    using WordObject::WordObject;
    std::string_view ClassName() const override { return "Document"; }
    static const DispatchTable<DocumentObject>& Members() {
        static const DispatchTable<DocumentObject> table{
            {"Close", &DocumentObject::Close, Method, 0, 3},
            {"FormFields", &DocumentObject::FormFields, Get, 0},
            {"Fields", &DocumentObject::Fields, Get, 0},
            {"MailMerge", &DocumentObject::MailMerge, Get, 0},
            {"Tables", &DocumentObject::Tables, Get, 0},
            {"Name", &DocumentObject::Name, Get, 0},
            {"Activate", &DocumentObject::Activate, Method, 0},
            {"SaveAs", &DocumentObject::SaveAs, Method, 1, 16}};
        return table;
    }

private:
    OleVariant Close(InvokeKind, Args args) {
        Document& doc = document();
        // An omitted or false first argument closes without saving. True is refused before
        // anything is closed, so the document stays open and SaveAs can still be called on it.
        if (!args.empty() && ArgBool(args, 0))
            throw EOleException::Utf8(OleErrorCode::ServerException,
                                      "Document.Close: " + doc.name() +
                                          " has no file to save to; call SaveAs, then Close(False)");
        // doc may be gone after this call, so nothing below may use it. Objects the caller still
        // holds for the document fail at their next use.
        server().close(doc);
        return {};
    }
    OleVariant FormFields(InvokeKind, Args) {
        document();
        return make<FormFieldsObject>();
    }
    // The collection holds no state of its own (see TablesObject::Item), so one is kept.
    OleVariant Tables(InvokeKind, Args) {
        document();
        // Keeping it also keeps what hangs below: its last table, that table's cell and the cell's
        // range. A fill that repeats Tables.Item(1).Cell(r, c).Range.Text through one Document
        // object, and holds none of the links, makes no new ones after the first value. A Document
        // object fetched anew starts with nothing kept.
        if (!tables_.IsObject()) tables_ = make<TablesObject>();
        return tables_;
    }
    OleVariant Fields(InvokeKind, Args) {
        document();
        return make<FieldsObject>();
    }
    OleVariant MailMerge(InvokeKind, Args) {
        document();
        return make<MailMergeObject>();
    }
    OleVariant Name(InvokeKind, Args) { return text_variant(document().name()); }
    OleVariant Activate(InvokeKind, Args) {
        document();
        // activate is given a shared pointer where the scope keeps a weak one; the document() call
        // above has made sure that lock() does not come back empty.
        server().activate(scope_->shared_document());
        return {};
    }
    OleVariant SaveAs(InvokeKind, Args args) {
        document().save(ArgString(args, 0).ToUtf8());
        return {};
    }

    OleVariant tables_;
};

class DocumentsObject : public WordObject<DocumentsObject> {
public:
    using WordObject::WordObject;
    std::string_view ClassName() const override { return "Documents"; }
    static const DispatchTable<DocumentsObject>& Members() {
        static const DispatchTable<DocumentsObject> table{
            {"Add", &DocumentsObject::Add, Method, 1, 4},
            {"Count", &DocumentsObject::Count, Get, 0},
            {"Item", &DocumentsObject::Item, Get, 1}};
        return table;
    }

private:
    // Word's further arguments (NewTemplate, DocumentType, Visible) are accepted and ignored.
    OleVariant Add(InvokeKind, Args args) {
        std::shared_ptr<Document> doc = server().add_document(ArgString(args, 0).ToUtf8());
        // The document gets a scope of its own, as the scope of the Documents object has none. It
        // is held weakly there, so the object handed out does not keep the document open.
        return OleVariant(static_cast<AutomationObject*>(new DocumentObject(make_scope(scope_->shared_server(), doc))));
    }
    OleVariant Count(InvokeKind, Args) { return server().document_count(); }
    OleVariant Item(InvokeKind, Args args) {
        std::shared_ptr<Document> doc = server().document(static_cast<int>(ArgInt(args, 0)));
        // Another Document object and scope at each call, as in ActiveDocument. Two such objects
        // for one document act on the same text, and closing through one cuts off the other.
        return OleVariant(static_cast<AutomationObject*>(new DocumentObject(make_scope(scope_->shared_server(), doc))));
    }
};

class ApplicationObject : public WordObject<ApplicationObject> {
public:
    using WordObject::WordObject;
    std::string_view ClassName() const override { return "Application"; }
    static const DispatchTable<ApplicationObject>& Members() {
        static const DispatchTable<ApplicationObject> table{
            {"Caption", &ApplicationObject::Caption, GetPut, 0},
            {"Documents", &ApplicationObject::Documents, Get, 0},
            {"ActiveDocument", &ApplicationObject::ActiveDocument, Get, 0},
            {"Visible", &ApplicationObject::Visible, GetPut, 0},
            {"PrintOut", &ApplicationObject::PrintOut, Method, 0, 18},
            {"Quit", &ApplicationObject::Quit, Method, 0, 3}};
        return table;
    }

private:
    OleVariant Caption(InvokeKind kind, Args args) {
        Server& s = server();
        if (kind == InvokeKind::PropertyPut) {
            std::string caption;
            clean_text(ArgWideString(args, 0), caption);
            s.set_caption(std::move(caption));
            return {};
        }
        return text_variant(s.caption());
    }
    OleVariant Documents(InvokeKind, Args) {
        server();
        return OleVariant(static_cast<AutomationObject*>(new DocumentsObject(scope_)));
    }
    OleVariant ActiveDocument(InvokeKind, Args) {
        std::shared_ptr<Document> doc = server().active_document();
        if (!doc)
            throw EOleException::Utf8(OleErrorCode::ServerException,
                                      "Application.ActiveDocument: no document is open");
        return OleVariant(static_cast<AutomationObject*>(new DocumentObject(make_scope(scope_->shared_server(), doc))));
    }
    OleVariant Visible(InvokeKind kind, Args args) {
        Server& s = server();
        if (kind == InvokeKind::PropertyPut) {
            s.set_visible(ArgBool(args, 0));
            return {};
        }
        return s.visible();
    }
    // Word's optional printing arguments (range, copies, ...) are accepted and ignored.
    OleVariant PrintOut(InvokeKind, Args) {
        server().printout();
        return {};
    }
    OleVariant Quit(InvokeKind, Args args) {
        Server& s = server();
        // Asking to save matters only when something is open: Quit(True) with no documents goes
        // through, while with two it fails before the server is told to quit.
        if (!args.empty() && ArgBool(args, 0) && s.document_count() > 0)
            throw EOleException::Utf8(OleErrorCode::ServerException,
                                      "Application.Quit: the open documents have no files to save to; "
                                      "call SaveAs on each, then Quit(False)");
        s.quit();
        return {};
    }
};

}  // namespace

// The objects share ownership of the server, so a caller who drops their own pointer leaves it
// alive until the last object made from it is released.
OleVariant word_application(std::shared_ptr<Server> server) {
    return OleVariant(
        static_cast<AutomationObject*>(new ApplicationObject(make_scope(std::move(server)))));
}

void register_word_server() {
    // A server is made at each call of the callback, so applications created this way do not share
    // one.
    RegisterOleClass(kProgId, [] { return word_application(std::make_shared<Server>()); });
}

void register_word_server(PrintSettings settings, ServerStarted on_start) {
    // settings and on_start live in the callback and serve each server it makes, so they must not
    // be moved from inside it.
    RegisterOleClass(kProgId, [settings = std::move(settings), on_start = std::move(on_start)] {
        auto server = std::make_shared<Server>(settings);
        // Runs before the Application object exists, so on_start can reach the server ahead of the
        // caller's first call. An empty on_start is skipped.
        if (on_start) on_start(server);
        return word_application(server);
    });
}

}  // namespace scribpak::word
