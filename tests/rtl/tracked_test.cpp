#include "platform/rtl/tracked.h"

#include <gtest/gtest.h>

#include "tests/support/expect_error.h"
#include "tests/support/test_components.h"

namespace scribpak::test {
namespace {

TEST(Tracked, HandleOutlivesItsObject) {
    TTestForm owner(nullptr);
    Tracked<TTestItem> wait;
    EXPECT_FALSE(wait.Assigned());
    EXPECT_THROW(wait->Caption(), EInvalidOperation);

    wait = new TTestItem(&owner);
    wait->setCaption("first");
    EXPECT_TRUE(wait.IsAlive());
    wait->Free();

    EXPECT_TRUE(wait.Assigned());  // like a plain pointer, still non-null
    EXPECT_FALSE(wait.IsAlive());
    EXPECT_ERROR(wait->Caption(), EInvalidOperation, "access to a freed object of class TTestItem");

    wait = new TTestItem(&owner);  // a new window in the same handle
    EXPECT_TRUE(wait.IsAlive());
    EXPECT_EQ(wait->Caption(), AnsiString(""));
}

TEST(Tracked, ObjectFreedWithItsOwner) {
    auto* owner = new TTestForm(nullptr);
    Tracked<TTestItem> first = new TTestItem(owner);
    Tracked<TTestItem> copy = first;
    Tracked<TTestItem> second = new TTestItem(owner);
    delete owner;
    EXPECT_FALSE(first.IsAlive());
    EXPECT_FALSE(copy.IsAlive());
    EXPECT_FALSE(second.IsAlive());
    EXPECT_THROW(*second, EInvalidOperation);
}

}  // namespace
}  // namespace scribpak::test
