// TField: one column of a dataset, read from the dataset's current record.
#pragma once

#include <cstdint>

#include "platform/db/fieldvalue.h"
#include "platform/rtl/ansistring.h"

namespace scribpak {

class TDataSet;

// Fields are made and owned by their dataset; a TField* stays valid while its dataset keeps the
// field (fields that a driver defines when it opens go away when it closes).
class TField {
public:
    TField(TDataSet& dataSet, const AnsiString& fieldName, TFieldType dataType, int index);
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TDataSet& DataSet() const { return dataSet_; }
    const AnsiString& FieldName() const { return fieldName_; }
    // The label for a title or column heading; FieldName until set.
    const AnsiString& DisplayLabel() const { return displayLabel_.IsEmpty() ? fieldName_ : displayLabel_; }
    void setDisplayLabel(const AnsiString& value) { displayLabel_ = value; }
    const AnsiString& DisplayName() const { return DisplayLabel(); }
    TFieldType DataType() const { return dataType_; }
    // Position in the dataset's Fields, from 0.
    int Index() const { return index_; }

    // The value in the dataset's current record: Null when there is no current record (an
    // empty dataset, or past the last record). EDatabaseError when the dataset is closed.
    FieldValue Value() const;
    bool IsNull() const { return Value().IsNull(); }
    // Conversions of Value() (see FieldValue); a failed one raises EConvertError naming the field.
    AnsiString AsString() const;
    std::int64_t AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;

private:
    template <class Convert>
    auto Converted(const AnsiString& target, Convert convert) const;
    // Whether there is a current record; EDatabaseError when the dataset is closed.
    bool HasRecord() const;

    TDataSet& dataSet_;
    AnsiString fieldName_;
    AnsiString displayLabel_;
    TFieldType dataType_;
    int index_;
};

}  // namespace scribpak
