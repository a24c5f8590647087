#include "cli/detail_print.h"

#include <algorithm>

#include "cli/run_warnings.h"
#include "forms/uWait.h"
#include "platform/rtl/handles.h"
#include "platform/rtl/stop_signals.h"
#include "platform/vcl/forms.h"

namespace scribpak::cli {
namespace {

void write_detail_rows(TScribix& s, TDataSet& detail, int table, int title_row, int columns,
                       DetailCounts& counts, int record) {
    const int n = std::min(columns, detail.FieldCount());
    if (s.titleauto())
        for (int c = 1; c <= n; ++c)
            s.settablevalue(table, title_row, c, detail.Fields(c - 1)->DisplayName());
    int row = title_row + 1;
    for (; !detail.Eof(); detail.Next(), ++row) {
        if (row > title_row + 1) s.addtablerows(table, 1);
        for (int c = 1; c <= n; ++c)
            s.settablevalue(table, row, c, detail.Fields(c - 1)->AsString());
    }
    counts.detail_rows += row - title_row - 1;
    if (row > title_row + 1) return;
    for (int c = 1; c <= n; ++c) s.settablevalue(table, row, c, AnsiString());
    if (counts.without_rows++ == 0) counts.first_without = record;
}

void count_detail_rows(TDataSet& detail, DetailCounts& counts, int record) {
    long long n = 0;
    for (; !detail.Eof(); detail.Next()) ++n;
    counts.detail_rows += n;
    if (n == 0 && counts.without_rows++ == 0) counts.first_without = record;
}

}  // namespace

TReportEvent detail_print(DetailRows& rows, int table, DetailCounts& counts) {
    return [&rows, table, &counts](TScribix* s, OleVariant& word) {
        TDataSet& master = *s->Dataset();
        s->showwait();
        master.DisableControls();
        ScopeGuard end([&master] {
            if (fWait.IsAlive()) {
                fWait->Hide();
                fWait->Free();
            }
            master.EnableControls();
        });
        // A template of repeating sections alone has no table for the rows.
        const bool has_table = table == 1 ? s->gettablescount() >= 1 : true;
        const int title_row = has_table ? s->gettablerows(table) - 1 : 0;
        const int columns = has_table ? s->gettablecols(table) : 0;
        for (master.First(); !master.Eof(); master.Next()) {
            Application->ProcessMessages();
            if (fWait->cancelled || StoppedBySignal()) break;
            const int record = master.RecNo();
            s->totaljd(master.RecordCount(), record);
            if (record != 1) {
                s->adddoc();
                if (s->varPrint()) s->varPrint()(s, word);
            }
            TDataSet& detail = rows.of(master);
            if (has_table) {
                if (record == 1) warn_about_columns(table, columns, detail, "the detail rows");
                write_detail_rows(*s, detail, table, title_row, columns, counts, record);
            } else {
                count_detail_rows(detail, counts, record);
            }
            ++counts.documents;
            if (s->Preview()) continue;  // shown at the end, with every document
            s->print();
            // Printing saved a copy: closing the document keeps memory flat over any number of
            // records.
            s->deletedoc();
        }
    };
}

void repeat_detail_sections(word::Document& document, DetailRows& rows, TDataSet& master,
                            const std::string& name) {
    if (document.repeating_section_count(name) == 0) return;
    TDataSet& detail = rows.of(master);
    word::MergeValues blank;
    for (int i = 0; i < detail.FieldCount(); ++i)
        blank.add(detail.Fields(i)->FieldName().ToUtf8(), "");
    std::vector<word::MergeValues> records;
    for (; !detail.Eof(); detail.Next()) {
        word::MergeValues& values = records.emplace_back();
        for (int i = 0; i < detail.FieldCount(); ++i)
            values.add(detail.Fields(i)->FieldName().ToUtf8(),
                       detail.Fields(i)->AsString().ToUtf8());
    }
    word::MergeOutcome outcome;  // names the rows do not give stay, for the record's own merge
    document.repeat_sections(name, records, blank, outcome);
}

std::string summary(const DetailCounts& counts) {
    auto plural = [](long long n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string text = plural(counts.documents, "document", "documents") + ", " +
                       plural(counts.detail_rows, "detail row", "detail rows");
    const std::string first = "record " + std::to_string(counts.first_without);
    if (counts.without_rows == 1)
        text += "; " + first + " has no detail rows (its data row is left empty)";
    else if (counts.without_rows > 1)
        text += "; " + std::to_string(counts.without_rows) +
                " records have no detail rows (their data rows are left empty), the first " + first;
    return text;
}

}  // namespace scribpak::cli
