// TMemDataSet: a dataset that code defines and fills in memory.
#pragma once

#include <initializer_list>
#include <span>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/db/memcolumn.h"

namespace scribpak {

// Fields are added while the dataset is closed and stay across Close and Open. Records are
// appended at the end, open or closed; appending does not move the current record. Each value is
// stored as its field's type (a text "12" in an integer field is stored as 12); a value that
// cannot be converted raises EConvertError and nothing of that record is kept.
// Registered in the class registry, so a form file can hold one (its records come from code).
class TMemDataSet : public TDataSet {
public:
    explicit TMemDataSet(TComponent* owner = nullptr);
    ~TMemDataSet() override;

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    // EDatabaseError when open, or when the name is empty or taken. Records already appended
    // read Null in the new field.
    TField& AddField(const AnsiString& name, TFieldType type);

    // One value per field in field order; missing values at the end are Null. EDatabaseError
    // when there are more values than fields.
    void AppendRecord(std::initializer_list<FieldValue> values);
    void AppendRecord(std::span<const FieldValue> values);

protected:
    void DoOpen() override {}
    bool DoFirst() override;
    bool DoNext() override;
    int DoRecordCount() const override { return static_cast<int>(recordCount_); }
    FieldValue GetFieldValue(int index) const override;

private:
    std::vector<MemColumn> columns_;
    std::size_t recordCount_ = 0;
    std::size_t current_ = 0;
};

}  // namespace scribpak
