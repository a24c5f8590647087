#include "platform/db/memdataset.h"

#include <limits>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/typinfo.h"

namespace scribpak {

const TClassInfo& TMemDataSet::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TMemDataSet, TDataSet>("TMemDataSet");
    return info;
}

namespace {
[[maybe_unused]] const bool registered = (RegisterClass(TMemDataSet::ClassInfo()), true);
}  // namespace

TMemDataSet::TMemDataSet(TComponent* owner) : TDataSet(owner) {}

TMemDataSet::~TMemDataSet() { Close(); }

TField& TMemDataSet::AddField(const AnsiString& name, TFieldType type) {
    if (Active())
        throw EDatabaseError(AnsiString("cannot add field '") + name + "' to " + Described() +
                             ": the dataset is open");
    MemColumn column(type);
    for (std::size_t row = 0; row < recordCount_; ++row) column.Append(FieldValue::Null());
    TField& field = DefineField(name, type);
    columns_.push_back(std::move(column));
    return field;
}

void TMemDataSet::AppendRecord(std::initializer_list<FieldValue> values) {
    AppendRecord(std::span<const FieldValue>(values.begin(), values.size()));
}

void TMemDataSet::AppendRecord(std::span<const FieldValue> values) {
    if (values.size() > columns_.size())
        throw EDatabaseError(AnsiString("cannot append a record of ") + IntToStr(values.size()) +
                             " values to " + Described() + ", which has " + IntToStr(FieldCount()) +
                             " fields");
    if (recordCount_ == static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw EDatabaseError(AnsiString("cannot append a record to ") + Described() +
                             ": it holds as many records as a record number can count");
    // Convert the whole record first, so that a bad value keeps nothing of it.
    std::vector<FieldValue> converted;
    converted.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        TField* field = Fields(static_cast<int>(i));
        try {
            converted.push_back(values[i].ConvertTo(field->DataType()));
        } catch (const EConvertError& e) {
            throw EConvertError(AnsiString("cannot append record ") + IntToStr(recordCount_ + 1) +
                                " to " + Described() + ": field '" + field->FieldName() + "' (" +
                                FieldTypeName(field->DataType()) + "): " + e.Message());
        }
    }
    for (std::size_t i = 0; i < columns_.size(); ++i)
        columns_[i].Append(i < converted.size() ? converted[i] : FieldValue::Null());
    ++recordCount_;
}

bool TMemDataSet::DoFirst() {
    current_ = 0;
    return recordCount_ > 0;
}

bool TMemDataSet::DoNext() { return ++current_ < recordCount_; }

FieldValue TMemDataSet::GetFieldValue(int index) const { return columns_[index].Get(current_); }

}  // namespace scribpak
