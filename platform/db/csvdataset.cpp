#include "platform/db/csvdataset.h"

#include <algorithm>
#include <limits>

#include "platform/db/detail/fieldname.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"

namespace scribpak {

const TClassInfo& TCsvDataSet::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TCsvDataSet, TDataSet>("TCsvDataSet")
        .Property("FileName", &TCsvDataSet::FileName, &TCsvDataSet::setFileName)
        .Property("Encoding", &TCsvDataSet::Encoding, &TCsvDataSet::setEncoding)
        .Default(AnsiString("UTF-8"))
        .Property("Delimiter", &TCsvDataSet::Delimiter, &TCsvDataSet::setDelimiter)
        .Default(AnsiString(","));
    return info;
}

namespace {
[[maybe_unused]] const bool registered = (RegisterClass(TCsvDataSet::ClassInfo()), true);
}  // namespace

TCsvDataSet::TCsvDataSet(TComponent* owner) : TDataSet(owner) {}

TCsvDataSet::~TCsvDataSet() { Close(); }

AnsiString TCsvDataSet::ReadWhere() const {
    // A description in the user's words names the file already.
    if (!Description().IsEmpty()) return AnsiString("cannot read ") + Described();
    return AnsiString("cannot read ") + Described() + " from CSV file '" + fileName_ + "'";
}

std::unique_ptr<CsvReader> TCsvDataSet::OpenReader(std::vector<std::u16string>& header) const {
    const AnsiString where = ReadWhere();
    if (fileName_.IsEmpty())
        throw EDatabaseError(AnsiString("cannot open ") + Described() + ": its FileName is empty");
    const std::u16string delimiter = delimiter_.ToUtf16();
    if (delimiter.size() != 1 || delimiter[0] == u'"' || delimiter[0] == u'\r' || delimiter[0] == u'\n')
        throw EDatabaseError(AnsiString("cannot open ") + Described() + ": its Delimiter '" +
                             delimiter_ +
                             "' is not one character other than a quote or a line break");
    auto reader = std::make_unique<CsvReader>(fileName_, encoding_, delimiter[0], where);
    if (!reader->Next(header)) throw EDatabaseError(where + ": the file has no header row");
    return reader;
}

void TCsvDataSet::DoOpen() {
    std::vector<std::u16string> header;
    reader_ = OpenReader(header);
    afterHeader_ = true;
    for (std::size_t i = 0; i < header.size(); ++i)
        DefineField(FreeFieldName(*this, Trim(AnsiString::FromUtf16(header[i])), static_cast<int>(i) + 1),
                    ftString);
}

void TCsvDataSet::DoClose() {
    reader_.reset();
    record_.clear();
    values_.clear();
    count_.reset();
}

bool TCsvDataSet::DoFirst() {
    if (!afterHeader_) {
        std::vector<std::u16string> header;
        reader_ = OpenReader(header);
        if (header.size() != static_cast<std::size_t>(FieldCount()))
            throw EDatabaseError(ReadWhere() + ": its header changed since the dataset was opened");
    }
    afterHeader_ = false;
    shortRecords_ = 0;
    firstShortLine_ = 0;
    nulRecords_ = 0;
    firstNulLine_ = 0;
    return ReadRecord();
}

bool TCsvDataSet::DoNext() { return ReadRecord(); }

bool TCsvDataSet::ReadRecord() {
    if (!reader_->Next(record_)) return false;
    const auto fields = static_cast<std::size_t>(FieldCount());
    if (record_.size() < fields) {
        if (shortRecords_++ == 0) firstShortLine_ = reader_->Line();
        record_.resize(fields);
    }
    if (record_.size() > fields)
        throw EDatabaseError(ReadWhere() + ", line " + IntToStr(reader_->Line()) + ": it has " +
                             IntToStr(record_.size()) +
                             (record_.size() == 1 ? AnsiString(" field") : AnsiString(" fields")) +
                             " where the header has " + IntToStr(FieldCount()));
    if (std::any_of(record_.begin(), record_.end(),
                    [](const std::u16string& f) { return f.find(u'\0') != f.npos; }))
        if (nulRecords_++ == 0) firstNulLine_ = reader_->Line();
    values_.resize(record_.size());
    for (std::size_t i = 0; i < record_.size(); ++i) values_[i] = AnsiString::FromUtf16(record_[i]);
    return true;
}

int TCsvDataSet::DoRecordCount() const {
    if (!count_) count_ = Count();
    return *count_;
}

int TCsvDataSet::Count() const {
    try {
        std::vector<std::u16string> fields;
        std::unique_ptr<CsvReader> reader = OpenReader(fields);
        int count = 0;
        while (reader->Next(fields))
            if (++count == std::numeric_limits<int>::max()) return -1;
        return count;
    } catch (const EDatabaseError&) {
        return -1;
    }
}

}  // namespace scribpak
