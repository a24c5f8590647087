// Master and detail on an SQL driver: the detail query's parameters follow the master's record.
#pragma once

#include <gtest/gtest.h>

#include "platform/db/customquery.h"
#include "platform/db/memdataset.h"
#include "platform/rtl/exceptions.h"
#include "tests/db/walk.h"
#include "tests/support/expect_error.h"

namespace scribpak::testing {

// Opens master with the records n = 1 to count, for a detail query whose statement takes :n.
inline void OpenNumberedMaster(TMemDataSet& master, int count) {
    master.AddField("n", ftLargeint);
    for (int n = 1; n <= count; ++n) master.AppendRecord({FieldValue(n)});
    master.Open();
}

// query reads the orders table of the driver's test, whose customers are 北京商店 (id 1) and
// "x'; DROP TABLE orders; --" (id 3).
inline void ExpectRequeryFollowsTheMaster(TCustomQuery& query) {
    TMemDataSet master;
    master.AddField("Customer", ftString);
    for (const AnsiString& customer :
         {AnsiString(u8"北京商店"), AnsiString("x'; DROP TABLE orders; --"), AnsiString("nobody")})
        master.AppendRecord({FieldValue(customer)});
    master.Open();
    query.setSQL("SELECT id FROM orders WHERE customer = :customer ORDER BY id");
    query.setMaster(&master);
    EXPECT_THROW(query.Requery(), EDatabaseError);  // closed
    query.Open();
    const Rows expected[] = {{{"1"}}, {{"3"}}, {}};
    for (const Rows& rows : expected) {
        EXPECT_EQ(Walk(query), rows);
        master.Next();
        if (!master.Eof()) query.Requery();
    }
    // A Params line wins over the master's field.
    master.First();
    query.Params().Add("customer=x'; DROP TABLE orders; --");
    query.Requery();
    EXPECT_EQ(Walk(query), (Rows{{"3"}}));
    query.Close();

    // A number is bound as a number: an untyped column of numbers matches it.
    TMemDataSet numbers;
    numbers.AddField("n", ftLargeint);
    numbers.AppendRecord({FieldValue(2)});
    numbers.AppendRecord({FieldValue(1)});
    numbers.Open();
    query.Params().Clear();
    query.setMaster(&numbers);
    query.setSQL("SELECT x FROM (SELECT 1 AS x UNION ALL SELECT 2 AS x) AS t WHERE x = :n");
    query.Open();
    EXPECT_EQ(Walk(query), (Rows{{"2"}}));
    numbers.Next();
    query.Requery();
    EXPECT_EQ(Walk(query), (Rows{{"1"}}));
    query.Close();

    query.setMaster(&master);
    query.setSQL("SELECT id FROM orders WHERE id = :order_id");
    EXPECT_ERROR(
        query.Open(), EDatabaseError,
        HasSubstr("parameter 'order_id' has no value in Params nor a field of the master dataset"));
    query.setMaster(nullptr);
}

}  // namespace scribpak::testing
