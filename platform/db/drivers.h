// The dataset drivers that a program offers by name, one row each: the class (which form files
// name), the command-line flag that gives its source, and a factory. `scribix run` reads this
// table; a new driver adds its row here (see "Writing a driver" in dataset.h).
#pragma once

#include <span>
#include <string_view>

#include "platform/db/dataset.h"

namespace scribpak {

struct TDatasetDriver {
    const TClassInfo& (*ClassInfo)();
    const char* Flag;  // "--db": the flag whose value is the source
    // A dataset of the class reading source (a database file, a CSV file, a connection text),
    // owned by owner and not opened yet.
    TDataSet* (*Make)(TComponent* owner, const AnsiString& source);
};

// Every driver, in the order the command line lists them.
std::span<const TDatasetDriver> DatasetDrivers();
// The driver of a flag ("--csv"), or nullptr when no driver has it.
const TDatasetDriver* FindDatasetDriver(std::string_view flag);

}  // namespace scribpak
