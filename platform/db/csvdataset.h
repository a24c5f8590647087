// TCsvDataSet: the records of a CSV file with a header row.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/csvreader.h"
#include "platform/db/dataset.h"

namespace scribpak {

// The first record names the fields, all ftString, in column order. A header name is trimmed of
// spaces; an empty one becomes Field<column> (column from 1), and a name already used gets
// _1, _2, ... (the first one free). A record with fewer fields than the header reads its
// missing ones as empty (as Python's csv module and pandas do), and is counted in ShortRecords;
// one with more fields is an error naming its line. An empty field reads as an empty text (CSV
// has no Null). The file is read a block
// at a time, never held whole. RecordCount reads the file through once more, the first time it
// is asked after Open, and is -1 when that fails. Registered in the class registry.
class TCsvDataSet : public TDataSet {
public:
    explicit TCsvDataSet(TComponent* owner = nullptr);
    ~TCsvDataSet() override;

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    // Published "FileName".
    const AnsiString& FileName() const { return fileName_; }
    void setFileName(const AnsiString& value) { fileName_ = value; }
    // Published "Encoding" of the file: "UTF-8" (with or without a byte-order mark) by
    // default, or any other name ICU knows, such as "GBK".
    const AnsiString& Encoding() const { return encoding_; }
    void setEncoding(const AnsiString& value) { encoding_ = value; }
    // Published "Delimiter": the one character between fields, ',' by default.
    const AnsiString& Delimiter() const { return delimiter_; }
    void setDelimiter(const AnsiString& value) { delimiter_ = value; }

    // The records read since the last First (or Open) that had fewer fields than the header,
    // and the line the first of them starts on (0 when there is none).
    int ShortRecords() const { return shortRecords_; }
    int FirstShortLine() const { return firstShortLine_; }
    // The same for records with a NUL character in a field (which text in a document cannot
    // hold: it is left out there).
    int NulRecords() const { return nulRecords_; }
    int FirstNulLine() const { return firstNulLine_; }

protected:
    void DoOpen() override;
    void DoClose() override;
    bool DoFirst() override;
    bool DoNext() override;
    int DoRecordCount() const override;
    FieldValue GetFieldValue(int index) const override { return FieldValue(values_[index]); }

private:
    AnsiString ReadWhere() const;  // "cannot read <dataset> from CSV file '<name>'"
    // A reader standing after the header, whose fields it gives.
    std::unique_ptr<CsvReader> OpenReader(std::vector<std::u16string>& header) const;
    bool ReadRecord();
    int Count() const;

    AnsiString fileName_;
    AnsiString encoding_ = "UTF-8";
    AnsiString delimiter_ = ",";
    std::unique_ptr<CsvReader> reader_;
    bool afterHeader_ = false;  // reader_ has read no record yet
    std::vector<std::u16string> record_;
    std::vector<AnsiString> values_;
    mutable std::optional<int> count_;
    int shortRecords_ = 0;
    int firstShortLine_ = 0;
    int nulRecords_ = 0;
    int firstNulLine_ = 0;
};

}  // namespace scribpak
