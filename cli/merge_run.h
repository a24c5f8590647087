// --merge-fields: the Word merge fields (MERGEFIELD, IF) of each document a run makes take the
// record's values (one document per record), or the --field values (table mode); and a letter,
// a template with no table, is merged one document per record.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cli/run_options.h"
#include "platform/word/document.h"
#include "report/Scribix.h"

namespace scribpak::cli {

class MergeRun {
public:
    // active gives the engine's document that the report is writing.
    MergeRun(const RunOptions& o, std::function<std::shared_ptr<word::Document>()> active)
        : options_(o), active_(std::move(active)) {}

    // Merges the active document: with the current record's values and the --field values when
    // the report makes one document per record, with the --field values alone otherwise. Warns
    // once about each name no value has and each field left as it is.
    void merge(TScribix& s);

    // The names of the merge fields of the template, for the warnings about the first document.
    std::vector<std::string> names() const;

    // Whether the template has no table, so that its merge fields make one document per record.
    static bool is_letter(const std::string& template_path);
    // Sets the report to make one document per record without a table fill: its DetailPrint
    // walks the records with the progress window, merging and printing each document, and
    // closing it once printed (a preview keeps them all open).
    void make_letters(TScribix& s);
    // Whether make_letters set the report so.
    bool letters() const { return letters_; }

private:
    const RunOptions& options_;
    std::function<std::shared_ptr<word::Document>()> active_;
    std::set<std::string> warned_;
    bool letters_ = false;
};

}  // namespace scribpak::cli
