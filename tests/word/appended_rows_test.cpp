// The compact store of appended rows against a plain vector of strings per row: the same texts
// after writes in fill order, out of order, overwrites (which leave replaced records behind and
// make the store compact itself), lengths of several bytes and texts larger than a block.
#include "platform/word/model/detail/appended_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace scribpak::word {
namespace {

using Model = std::vector<std::vector<std::string>>;

void expect_same(const AppendedRows& rows, const Model& model) {
    ASSERT_EQ(rows.size(), static_cast<int>(model.size()));
    std::vector<std::string_view> cells;
    for (int r = 0; r < rows.size(); ++r) {
        rows.cells(r, cells);
        ASSERT_EQ(cells.size(), model[r].size()) << "row " << r;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            EXPECT_EQ(cells[c], model[r][c]) << "row " << r << ", column " << c;
            EXPECT_EQ(rows.text(r, static_cast<int>(c)), model[r][c]);
        }
        EXPECT_EQ(rows.text(r, static_cast<int>(cells.size()) + 3), "");
    }
}

void set(AppendedRows& rows, Model& model, int row, int column, const std::string& text) {
    rows.set_text(row, column, text);
    auto& cells = model[row];
    if (static_cast<int>(cells.size()) <= column) cells.resize(column + 1);
    cells[column] = text;
}

TEST(AppendedRows, FillOrderAndGaps) {
    AppendedRows rows;
    Model model;
    for (int r = 0; r < 3000; ++r) {
        rows.add();
        model.emplace_back();
        if (r % 7 == 3) continue;  // a row left empty
        for (int c = 0; c < 6; ++c)
            if (c != r % 6) set(rows, model, r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
    }
    set(rows, model, 5, 9, "beyond the last cell written");
    expect_same(rows, model);
}

TEST(AppendedRows, LengthsOfSeveralBytesAndTextsLargerThanABlock) {
    AppendedRows rows;
    Model model;
    for (std::size_t size : {0u, 127u, 128u, 16383u, 16384u, (1u << 20) - 5, (1u << 20) + 1, 3u << 20}) {
        rows.add();
        model.emplace_back();
        int r = rows.size() - 1;
        set(rows, model, r, 0, std::string(size, 'x'));
        set(rows, model, r, 1, "after " + std::to_string(size));
    }
    set(rows, model, 6, 0, "shrunk");
    expect_same(rows, model);
}

TEST(AppendedRows, RandomOverwritesMatchTheModel) {
    std::mt19937 random(14);
    AppendedRows rows;
    Model model;
    for (int step = 0; step < 200000; ++step) {
        if (model.empty() || random() % 8 == 0) {
            rows.add();
            model.emplace_back();
            continue;
        }
        int row = static_cast<int>(random() % model.size());
        int column = static_cast<int>(random() % 8);
        std::size_t size = random() % 16 == 0 ? random() % 3000 : random() % 40;
        set(rows, model, row, column, std::string(size, static_cast<char>('a' + step % 26)));
    }
    expect_same(rows, model);
}

}  // namespace
}  // namespace scribpak::word
