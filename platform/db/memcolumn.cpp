#include "platform/db/memcolumn.h"

namespace scribpak {

namespace {

FieldValue::Kind KindOf(TFieldType type) {
    switch (type) {
        case ftInteger:
        case ftLargeint: return FieldValue::Kind::Integer;
        case ftFloat: return FieldValue::Kind::Float;
        case ftBoolean: return FieldValue::Kind::Boolean;
        case ftDate:
        case ftTime:
        case ftDateTime: return FieldValue::Kind::DateTime;
        case ftString:
        case ftMemo:
        case ftBlob: break;
    }
    return FieldValue::Kind::String;
}

}  // namespace

MemColumn::MemColumn(TFieldType type) : kind_(KindOf(type)) {}

void MemColumn::Append(const FieldValue& value) {
    switch (kind_) {
        case FieldValue::Kind::Integer: integers_.push_back(value.ToInteger()); break;
        case FieldValue::Kind::Float:
        case FieldValue::Kind::DateTime: reals_.push_back(value.ToFloat()); break;
        case FieldValue::Kind::Boolean: booleans_.push_back(value.ToBoolean()); break;
        case FieldValue::Kind::String:
            if (!value.IsNull()) text_ += value.Text().bytes();
            textEnds_.push_back(text_.size());
            break;
        case FieldValue::Kind::Null: break;
    }
    nulls_.push_back(value.IsNull());
}

FieldValue MemColumn::Get(std::size_t row) const {
    if (nulls_[row]) return {};
    switch (kind_) {
        case FieldValue::Kind::Integer: return integers_[row];
        case FieldValue::Kind::Float: return reals_[row];
        case FieldValue::Kind::DateTime: return FieldValue::DateTime(reals_[row]);
        case FieldValue::Kind::Boolean: return static_cast<bool>(booleans_[row]);
        case FieldValue::Kind::String: {
            std::size_t begin = row == 0 ? 0 : textEnds_[row - 1];
            return AnsiString::FromAnsiBytes(
                std::string(text_.data() + begin, textEnds_[row] - begin));
        }
        case FieldValue::Kind::Null: break;
    }
    return {};
}

}  // namespace scribpak
