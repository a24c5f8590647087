// Walking a dataset in tests: every record's fields as text, checking RecNo on the way.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/db/dataset.h"

namespace scribpak {

// Texts in failure messages, in UTF-8.
inline void PrintTo(const AnsiString& text, std::ostream* out) { *out << '"' << text.ToUtf8() << '"'; }

namespace testing {

using Rows = std::vector<std::vector<AnsiString>>;

// From First to Eof, as the automatic fill walks.
inline Rows Walk(TDataSet& data) {
    Rows rows;
    for (data.First(); !data.Eof(); data.Next()) {
        EXPECT_EQ(data.RecNo(), static_cast<int>(rows.size()) + 1);
        std::vector<AnsiString>& row = rows.emplace_back();
        for (int i = 0; i < data.FieldCount(); ++i) row.push_back(data.Fields(i)->AsString());
    }
    return rows;
}

}  // namespace testing
}  // namespace scribpak
