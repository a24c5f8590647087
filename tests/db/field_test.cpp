#include <gtest/gtest.h>

#include "platform/db/memdataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/support/expect_error.h"

namespace scribpak {
namespace {

// A one-field, one-record dataset holding value, open on that record.
struct OneValue {
    OneValue(TFieldType type, const FieldValue& value) {
        data.setName("Orders");
        data.AddField("Amount", type);
        data.AppendRecord({value});
        data.Open();
    }
    TField& field() { return *data.Fields(0); }
    TMemDataSet data;
};

TEST(TField, AsStringFormatsAsTheFrameworkDoes) {
    const TDateTime date = EncodeDate(2024, 3, 5);
    const TDateTime time = EncodeTime(14, 7, 9, 0);
    struct Case {
        TFieldType type;
        FieldValue value;
        AnsiString text;
    } cases[] = {
        {ftInteger, 42, "42"},
        {ftInteger, -7, "-7"},
        {ftLargeint, std::int64_t{9007199254740993}, "9007199254740993"},
        {ftFloat, 0.0, "0"},
        {ftFloat, 1E20, "1E20"},
        {ftFloat, 0.1, "0.1"},
        {ftFloat, 123.456, "123.456"},
        {ftFloat, -1.5E-7, "-1.5E-7"},
        {ftFloat, 2.0, "2"},
        {ftBoolean, true, "True"},
        {ftBoolean, false, "False"},
        {ftString, u8"统计", u8"统计"},
        {ftString, "", ""},
        {ftDate, FieldValue::DateTime(date), "2024-03-05"},
        {ftTime, FieldValue::DateTime(time), "14:07:09"},
        {ftDateTime, FieldValue::DateTime(date + time), "2024-03-05 14:07:09"},
        // A report's column of date and time shows one form: midnight keeps its time.
        {ftDateTime, FieldValue::DateTime(date), "2024-03-05 00:00:00"},
        {ftInteger, FieldValue::Null(), ""},
        {ftFloat, FieldValue::Null(), ""},
        {ftDate, FieldValue::Null(), ""},
    };
    for (const Case& c : cases) {
        OneValue one(c.type, c.value);
        EXPECT_EQ(one.field().AsString(), c.text)
            << FieldTypeName(c.type).c_str() << " " << c.text.ToUtf8();
        EXPECT_EQ(one.field().IsNull(), c.value.IsNull()) << c.text.ToUtf8();
    }
}

TEST(TField, AsStringFollowsTheShortDateFormat) {
    const AnsiString saved = FormatSettings.ShortDateFormat;
    FormatSettings.ShortDateFormat = "dd/mm/yyyy";
    OneValue one(ftDate, FieldValue::DateTime(EncodeDate(2024, 3, 5)));
    EXPECT_EQ(one.field().AsString(), AnsiString("05/03/2024"));
    FormatSettings.ShortDateFormat = saved;
}

TEST(TField, NamesAndLabels) {
    TMemDataSet data;
    TField& field = data.AddField("qty", ftInteger);
    EXPECT_EQ(field.FieldName(), AnsiString("qty"));
    EXPECT_EQ(field.DisplayLabel(), AnsiString("qty"));
    EXPECT_EQ(field.DisplayName(), AnsiString("qty"));
    field.setDisplayLabel(u8"数量");
    EXPECT_EQ(field.DisplayLabel(), AnsiString(u8"数量"));
    EXPECT_EQ(field.DisplayName(), AnsiString(u8"数量"));
    EXPECT_EQ(field.FieldName(), AnsiString("qty"));
    EXPECT_EQ(data.AddField("price", ftFloat).Index(), 1);
}

TEST(TField, ConvertsBetweenTypes) {
    OneValue text(ftString, " 12 ");
    EXPECT_EQ(text.field().AsInteger(), 12);
    EXPECT_DOUBLE_EQ(text.field().AsFloat(), 12.0);

    OneValue real(ftFloat, 2.5);
    EXPECT_EQ(real.field().AsInteger(), 2);  // half to even
    EXPECT_TRUE(real.field().AsBoolean());

    OneValue stamp(ftString, "2024-03-05 14:07:09");
    EXPECT_DOUBLE_EQ(stamp.field().AsDateTime(), EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));

    OneValue null(ftInteger, FieldValue::Null());
    EXPECT_EQ(null.field().AsInteger(), 0);
    EXPECT_EQ(null.field().AsFloat(), 0.0);
    EXPECT_FALSE(null.field().AsBoolean());
    EXPECT_EQ(null.field().AsDateTime(), 0.0);
}

TEST(TField, FailedConversionNamesTheFieldAndTheText) {
    OneValue one(ftString, "abc");
    EXPECT_ERROR(one.field().AsInteger(), EConvertError,
                 AllOf(HasSubstr("'Amount'"), HasSubstr("'Orders'"), HasSubstr("'abc'")));
    EXPECT_THROW(one.field().AsFloat(), EConvertError);
    EXPECT_THROW(one.field().AsBoolean(), EConvertError);
    EXPECT_THROW(one.field().AsDateTime(), EConvertError);
}

TEST(FieldValue, TextsReadAsBooleans) {
    for (const char* yes : {"True", "true", "T", "yes", "Y", "1"})
        EXPECT_TRUE(FieldValue(AnsiString::FromAnsiBytes(yes)).ToBoolean()) << yes;
    for (const char* no : {"False", "FALSE", "f", "No", "n", "0", ""})
        EXPECT_FALSE(FieldValue(AnsiString::FromAnsiBytes(no)).ToBoolean()) << no;
    EXPECT_THROW(FieldValue("2").ToBoolean(), EConvertError);
}

TEST(FieldValue, TextsReadAsDates) {
    const TDateTime day = EncodeDate(2024, 2, 29);
    EXPECT_DOUBLE_EQ(FieldValue("2024-02-29").ToDateTime(), day);
    EXPECT_DOUBLE_EQ(FieldValue("2024-02-29T08:30").ToDateTime(), day + EncodeTime(8, 30, 0, 0));
    EXPECT_DOUBLE_EQ(FieldValue("2024-02-29 08:30:15.250").ToDateTime(),
                     day + EncodeTime(8, 30, 15, 250));
    EXPECT_DOUBLE_EQ(FieldValue("23:59:59").ToDateTime(), EncodeTime(23, 59, 59, 0));
    for (const char* bad : {"2023-02-29", "2024-13-01", "2024-1-01", "24:00", "12:60", "2024-02-29 8:30",
                            "2024-02-29 08:30:", "yesterday", ""})
        EXPECT_THROW(FieldValue(AnsiString::FromAnsiBytes(bad)).ToDateTime(), EConvertError) << bad;
}

TEST(FieldValue, IntegerOutOfRangeFails) {
    EXPECT_THROW(FieldValue(1E300).ToInteger(), EConvertError);
    EXPECT_THROW(FieldValue("99999999999999999999").ToInteger(), EConvertError);
    EXPECT_EQ(FieldValue("-9223372036854775808").ToInteger(), INT64_MIN);
}

}  // namespace
}  // namespace scribpak
