// Warnings of `scribix run` on standard error, one line each, for what would otherwise do less
// than the command line asked without a word.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "cli/run_options.h"
#include "report/Scribix.h"

namespace scribpak::cli {

// With the first document made: a --field that no form field nor merge field bears, dataset fields
// beyond the columns of the table the fill writes, and --merge-fields where no form field and none
// of merge_fields (the template's merge fields) is named as a dataset field.
// A picture control named (pictures: their tags and titles) as a dataset field counts as well.
void warn_about_document(TScribix& s, const RunOptions& o,
                         const std::vector<std::string>& merge_fields = {},
                         const std::vector<std::string>& pictures = {});
// Fields of data beyond the columns of the table: what names the data ("the dataset").
void warn_about_columns(int table, int columns, const TDataSet& data, const std::string& what);
// When the query opens: the --param names that its SQL does not use, in one line.
void warn_about_unused_params(const std::vector<std::string>& names);
// When the dataset opens empty: the report holds no records.
void warn_about_no_records(const TDataSet& data);
// After a preview: the files it wrote over, of an earlier one (names as the folder held them).
void warn_about_replaced_previews(const std::vector<std::string>& written,
                                  const std::set<std::string>& before);
// After the run: CSV records that had fewer fields than the header (read with empty values), and
// records holding NUL characters (left out of the documents).
void warn_about_csv_records(const TDataSet& data, const RunOptions& o);
// After a run in table mode, once: the first document too large for Word or LibreOffice to open.
void warn_about_large_documents(const std::vector<std::string>& files);

}  // namespace scribpak::cli
