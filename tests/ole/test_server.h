// A tiny automation server for the tests: a sheet of cells.
#pragma once

#include <stdexcept>

#include "platform/ole/automation.h"

namespace scribpak::test {

// What happened to a sheet, kept by the test so it survives the sheet.
struct SheetLog {
    // Set by the Sheet destructor, so a test can see that the last reference went without holding
    // one itself.
    bool destroyed = false;
    // Set by Quit, which ends nothing: the sheet stays usable until it is released.
    bool quit = false;
};

class Cell : public Dispatchable<Cell> {
public:
    explicit Cell(std::int64_t row) : row_(row) {}
    std::string_view ClassName() const override { return "Cell"; }
    static const DispatchTable<Cell>& Members();

    OleVariant Text(InvokeKind kind, std::span<OleVariant> args);
    OleVariant Row(InvokeKind, std::span<OleVariant>);

private:
    std::int64_t row_;
    WideString text_;
};

class Sheet : public Dispatchable<Sheet> {
public:
    explicit Sheet(SheetLog* log = nullptr) : log_(log) {}
    ~Sheet() override { if (log_) log_->destroyed = true; }
    std::string_view ClassName() const override { return "Sheet"; }
    static const DispatchTable<Sheet>& Members();

    OleVariant Add(InvokeKind, std::span<OleVariant> args);          // Add(a, b): a + b
    OleVariant GetCell(InvokeKind, std::span<OleVariant> args);       // Cell(row, column)
    OleVariant Bump(InvokeKind, std::span<OleVariant> args);          // Bump(ByRef n): n + 1
    OleVariant Clear(InvokeKind, std::span<OleVariant> args);         // Clear(ByRef v): v empty
    OleVariant Fail(InvokeKind, std::span<OleVariant> args);          // a failure of the server
    OleVariant Crash(InvokeKind, std::span<OleVariant> args);         // a foreign exception
    OleVariant Gone(InvokeKind, std::span<OleVariant> args);          // an automation error
    OleVariant Quit(InvokeKind, std::span<OleVariant> args);

private:
    // Not owned and may be null, so both writers check it first. A log that is given must outlive
    // the sheet, because the destructor still writes to it.
    SheetLog* log_;
    int calls_ = 0;
};

inline const DispatchTable<Cell>& Cell::Members() {
    // Built on the first call and shared by every Cell. Text is registered as GetPut, so one
    // method receives both the read and the write, while Row can only be called.
    static const DispatchTable<Cell> table{{"Text", &Cell::Text, MemberAccess::GetPut, 0},
                                           {"Row", &Cell::Row, MemberAccess::Method, 0}};
    return table;
}

// The kind decides the direction: a put stores argument 0 and returns an empty value, and any
// other kind returns the stored text, which is empty until the first put.
inline OleVariant Cell::Text(InvokeKind kind, std::span<OleVariant> args) {
    if (kind == InvokeKind::PropertyPut) {
        text_ = ArgWideString(args, 0);
        return {};
    }
    return text_;
}

inline OleVariant Cell::Row(InvokeKind, std::span<OleVariant>) { return row_; }

inline const DispatchTable<Sheet>& Sheet::Members() {
    using enum MemberAccess;
    // The published names are not always the method names: "Cell" leads to GetCell, because Cell
    // is already the class, and "quit" is registered in lower case. The last four entries accept
    // from 0 up to any number of arguments, so a test can reach them with whatever it passes.
    static const DispatchTable<Sheet> table{
        {"Add", &Sheet::Add, Method, 2},
        {"Cell", &Sheet::GetCell, Method, 2},
        {"Bump", &Sheet::Bump, Method, 1},
        {"Clear", &Sheet::Clear, Method, 1},
        {"Fail", &Sheet::Fail, Method, 0, kAnyArgumentCount},
        {"Crash", &Sheet::Crash, Method, 0, kAnyArgumentCount},
        {"Gone", &Sheet::Gone, Method, 0, kAnyArgumentCount},
        {"quit", &Sheet::Quit, Method, 0, kAnyArgumentCount},
    };
    return table;
}

inline OleVariant Sheet::Add(InvokeKind, std::span<OleVariant> args) {
    return ArgInt(args, 0) + ArgInt(args, 1);
}

inline OleVariant Sheet::GetCell(InvokeKind, std::span<OleVariant> args) {
    // The result is dropped on purpose: the call is made only so that a column that is no number
    // fails before a cell is made.
    ArgInt(args, 1);  // the column must be a number too
    // Each call makes a new Cell that knows only its row, so a text put into one result is not
    // seen through a second call with the same numbers.
    return new Cell(ArgInt(args, 0));
}

inline OleVariant Sheet::Bump(InvokeKind, std::span<OleVariant> args) {
    // Writes through the reference into the caller's own variable: passing 4 leaves 5 there, while
    // the call itself returns an empty value.
    args[0].DerefMut() = ArgInt(args, 0) + 1;
    return {};
}

inline OleVariant Sheet::Clear(InvokeKind, std::span<OleVariant> args) {
    // When the argument is the caller's last reference to this very sheet, this assignment drops
    // it in the middle of the call. The write to calls_ below is then valid only if the dispatch
    // holds a reference of its own until the method returns.
    args[0].DerefMut() = OleVariant();
    ++calls_;  // touches the object after the caller's reference went
    return {};
}

// Fail, Crash and Gone throw three unrelated exception types, so a test can tell how each one
// reaches the caller.
inline OleVariant Sheet::Fail(InvokeKind, std::span<OleVariant>) {
    throw EDocumentError(AnsiString("Table 3 does not exist"));
}

inline OleVariant Sheet::Crash(InvokeKind, std::span<OleVariant>) {
    throw std::out_of_range("vector index 9");
}

inline OleVariant Sheet::Gone(InvokeKind, std::span<OleVariant>) {
    throw EOleException(OleErrorCode::Disconnected, AnsiString("The sheet has been closed"));
}

inline OleVariant Sheet::Quit(InvokeKind, std::span<OleVariant>) {
    if (log_) log_->quit = true;
    return {};
}

}  // namespace scribpak::test
