// The field name a column of a source gets.
#pragma once

#include "platform/db/dataset.h"

namespace scribpak {

// The column's own name; "Field<column>" (column from 1) when it has none; name_1, name_2, ...
// (the first one free) when the dataset already has a field of that name.
AnsiString FreeFieldName(const TDataSet& dataSet, const AnsiString& name, int column);

}  // namespace scribpak
