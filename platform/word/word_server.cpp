#include "platform/word/word_server.h"

#include "platform/word/main_index.h"
#include "platform/word/xml_text.h"

namespace scribpak::word {
namespace {

using Args = std::span<OleVariant>;

[[noreturn]] void disconnected(std::string_view class_name, const std::string& why) {
    throw EOleException::Utf8(OleErrorCode::Disconnected, std::string(class_name) + ": " + why);
}

void expect_read(InvokeKind kind, std::string_view class_name, std::string_view member) {
    if (kind == InvokeKind::PropertyPut)
        throw EOleException::Utf8(OleErrorCode::UnknownName,
                                  std::string(class_name) + "." + std::string(member) + " is read-only");
}

// Collections number their items from 1.
void check_item(std::string_view collection, std::string_view what, int number, int count) {
    if (number < 1 || number > count)
        throw EOleException::Utf8(OleErrorCode::ServerException,
                                  std::string(collection) + ".Item: the document has no " + std::string(what) +
                                      " " + std::to_string(number) + " (it has " + std::to_string(count) + ")");
}

OleVariant text_variant(const std::string& utf8) { return OleVariant(utf16_from_utf8(utf8)); }

// What every object of the server holds: the server, and for objects inside a document, that
// document (weakly, so closing it cuts them off).
template <class T>
class WordObject : public Dispatchable<T> {
public:
    explicit WordObject(std::shared_ptr<Server> server, std::weak_ptr<Document> document = {})
        : server_(std::move(server)), document_(std::move(document)) {}

    Server& server() {
        if (server_->has_quit()) disconnected(this->ClassName(), "the Word server has quit");
        return *server_;
    }
    std::shared_ptr<Document> document() {
        server();
        auto d = document_.lock();
        if (!d) disconnected(this->ClassName(), "its document has been closed");
        return d;
    }

protected:
    template <class U, class... Rest>
    OleVariant make(Rest&&... rest) {
        return OleVariant(static_cast<AutomationObject*>(new U(server_, document_, std::forward<Rest>(rest)...)));
    }

