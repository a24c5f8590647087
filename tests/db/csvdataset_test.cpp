#include "platform/db/csvdataset.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/typinfo.h"
#include "tests/db/walk.h"
#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"

namespace scribpak {
namespace {

using namespace std::string_literals;
using scribpak::testing::TempDir;
using testing::Rows;
using testing::Walk;

struct CsvFile : ::testing::Test {
    CsvFile() { csv.setName("Sales"); }

    void Write(const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
        csv.setFileName(AnsiString::FromAnsiBytes(path));
    }
    std::vector<AnsiString> FieldNames() const {
        std::vector<AnsiString> names;
        for (int i = 0; i < csv.FieldCount(); ++i) names.push_back(csv.Fields(i)->FieldName());
        return names;
    }

    TempDir dir;
    std::string path = dir.file("sales.csv");
    TCsvDataSet csv;
};

TEST_F(CsvFile, ReadsQuotesCommasAndLineBreaks) {
    Write("\xEF\xBB\xBFid,city,note\r\n"
          "1,\xE5\x8C\x97\xE4\xBA\xAC,\"a, b\"\r\n"
          "2,\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n"
          "3,,\r\n"
          "\r\n"
          "4,\"\",last");
    csv.Open();
    EXPECT_EQ(FieldNames(), (std::vector<AnsiString>{"id", "city", "note"}));
    for (int i = 0; i < csv.FieldCount(); ++i) EXPECT_EQ(csv.Fields(i)->DataType(), ftString);
    const Rows expected = {{"1", AnsiString(u8"北京"), "a, b"},
                           {"2", "say \"hi\"", "two\r\nlines"},
                           {"3", "", ""},
                           {"4", "", "last"}};
    EXPECT_EQ(Walk(csv), expected);
    EXPECT_EQ(Walk(csv), expected);  // First reads the file again
    EXPECT_EQ(csv.RecordCount(), 4);
    EXPECT_EQ(csv.RecNo(), 4);
}

TEST_F(CsvFile, EncodingsAndDelimiters) {
    struct Case {
        std::string bytes;
        const char* encoding;
        const char* delimiter;
        Rows rows;  // the header first
    };
    const std::vector<Case> cases = {
        {"city\n\xB1\xB1\xBE\xA9\n", "GBK", ",", {{"city"}, {AnsiString(u8"北京")}}},
        {"a;b\n1;2,5\n", "UTF-8", ";", {{"a", "b"}, {"1", "2,5"}}},
        {"a\tb\n\"x\ty\"\t2\n", "utf8", "\t", {{"a", "b"}, {"x\ty", "2"}}},
        {"name|city\n\xC0\xEE|\xC9\xCF\xBA\xA3\n", "GB18030", "|",
         {{"name", "city"}, {AnsiString(u8"李"), AnsiString(u8"上海")}}},
        {"\xFF\xFE" "a\0,\0b\0\n\0" "1\0,\0" "2\0"s, "UTF-16", ",", {{"a", "b"}, {"1", "2"}}},
    };
    for (const Case& c : cases) {
        Write(c.bytes);
        csv.setEncoding(AnsiString::FromAnsiBytes(c.encoding));
        csv.setDelimiter(AnsiString::FromAnsiBytes(c.delimiter));
        csv.Open();
        EXPECT_EQ(FieldNames(), c.rows[0]) << c.encoding;
        EXPECT_EQ(Walk(csv), Rows(c.rows.begin() + 1, c.rows.end())) << c.encoding;
        csv.Close();
    }
}

TEST_F(CsvFile, EmptyAndRepeatedHeaderNames) {
    Write("name,, name ,Name,Field2\n1,2,3,4,5\n");
    csv.Open();
    EXPECT_EQ(FieldNames(), (std::vector<AnsiString>{"name", "Field2", "name_1", "Name_2", "Field2_1"}));
}

TEST_F(CsvFile, ShortRecordsReadTheirMissingValuesEmptyAndAreCounted) {
    Write("a,b,c\n1,2,3\n4\n\"multi\nline\",5\n6,7,8\n");
    csv.Open();
    std::vector<std::string> rows;
    for (csv.First(); !csv.Eof(); csv.Next())
        rows.push_back(csv.Fields(0)->AsString().ToUtf8() + "|" + csv.Fields(1)->AsString().ToUtf8() + "|" +
                       csv.Fields(2)->AsString().ToUtf8());
    EXPECT_EQ(rows, (std::vector<std::string>{"1|2|3", "4||", "multi\nline|5|", "6|7|8"}));
    EXPECT_EQ(csv.ShortRecords(), 2);
    EXPECT_EQ(csv.FirstShortLine(), 3);
    csv.First();  // a new walk counts again
    EXPECT_EQ(csv.ShortRecords(), 0);
}

TEST_F(CsvFile, MalformedRowsNameTheirLine) {
    struct Case {
        const char* bytes;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {"a,b\n1,\"x\n2,3\n", {"line 2", "quoted field is not closed"}},
        {"a,b\n1,\"x\"y\n", {"line 2", "follows the closing quote"}},
        {"a,b\n1,x\"y\n", {"line 2", "quote inside a field"}},
        {"a,b\n1,2\n3,4,5\n", {"line 3", "3 fields where the header has 2"}},
        {"a,b\n\"multi\nline\",2\n3,4,\n", {"line 4", "3 fields where the header has 2"}},
        {"a\nok\n\xFF\xFE\n", {"line 3", "not valid UTF-8"}},
        {"a\nok\n\xE5\x8C", {"line 3", "not valid UTF-8"}},  // cut in the middle of a character
        {"", {"no header row"}},
    };
    for (const Case& c : cases) {
        Write(c.bytes);
        try {
            csv.Open();
            Walk(csv);
            ADD_FAILURE() << c.said[0] << ": no exception";
        } catch (const EDatabaseError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("dataset 'Sales'"), std::string::npos) << message;
            EXPECT_NE(message.find("sales.csv"), std::string::npos) << message;
            for (const std::string& part : c.said)
                EXPECT_NE(message.find(part), std::string::npos) << message;
        }
        csv.Close();
    }
}

TEST_F(CsvFile, SettingsThatCannotOpen) {
    Write("a\n1\n");
    struct Case {
        const char* fileName;
        const char* encoding;
        const char* delimiter;
        const char* said;
    };
    const std::string missing = dir.file("missing.csv");
    for (const Case& c : {Case{path.c_str(), "KLINGON-8", ",", "unknown encoding 'KLINGON-8'"},
                          Case{missing.c_str(), "UTF-8", ",", "does not exist"},
                          Case{"", "UTF-8", ",", "FileName is empty"},
                          Case{path.c_str(), "UTF-8", ";;", "Delimiter ';;'"},
                          Case{path.c_str(), "UTF-8", "\"", "Delimiter"}}) {
        csv.setFileName(AnsiString::FromAnsiBytes(c.fileName));
        csv.setEncoding(AnsiString::FromAnsiBytes(c.encoding));
        csv.setDelimiter(AnsiString::FromAnsiBytes(c.delimiter));
        EXPECT_ERROR(csv.Open(), EDatabaseError, HasSubstr(c.said));
        EXPECT_FALSE(csv.Active());
    }
}

TEST_F(CsvFile, StreamsRecords) {
    // A reader that took the whole file first would fail at Open, on the last line.
    std::string bytes = "n,text\n";
    for (int i = 1; i <= 100000; ++i) bytes += std::to_string(i) + ",\"row\"\n";
    Write(bytes + "\"unclosed\n");
    csv.Open();
    EXPECT_ERROR(while (!csv.Eof()) csv.Next(), EDatabaseError, HasSubstr("line 100002"));
    EXPECT_EQ(csv.RecNo(), 100000);
    EXPECT_EQ(csv.Fields(0)->AsString(), AnsiString("100000"));
}

TEST_F(CsvFile, CountIsMinusOneWhenTheFileCannotBeCounted) {
    Write("a\n1\n\"2\n");
    csv.Open();
    EXPECT_EQ(csv.RecordCount(), -1);
    EXPECT_EQ(csv.Fields(0)->AsString(), AnsiString("1"));
}

TEST_F(CsvFile, PublishedAndRegistered) {
    const TClassInfo& info = FindClass("TCsvDataSet");
    EXPECT_EQ(&info, &TCsvDataSet::ClassInfo());
    EXPECT_EQ(info.FindProperty("Encoding")->Default(), TPropValue(AnsiString("UTF-8")));
    EXPECT_EQ(info.FindProperty("Delimiter")->Default(), TPropValue(AnsiString(",")));
    std::unique_ptr<TComponent> made(info.Create(nullptr));
    SetPropValue(made.get(), "FileName", AnsiString::FromAnsiBytes(path));
    EXPECT_EQ(static_cast<TCsvDataSet*>(made.get())->FileName(), AnsiString::FromAnsiBytes(path));
}

}  // namespace
}  // namespace scribpak
