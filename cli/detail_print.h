// The DetailPrint handler of `scribix run --detail-sql / --detail-csv`: one document per master
// record, whose table holds that record's detail rows.
#pragma once

#include <string>

#include "cli/detail_source.h"
#include "platform/word/model/document.h"
#include "report/Scribix.h"

namespace scribpak::cli {

// What the handler made, for the summary line.
struct DetailCounts {
    int documents = 0;
    long long detail_rows = 0;
    int without_rows = 0;   // records that had no detail rows
    int first_without = 0;  // the record number of the first of them
};

// Walks the report's dataset with the progress window (cancelled at the start of a record):
// makes each record's document (calling varPrint right after, as the automatic fill does),
// writes the detail fields' names into the title row (with titleauto), the detail rows from the
// template's data row on, appending rows as needed, and prints the document unless Preview is
// set, closing it then. A record without detail rows leaves the data row empty. The table is the
// template's next-to-last (title) and last (data) row, as the automatic fill takes them.
TReportEvent detail_print(DetailRows& rows, int table, DetailCounts& counts);

// Repeats the document's repeating sections named name once per detail row of the master's
// current record, each copy's merge fields and content controls taking that row's values; with
// no detail row, one item stays, its values blank. Nothing is read when there is no such section.
void repeat_detail_sections(word::Document& document, DetailRows& rows, TDataSet& master,
                            const std::string& name);

// "3 documents, 5 detail rows; 1 record had none (record 3)".
std::string summary(const DetailCounts& counts);

}  // namespace scribpak::cli