    std::shared_ptr<Server> server_;
    std::weak_ptr<Document> document_;
};

class Range : public WordObject<Range> {
public:
    Range(std::shared_ptr<Server> s, std::weak_ptr<Document> d, int table, int row, int column)
        : WordObject(std::move(s), std::move(d)), table_(table), row_(row), column_(column) {}
    std::string_view ClassName() const override { return "Range"; }
    static const DispatchTable<Range>& Members() {
        static const DispatchTable<Range> table{{"Text", &Range::Text}};
        return table;
    }

private:
    OleVariant Text(InvokeKind kind, Args args) {
        auto doc = document();
        if (kind == InvokeKind::PropertyPut) {
            ExpectArgs(args, 1, ClassName(), "Text");
            doc->set_cell_text(table_, row_, column_, ArgWideString(args, 0));
            return {};
        }
        ExpectArgs(args, 0, ClassName(), "Text");
        // A cell's range ends with the end-of-cell mark, as Word reports it.
        return text_variant(doc->cell_text(table_, row_, column_) + "\r\a");
    }
    int table_, row_, column_;
};

class Cell : public WordObject<Cell> {
public:
    Cell(std::shared_ptr<Server> s, std::weak_ptr<Document> d, int table, int row, int column)
        : WordObject(std::move(s), std::move(d)), table_(table), row_(row), column_(column) {}
    std::string_view ClassName() const override { return "Cell"; }
    static const DispatchTable<Cell>& Members() {
        static const DispatchTable<Cell> table{{"Range", &Cell::Range_}};
        return table;
    }

private:
    OleVariant Range_(InvokeKind kind, Args args) {
        expect_read(kind, ClassName(), "Range");
        ExpectArgs(args, 0, ClassName(), "Range");
        document();
        return make<Range>(table_, row_, column_);
    }
    int table_, row_, column_;
};

// Rows and Columns of a table.
template <bool kRows>
class Lines : public WordObject<Lines<kRows>> {
    using Base = WordObject<Lines<kRows>>;

public:
    Lines(std::shared_ptr<Server> s, std::weak_ptr<Document> d, int table)
        : Base(std::move(s), std::move(d)), table_(table) {}
    std::string_view ClassName() const override { return kRows ? "Rows" : "Columns"; }
    static const DispatchTable<Lines>& Members() {
        static const DispatchTable<Lines> table{{"Count", &Lines::Count}, {"Add", &Lines::Add}};
        return table;
    }

private:
    OleVariant Count(InvokeKind kind, Args args) {
        expect_read(kind, ClassName(), "Count");
        ExpectArgs(args, 0, ClassName(), "Count");
        auto doc = this->document();
        return kRows ? doc->row_count(table_) : doc->column_count(table_);
    }
    // Word's optional BeforeRow / BeforeColumn is not supported: lines are appended at the end.
    OleVariant Add(InvokeKind, Args args) {
        ExpectArgs(args, 0, ClassName(), "Add");
        auto doc = this->document();
        if (kRows) doc->add_row(table_);
        else doc->add_column(table_);
        return {};
    }
    int table_;
};

class Table : public WordObject<Table> {
public:
    Table(std::shared_ptr<Server> s, std::weak_ptr<Document> d, int table)
        : WordObject(std::move(s), std::move(d)), table_(table) {}
    std::string_view ClassName() const override { return "Table"; }
    static const DispatchTable<Table>& Members() {
        static const DispatchTable<Table> table{
            {"Rows", &Table::Rows}, {"Columns", &Table::Columns}, {"Cell", &Table::Cell_}};
        return table;
    }

private:
    OleVariant Rows(InvokeKind kind, Args args) {
        expect_read(kind, ClassName(), "Rows");
        ExpectArgs(args, 0, ClassName(), "Rows");
        document();
        return make<Lines<true>>(table_);
    }
    OleVariant Columns(InvokeKind kind, Args args) {
        expect_read(kind, ClassName(), "Columns");
        ExpectArgs(args, 0, ClassName(), "Columns");
        document();
        return make<Lines<false>>(table_);
    }
    OleVariant Cell_(InvokeKind kind, Args args) {
        expect_read(kind, ClassName(), "Cell");
        ExpectArgs(args, 2, ClassName(), "Cell");
        int row = static_cast<int>(ArgInt(args, 0));
        int column = static_cast<int>(ArgInt(args, 1));
        document()->check_cell(table_, row, column);
        return make<Cell>(table_, row, column);
    }
    int table_;
};

class Tables : public WordObject<Tables> {
public:
    using WordObject::WordObject;
    std::string_view ClassName() const override { return "Tables"; }
    static const DispatchTable<Tables>& Members() {
        static const DispatchTable<Tables> table{{"Item", &Tables::Item}, {"Count", &Tables::Count}};
        return table;
    }

private:
    OleVariant Item(InvokeKind kind, Args args) {
        expect_read(kind, ClassName(), "Item");
        ExpectArgs(args, 1, ClassName(), "Item");
        int number = static_cast<int>(ArgInt(args, 0));
        auto doc = document();
        check_item(ClassName(), "table", number, doc->table_count());
        return make<Table>(number);
    }
    OleVariant Count(InvokeKind kind, Args args) {
        expect_read(kind, ClassName(), "Count");
        ExpectArgs(args, 0, ClassName(), "Count");
        return document()->table_count();
    }
};

// A form field, held by its identity: it stays the same field while fields before it go, and
// using it once it has gone itself raises the error saying where it went.
class FormField : public WordObject<FormField> {
public:
    FormField(std::shared_ptr<Server> s, std::weak_ptr<Document> d, Document::FieldId field)
        : WordObject(std::move(s), std::move(d)), field_(field) {}
    std::string_view ClassName() const override { return "FormField"; }
    static const DispatchTable<FormField>& Members() {
        static const DispatchTable<FormField> table{
            {"Name", &FormField::Name}, {"Result", &FormField::Result}, {"Type", &FormField::Type}};
        return table;
    }

private:
    OleVariant Name(InvokeKind kind, Args args) {
        expect_read(kind, ClassName(), "Name");
        ExpectArgs(args, 0, ClassName(), "Name");
        auto doc = document();
        return text_variant(doc->field_name(doc->field_number(field_)));
    }
    OleVariant Result(InvokeKind kind, Args args) {
        auto doc = document();
        if (kind == InvokeKind::PropertyPut) {
            ExpectArgs(args, 1, ClassName(), "Result");
            doc->set_field_result(doc->field_number(field_), ArgWideString(args, 0));
            return {};
        }
        ExpectArgs(args, 0, ClassName(), "Result");
        return text_variant(doc->field_result(doc->field_number(field_)));
    }
    OleVariant Type(InvokeKind kind, Args args) {
        expect_read(kind, ClassName(), "Type");
        ExpectArgs(args, 0, ClassName(), "Type");
        auto doc = document();
        switch (doc->field_kind(doc->field_number(field_))) {
            case FieldKind::CheckBox: return kFieldFormCheckBox;
            case FieldKind::DropDown: return kFieldFormDropDown;
            case FieldKind::Text: break;
        }
        return kFieldFormTextInput;
    }
    Document::FieldId field_;
};

class FormFields : public WordObject<FormFields> {
public:
    using WordObject::WordObject;
    std::string_view ClassName() const override { return "FormFields"; }
    static const DispatchTable<FormFields>& Members() {
        static const DispatchTable<FormFields> table{{"Item", &FormFields::Item}, {"Count", &FormFields::Count}};
        return table;
    }

private:
    // A number selects by position, a string by name (case ignored by Unicode rules).
    OleVariant Item(InvokeKind kind, Args args) {
        expect_read(kind, ClassName(), "Item");
        ExpectArgs(args, 1, ClassName(), "Item");
        auto doc = document();
        if (args[0].Deref().Type() == VarType::String) {
            std::string name = utf8_of(args);
            int number = doc->find_field(name);
            if (number == 0)
                throw EOleException::Utf8(OleErrorCode::ServerException,
                                          "FormFields.Item: the document has no form field named \"" + name + "\"");
            return make<FormField>(doc->field_id(number));
        }
        int number = static_cast<int>(ArgInt(args, 0));
        check_item(ClassName(), "form field", number, doc->field_count());
        return make<FormField>(doc->field_id(number));
    }
    static std::string utf8_of(Args args) {
        std::string out;
        clean_text(ArgWideString(args, 0), out);
        return out;
    }
    OleVariant Count(InvokeKind kind, Args args) {
        expect_read(kind, ClassName(), "Count");
        ExpectArgs(args, 0, ClassName(), "Count");
        return document()->field_count();
    }
};

class DocumentObject : public WordObject<DocumentObject> {
public:
    using WordObject::WordObject;
    std::string_view ClassName() const override { return "Document"; }
    static const DispatchTable<DocumentObject>& Members() {
        static const DispatchTable<DocumentObject> table{
            {"Close", &DocumentObject::Close},       {"FormFields", &DocumentObject::FormFields_},
            {"Tables", &DocumentObject::Tables_},    {"Name", &DocumentObject::Name},
            {"Activate", &DocumentObject::Activate}, {"SaveAs", &DocumentObject::SaveAs}};
        return table;
    }

private:
    OleVariant Close(InvokeKind, Args args) {
        ExpectArgs(args, 0, 3, ClassName(), "Close");
        auto doc = document();
        if (!args.empty() && ArgBool(args, 0))
            throw EOleException::Utf8(OleErrorCode::ServerException,
                                      "Document.Close: " + doc->name() +
                                          " has no file to save to; call SaveAs, then Close(False)");
        server().close(*doc);
        return {};
    }
    OleVariant FormFields_(InvokeKind kind, Args args) {
        expect_read(kind, ClassName(), "FormFields");
        ExpectArgs(args, 0, ClassName(), "FormFields");
        document();
        return make<FormFields>();
    }
    OleVariant Tables_(InvokeKind kind, Args args) {
        expect_read(kind, ClassName(), "Tables");
        ExpectArgs(args, 0, ClassName(), "Tables");
        document();
        return make<Tables>();
    }
    OleVariant Name(InvokeKind kind, Args args) {
        expect_read(kind, ClassName(), "Name");
        ExpectArgs(args, 0, ClassName(), "Name");
        return text_variant(document()->name());
    }
    OleVariant Activate(InvokeKind, Args args) {
        ExpectArgs(args, 0, ClassName(), "Activate");
        server().activate(document());
        return {};
    }
    OleVariant SaveAs(InvokeKind, Args args) {
        ExpectArgs(args, 1, 16, ClassName(), "SaveAs");
        document()->save(ArgString(args, 0).ToUtf8());
        return {};
    }
};

class Documents : public WordObject<Documents> {
public:
    using WordObject::WordObject;
    std::string_view ClassName() const override { return "Documents"; }
    static const DispatchTable<Documents>& Members() {
        static const DispatchTable<Documents> table{
            {"Add", &Documents::Add}, {"Count", &Documents::Count}, {"Item", &Documents::Item}};
        return table;
    }

private:
    // Word's further arguments (NewTemplate, DocumentType, Visible) are accepted and ignored.
    OleVariant Add(InvokeKind, Args args) {
        ExpectArgs(args, 1, 4, ClassName(), "Add");
        auto doc = server().add_document(ArgString(args, 0).ToUtf8());
        return OleVariant(static_cast<AutomationObject*>(new DocumentObject(server_, doc)));
    }
    OleVariant Count(InvokeKind kind, Args args) {
        expect_read(kind, ClassName(), "Count");
        ExpectArgs(args, 0, ClassName(), "Count");
        return server().document_count();
    }
    OleVariant Item(InvokeKind kind, Args args) {
        expect_read(kind, ClassName(), "Item");
        ExpectArgs(args, 1, ClassName(), "Item");
        auto doc = server().document(static_cast<int>(ArgInt(args, 0)));
        return OleVariant(static_cast<AutomationObject*>(new DocumentObject(server_, doc)));
    }
};

class Application : public WordObject<Application> {
public:
    using WordObject::WordObject;
    std::string_view ClassName() const override { return "Application"; }
    static const DispatchTable<Application>& Members() {
        static const DispatchTable<Application> table{
            {"Caption", &Application::Caption},     {"Documents", &Application::Documents_},
            {"ActiveDocument", &Application::Active}, {"Visible", &Application::Visible},
            {"PrintOut", &Application::PrintOut},   {"Quit", &Application::Quit}};
        return table;
    }

private:
    OleVariant Caption(InvokeKind kind, Args args) {
        Server& s = server();
        if (kind == InvokeKind::PropertyPut) {
            ExpectArgs(args, 1, ClassName(), "Caption");
            std::string caption;
            clean_text(ArgWideString(args, 0), caption);
            s.set_caption(std::move(caption));
            return {};
        }
        ExpectArgs(args, 0, ClassName(), "Caption");
        return text_variant(s.caption());
    }
    OleVariant Documents_(InvokeKind kind, Args args) {
        expect_read(kind, ClassName(), "Documents");
        ExpectArgs(args, 0, ClassName(), "Documents");
        server();
        return OleVariant(static_cast<AutomationObject*>(new Documents(server_)));
    }
    OleVariant Active(InvokeKind kind, Args args) {
        expect_read(kind, ClassName(), "ActiveDocument");
        ExpectArgs(args, 0, ClassName(), "ActiveDocument");
        auto doc = server().active_document();
        if (!doc)
            throw EOleException::Utf8(OleErrorCode::ServerException,
                                      "Application.ActiveDocument: no document is open");
        return OleVariant(static_cast<AutomationObject*>(new DocumentObject(server_, doc)));
    }
    OleVariant Visible(InvokeKind kind, Args args) {
        Server& s = server();
        if (kind == InvokeKind::PropertyPut) {
            ExpectArgs(args, 1, ClassName(), "Visible");
            s.set_visible(ArgBool(args, 0));
            return {};
        }
        ExpectArgs(args, 0, ClassName(), "Visible");
        return s.visible();
    }
    // Word's optional printing arguments (range, copies, ...) are accepted and ignored.
    OleVariant PrintOut(InvokeKind, Args args) {
        ExpectArgs(args, 0, 18, ClassName(), "PrintOut");
        server().printout();
        return {};
    }
    OleVariant Quit(InvokeKind, Args args) {
        ExpectArgs(args, 0, 3, ClassName(), "Quit");
        Server& s = server();
        if (!args.empty() && ArgBool(args, 0) && s.document_count() > 0)
            throw EOleException::Utf8(OleErrorCode::ServerException,
                                      "Application.Quit: the open documents have no files to save to; "
                                      "call SaveAs on each, then Quit(False)");
        s.quit();
        return {};
    }
};

}  // namespace

OleVariant word_application(std::shared_ptr<Server> server) {
    return OleVariant(static_cast<AutomationObject*>(new Application(std::move(server))));
}

void register_word_server() {
    RegisterOleClass("word.application", [] { return word_application(std::make_shared<Server>()); });
}

}  // namespace scribpak::word
