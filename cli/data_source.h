// The dataset that the source flags name, for `scribix run` and `scribix template new`.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/run_options.h"
#include "platform/db/dataset.h"
#include "platform/rtl/noncopyable.h"
#include "platform/rtl/stop_signals.h"

namespace scribpak::cli {

// Standard input copied to a temporary file, which a CSV dataset can read more than once (it
// counts its records, then walks them). The file is removed with this object, or by a signal
// that ends the process; input past SCRIBPAK_STDIN_LIMIT bytes (4 GiB) stops the copy.
class StdinCopy : NonCopyable {
public:
    // Raises EInOutError when the copy cannot be made.
    StdinCopy();
    ~StdinCopy();
    const std::string& path() const { return path_; }
    // The message with the copy's path said as "standard input", as the user gave it.
    std::string said(std::string message) const;

private:
    std::string path_;
    std::optional<TRemoveOnSignal> remove_on_signal_;
};

struct DataSource {
    TDataSet* data = nullptr;  // owned by the owner given to make_data_source
    std::unique_ptr<StdinCopy> input;  // with --csv -
    // The --param names that the SQL does not use, found when the query opens (left unbound).
    std::shared_ptr<std::vector<std::string>> unused_params =
        std::make_shared<std::vector<std::string>>();
};

// A query or a CSV dataset, not opened yet, owned by owner.
DataSource make_data_source(const SourceOptions& o, TComponent* owner);

// A failure of the source with what the user can do about it: --encoding for a CSV file that
// is not UTF-8, --param for a parameter of the SQL with no value.
std::string with_advice(const std::string& message, const SourceOptions& o);

}  // namespace scribpak::cli
