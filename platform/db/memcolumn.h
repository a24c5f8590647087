// MemColumn: the values of one field of an in-memory dataset, stored compactly by type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/fieldvalue.h"

namespace scribpak {

class MemColumn {
public:
    explicit MemColumn(TFieldType type);

    // value is Null or already of the column's kind (FieldValue::ConvertTo the field's type).
    void Append(const FieldValue& value);
    FieldValue Get(std::size_t row) const;
    std::size_t size() const { return nulls_.size(); }

private:
    FieldValue::Kind kind_;
    std::vector<bool> nulls_;
    std::vector<std::int64_t> integers_;  // Integer
    std::vector<double> reals_;           // Float, DateTime
    std::vector<bool> booleans_;          // Boolean
    std::string text_;                    // String: all texts end to end ...
    std::vector<std::size_t> textEnds_;   // ... and where each one ends
};

}  // namespace scribpak
