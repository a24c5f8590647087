/*
 * Checks how TMemDataSet stores records and keeps its cursor. The Orders fixture describes three
 * fields and leaves the dataset closed; each of its tests appends records, opens and reads back
 * through Fields. The remaining tests build their own dataset, to pass one value of each listed
 * type through storage and to create the class by its registered name.
 */
#include "platform/db/memdataset.h"

#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/typinfo.h"
#include "tests/support/expect_error.h"

namespace scribpak {
namespace {

// The fixture is built anew for each test, so records do not carry over. It stays closed because
// AddField throws on an open dataset.
struct Orders : ::testing::Test {
    Orders() {
        data.setName("Orders");
        data.AddField("id", ftInteger);
        data.AddField("customer", ftString);
        data.AddField("amount", ftFloat);
    }
    TMemDataSet data;
};

TEST_F(Orders, StoresValuesAsTheFieldTypeSays) {
    // Each value is converted to its field's type on the way in: the text "12" becomes the integer
    // 12, the number 7 the text "7", and "2.5" the float 2.5.
    data.AppendRecord({"12", 7, "2.5"});
    data.AppendRecord({3});
    data.Open();
    EXPECT_EQ(data.Fields(0)->Value(), FieldValue(std::int64_t{12}));
    EXPECT_EQ(data.Fields(1)->Value(), FieldValue("7"));
    EXPECT_EQ(data.Fields(2)->Value(), FieldValue(2.5));
    data.Next();
    EXPECT_EQ(data.Fields(0)->AsInteger(), 3);
    EXPECT_TRUE(data.Fields(1)->IsNull());  // values left off are Null
    EXPECT_TRUE(data.Fields(2)->IsNull());
}

TEST_F(Orders, BadRecordKeepsNothing) {
    data.AppendRecord({1, "Li", 10.0});
    // The third value fails after two good ones, yet no part of the record may remain. The message
    // counts from 1 and includes the record being added, hence "record 2".
    EXPECT_ERROR(data.AppendRecord({2, "Wang", "ten"}), EConvertError,
                 AllOf(HasSubstr("record 2"), HasSubstr("'amount'"), HasSubstr("'ten'")));
    EXPECT_THROW(data.AppendRecord({1, "Li", 1.0, "extra"}), EDatabaseError);
    data.Open();
    EXPECT_EQ(data.RecordCount(), 1);
    data.Next();
    EXPECT_TRUE(data.Eof());
}

TEST_F(Orders, FieldsStayAcrossCloseAndOpen) {
    data.AppendRecord({1, "Li", 10.0});
    data.Open();
    EXPECT_THROW(data.AddField("note", ftString), EDatabaseError);
    data.Close();
    EXPECT_EQ(data.FieldCount(), 3);
    EXPECT_THROW(data.AddField("ID", ftString), EDatabaseError);  // names are case-insensitive
    EXPECT_THROW(data.AddField("", ftString), EDatabaseError);

    data.AddField("note", ftString);  // the record already there reads Null in it
    data.AppendRecord({2, "Wang", 5.0, "late"});
    data.Open();
    EXPECT_TRUE(data.FieldByName("note")->IsNull());
    data.Next();
    EXPECT_EQ(data.FieldByName("note")->AsString(), AnsiString("late"));
}

TEST_F(Orders, AppendingWhileOpenKeepsTheCurrentRecord) {
    data.Open();
    EXPECT_TRUE(data.IsEmpty());
    data.AppendRecord({1, "Li", 10.0});
    // Appending to an open, empty dataset does not move onto the new record; First is needed to
    // reach it.
    EXPECT_TRUE(data.Eof());
    EXPECT_EQ(data.RecordCount(), 1);
    data.First();
    EXPECT_EQ(data.RecNo(), 1);
    EXPECT_EQ(data.Fields(1)->AsString(), AnsiString("Li"));
    data.AppendRecord({2, "Wang", 5.0});
    EXPECT_EQ(data.Fields(1)->AsString(), AnsiString("Li"));
    data.Next();
    EXPECT_EQ(data.Fields(1)->AsString(), AnsiString("Wang"));
}

TEST(TMemDataSet, KeepsEveryTypeAndNull) {
    TMemDataSet data;
    const TFieldType types[] = {ftString, ftInteger, ftLargeint, ftFloat, ftBoolean,
                                ftDate,   ftTime,    ftDateTime, ftMemo,  ftBlob};
    // Fields are named after their types, and record below lists its values in this same order.
    for (TFieldType type : types) data.AddField(FieldTypeName(type), type);
    // The large integer needs more than 32 bits. The blob is built with an explicit length of 2,
    // since a plain C string would end at its leading zero byte.
    const std::vector<FieldValue> record = {"text",
                                            1,
                                            std::int64_t{1} << 40,
                                            0.25,
                                            true,
                                            FieldValue::DateTime(45000),
                                            FieldValue::DateTime(0.5),
                                            FieldValue::DateTime(45000.5),
                                            u8"备注",
                                            AnsiString::FromAnsiBytes(std::string("\0\1", 2))};
    data.AppendRecord(record);
    data.AppendRecord({});
    data.Open();
    for (int i = 0; i < data.FieldCount(); ++i) EXPECT_EQ(data.Fields(i)->Value(), record[i]) << i;
    data.Next();
    for (int i = 0; i < data.FieldCount(); ++i) EXPECT_TRUE(data.Fields(i)->IsNull()) << i;
}

TEST(TMemDataSet, IsInTheClassRegistry) {
    const TClassInfo& cls = FindClass("tmemdataset");
    // Created without an owner, so the unique_ptr is what deletes it.
    std::unique_ptr<TComponent> made(cls.Create(nullptr));
    auto* data = dynamic_cast<TMemDataSet*>(made.get());
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->InheritsFrom(TDataSet::ClassInfo()));
    SetPropValue(data, "Active", true);
    EXPECT_TRUE(data->Active());
    EXPECT_EQ(std::get<bool>(GetPropValue(data, "active")), true);
}

}  // namespace
}  // namespace scribpak
