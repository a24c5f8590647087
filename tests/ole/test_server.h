// A tiny automation server for the tests: a sheet of cells.
#pragma once

#include <stdexcept>

#include "platform/ole/automation.h"

namespace scribpak::test {

// What happened to a sheet, kept by the test so it survives the sheet.
struct SheetLog {
    bool destroyed = false;
    bool quit = false;
};

class Cell : public Dispatchable<Cell> {
public:
    explicit Cell(std::int64_t row) : row_(row) {}
    std::string_view ClassName() const override { return "Cell"; }
    static const DispatchTable<Cell>& Members();

    OleVariant Text(InvokeKind kind, std::span<OleVariant> args);
    OleVariant Row(InvokeKind, std::span<OleVariant> args);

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
    SheetLog* log_;
    int calls_ = 0;
};

inline const DispatchTable<Cell>& Cell::Members() {
    static const DispatchTable<Cell> table{{"Text", &Cell::Text}, {"Row", &Cell::Row}};
    return table;
}

inline OleVariant Cell::Text(InvokeKind kind, std::span<OleVariant> args) {
    if (kind == InvokeKind::PropertyPut) {
        ExpectArgs(args, 1, ClassName(), "Text");
        text_ = ArgWideString(args, 0);
        return {};
    }
    ExpectArgs(args, 0, ClassName(), "Text");
    return text_;
}

inline OleVariant Cell::Row(InvokeKind, std::span<OleVariant> args) {
    ExpectArgs(args, 0, ClassName(), "Row");
    return row_;
}

inline const DispatchTable<Sheet>& Sheet::Members() {
    static const DispatchTable<Sheet> table{
        {"Add", &Sheet::Add},   {"Cell", &Sheet::GetCell},
        {"Bump", &Sheet::Bump}, {"Clear", &Sheet::Clear},     {"Fail", &Sheet::Fail},
        {"Crash", &Sheet::Crash}, {"Gone", &Sheet::Gone},     {"quit", &Sheet::Quit},
    };
    return table;
}

inline OleVariant Sheet::Add(InvokeKind, std::span<OleVariant> args) {
    ExpectArgs(args, 2, ClassName(), "Add");
    return ArgInt(args, 0) + ArgInt(args, 1);
}

inline OleVariant Sheet::GetCell(InvokeKind, std::span<OleVariant> args) {
    ExpectArgs(args, 2, ClassName(), "Cell");
    ArgInt(args, 1);  // the column must be a number too
    return new Cell(ArgInt(args, 0));
}

inline OleVariant Sheet::Bump(InvokeKind, std::span<OleVariant> args) {
    ExpectArgs(args, 1, ClassName(), "Bump");
    args[0].DerefMut() = ArgInt(args, 0) + 1;
    return {};
}

inline OleVariant Sheet::Clear(InvokeKind, std::span<OleVariant> args) {
    ExpectArgs(args, 1, ClassName(), "Clear");
    args[0].DerefMut() = OleVariant();
    ++calls_;  // touches the object after the caller's reference went
    return {};
}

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
