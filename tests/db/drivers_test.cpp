#include "platform/db/drivers.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "platform/rtl/typinfo.h"

namespace scribpak {
namespace {

// Each row makes a closed dataset of its own class, registered for form files, under a flag
// no other row has.
TEST(DatasetDrivers, EachRowMakesItsClassUnderItsOwnFlag) {
    std::set<std::string> flags;
    for (const TDatasetDriver& driver : DatasetDrivers()) {
        SCOPED_TRACE(driver.Flag);
        EXPECT_TRUE(flags.insert(driver.Flag).second);
        EXPECT_EQ(FindDatasetDriver(driver.Flag), &driver);
        TComponent owner(nullptr);
        TDataSet* data = driver.Make(&owner, "source");
        EXPECT_EQ(&data->ClassType(), &driver.ClassInfo());
        EXPECT_EQ(data->Owner(), &owner);
        EXPECT_FALSE(data->Active());
        EXPECT_EQ(GetClass(driver.ClassInfo().Name().bytes()), &driver.ClassInfo());
    }
    EXPECT_EQ(FindDatasetDriver("--none"), nullptr);
}

}  // namespace
}  // namespace scribpak
