#include "cli/merge_run.h"

#include <cstdio>

#include "forms/uWait.h"
#include "platform/rtl/stop_signals.h"
#include "platform/vcl/forms.h"

namespace scribpak::cli {
namespace {

// Hides and releases the progress window however the walk ends.
struct WindowEnd {
    ~WindowEnd() {
        if (fWait.IsAlive()) {
            TfWait* window = fWait.Get();
            window->Hide();
            window->Free();
        }
    }
};

}  // namespace

void MergeRun::merge(TScribix& s) {
    const std::shared_ptr<word::Document> doc = active_();
    if (!doc) return;
    word::MergeValues values;
    TDataSet& data = *s.Dataset();
    if (s.pageperrecord() && !data.Eof())
        for (int i = 0; i < data.FieldCount(); ++i)
            values.add(data.Fields(i)->FieldName().ToUtf8(), data.Fields(i)->AsString().ToUtf8());
    for (const auto& [name, value] : options_.fields) values.add(name, value);
    const word::MergeOutcome outcome = doc->merge_fields(values);
    auto warn = [this](const std::string& text) {
        if (warned_.insert(text).second)
            std::fprintf(stderr, "scribix run: warning: --merge-fields: %s\n", text.c_str());
    };
    const char* from = s.pageperrecord() ? "no dataset field or --field" : "no --field";
    for (const std::string& name : outcome.unknown_names)
        warn(std::string(from) + " is named '" + name + "'; its merge fields are left as they are");
    for (const std::string& problem : outcome.problems) warn(problem);
}

std::vector<std::string> MergeRun::names() const {
    std::vector<std::string> out;
    if (!options_.merge_fields) return out;
    if (const std::shared_ptr<word::Document> doc = active_())
        for (const auto& use : doc->merge_field_uses()) out.push_back(use.name);
    return out;
}

bool MergeRun::is_letter(const std::string& template_path) {
    return word::Document::open_cached(template_path)->table_count() == 0;
}

void MergeRun::make_letters(TScribix& s) {
    letters_ = true;
    s.setautoprint(false);
    s.setpageperrecord(true);
    s.setDetailPrint([](TScribix* sender, OleVariant& word) {
        TDataSet& data = *sender->Dataset();
        sender->showwait();
        WindowEnd end;
        const int total = data.RecordCount();
        // The first record's document is the one the run made, merged when it was made.
        for (int record = 1; !data.Eof(); ++record) {
            Application->ProcessMessages();
            if (fWait->cancelled || StoppedBySignal()) break;
            sender->totaljd(total, record);
            if (record > 1) {
                sender->adddoc();
                if (sender->varPrint()) sender->varPrint()(sender, word);
            }
            if (!sender->Preview()) {
                sender->print();
                // Printed, it is not shown: closing it keeps a run of any length in little memory.
                sender->WordDoc().OleProcedure("Close", false);
            }
            data.Next();
        }
    });
}

}  // namespace scribpak::cli
