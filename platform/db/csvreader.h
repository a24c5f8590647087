// CsvReader: the records of a CSV file (RFC 4180), read a block at a time.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/ansistring.h"

struct UConverter;

namespace scribpak {

// The file is decoded from its encoding (any name ICU knows: "UTF-8", "GBK", "GB18030",
// "Big5", "windows-1252", ...) before it is split, so a delimiter can never match part of a
// multi-byte character. A byte-order mark at the start is dropped. Records end at CRLF, LF or
// CR; fields are quoted with '"' ("" is a quote inside), and a quoted field may hold
// delimiters and line breaks. Blank lines are skipped.
// Failures raise EDatabaseError starting with `where`: the file or the encoding cannot be
// opened, or a record is malformed or holds bytes that are not valid in the encoding (the
// message names the line).
class CsvReader {
public:
    CsvReader(const AnsiString& fileName, const AnsiString& encoding, char16_t delimiter,
              AnsiString where);
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // The fields of the next record; false at the end of the file.
    bool Next(std::vector<std::u16string>& fields);
    // The line (from 1) that the last record read starts on.
    int Line() const { return recordLine_; }

private:
    int Peek();  // the next character, or -1 at the end of the file
    char16_t Take();
    bool Fill();
    [[noreturn]] void Malformed(int line, const AnsiString& what) const;

    AnsiString encoding_;
    char16_t delimiter_;
    AnsiString where_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    UConverter* converter_ = nullptr;
    std::u16string text_;  // decoded and not yet taken from pos_ on
    std::size_t pos_ = 0;
    bool started_ = false;
    bool atEnd_ = false;
    bool invalidBytes_ = false;
    int line_ = 1;
    int recordLine_ = 0;
};

}  // namespace scribpak
