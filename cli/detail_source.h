// The detail rows of each master record for `scribix run --detail-sql / --detail-csv`.
#pragma once

#include <memory>

#include "cli/run_options.h"
#include "platform/db/dataset.h"

namespace scribpak::cli {

class DetailRows {
public:
    virtual ~DetailRows() = default;
    // The detail rows of the master's current record, standing on the first of them (Eof when
    // there are none). The same dataset each time; EDatabaseError when they cannot be read.
    virtual TDataSet& of(TDataSet& master) = 0;
};

// --detail-sql: a query of the master's driver (--db or --pg) whose parameters the master's
// fields give, prepared once. --detail-csv: the file read once and joined on --detail-key.
// Datasets it makes are owned by owner; nothing is opened yet.
std::unique_ptr<DetailRows> make_detail_rows(const RunOptions& o, TComponent* owner);

}  // namespace scribpak::cli
