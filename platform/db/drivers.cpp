#include "platform/db/drivers.h"

#include "platform/db/csvdataset.h"
#include "platform/db/pgquery.h"
#include "platform/db/sqlitequery.h"

namespace scribpak {

namespace {

TDataSet* MakeSQLite(TComponent* owner, const AnsiString& file) {
    auto* query = new TSQLiteQuery(owner);
    query->setDatabaseName(file);
    return query;
}

TDataSet* MakeCsv(TComponent* owner, const AnsiString& file) {
    auto* csv = new TCsvDataSet(owner);
    csv->setFileName(file);
    return csv;
}

TDataSet* MakePg(TComponent* owner, const AnsiString& connInfo) {
    auto* query = new TPgQuery(owner);
    query->setConnInfo(connInfo);
    return query;
}

const TDatasetDriver kDrivers[] = {
    {&TSQLiteQuery::ClassInfo, "--db", &MakeSQLite},
    {&TCsvDataSet::ClassInfo, "--csv", &MakeCsv},
    {&TPgQuery::ClassInfo, "--pg", &MakePg},
};

}  // namespace

std::span<const TDatasetDriver> DatasetDrivers() { return kDrivers; }

const TDatasetDriver* FindDatasetDriver(std::string_view flag) {
    for (const TDatasetDriver& driver : kDrivers)
        if (flag == driver.Flag) return &driver;
    return nullptr;
}

}  // namespace scribpak
