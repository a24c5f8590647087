#include "platform/db/field.h"

#include "platform/db/dataset.h"
#include "platform/rtl/exceptions.h"

namespace scribpak {

TField::TField(TDataSet& dataSet, const AnsiString& fieldName, TFieldType dataType, int index)
    : dataSet_(dataSet), fieldName_(fieldName), dataType_(dataType), index_(index) {}

bool TField::HasRecord() const {
    if (!dataSet_.Active())
        throw EDatabaseError(AnsiString("cannot read field '") + fieldName_ + "' of " +
                             dataSet_.Described() + ": the dataset is closed");
    return !dataSet_.Eof();
}

FieldValue TField::Value() const {
    return HasRecord() ? dataSet_.GetFieldValue(index_) : FieldValue();
}

template <class Convert>
auto TField::Converted(const AnsiString& target, Convert convert) const {
    FieldValue value = Value();
    try {
        return convert(value);
    } catch (const EConvertError& e) {
        throw EConvertError(AnsiString("cannot read field '") + fieldName_ + "' of " +
                            dataSet_.Described() + " as " + target + ": " + e.Message());
    }
}

AnsiString TField::AsString() const {
    return HasRecord() ? dataSet_.GetFieldText(index_, dataType_) : AnsiString();
}

std::int64_t TField::AsInteger() const {
    return Converted("an integer", [](const FieldValue& v) { return v.ToInteger(); });
}

double TField::AsFloat() const {
    return Converted("a float", [](const FieldValue& v) { return v.ToFloat(); });
}

bool TField::AsBoolean() const {
    return Converted("a boolean", [](const FieldValue& v) { return v.ToBoolean(); });
}

TDateTime TField::AsDateTime() const {
    return Converted("a date and time", [](const FieldValue& v) { return v.ToDateTime(); });
}

}  // namespace scribpak
