/*
 * Checks the cursor rules of TDataSet on two sources: Numbers, which counts the driver calls it
 * gets, and a TMemDataSet that MemNumbers fills with the same rows. CheckWalk puts both through
 * one script, so a rule that holds for stored records must also hold for a forward-only driver.
 * Further tests cover opening, error texts and links, where Recorder logs notifications in the
 * order they arrive. A dataset has to be open before it is walked or its values are read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/memdataset.h"
#include "platform/rtl/exceptions.h"

namespace scribpak {
namespace {

// A forward-only driver over the numbers 1..records, as a query cursor would give them.
class Numbers : public TDataSet {
public:
    explicit Numbers(int records) : records_(records) {}
    // Closes while the Numbers part still exists; once the base destructor runs, a virtual call no
    // longer reaches this DoClose.
    ~Numbers() override { Close(); }

    int firstCalls = 0;
    int nextCalls = 0;
    int closeCalls = 0;
    bool failOpen = false;

protected:
    void DoOpen() override {
        DefineField("n", ftInteger);
        DefineField("label", ftString);
        // Thrown after both fields are defined, so a failed Open has something to clean up.
        if (failOpen) throw EDatabaseError("cannot reach the source");
    }
    void DoClose() override { ++closeCalls; }
    bool DoFirst() override {
        ++firstCalls;
        row_ = 1;
        return row_ <= records_;
    }
    // Steps first, then compares: with 2 records, row_ goes from 1 to 2 (true), then to 3 (false).
    bool DoNext() override {
        ++nextCalls;
        return ++row_ <= records_;
    }
    FieldValue GetFieldValue(int index) const override {
        if (index == 0) return row_;
        return AnsiString("row ") + IntToStr(row_);
    }

private:
    int records_;
    int row_ = 0;
};

std::unique_ptr<TMemDataSet> MemNumbers(int records) {
    auto data = std::make_unique<TMemDataSet>();
    data->AddField("n", ftInteger);
    data->AddField("label", ftString);
    for (int i = 1; i <= records; ++i) data->AppendRecord({i, AnsiString("row ") + IntToStr(i)});
    return data;
}

// Walks from First to Eof and gives the record numbers seen and the values of field "n".
std::vector<std::pair<int, std::int64_t>> Walk(TDataSet& data) {
    std::vector<std::pair<int, std::int64_t>> seen;
    for (data.First(); !data.Eof(); data.Next())
        seen.emplace_back(data.RecNo(), data.Fields(0)->AsInteger());
    return seen;
}

void CheckWalk(TDataSet& data, int records) {
    SCOPED_TRACE(std::to_string(records) + " records");
    data.Open();
    EXPECT_TRUE(data.Bof());
    EXPECT_EQ(data.Eof(), records == 0);
    EXPECT_EQ(data.IsEmpty(), records == 0);
    EXPECT_EQ(data.RecNo(), records == 0 ? 0 : 1);

    std::vector<std::pair<int, std::int64_t>> expected;
    for (int i = 1; i <= records; ++i) expected.emplace_back(i, i);
    EXPECT_EQ(Walk(data), expected);

    // Past the last record: no current record, the number of the last one.
    EXPECT_TRUE(data.Eof());
    // Bof stays true only for the empty set, which is at both ends at once; after walking 3
    // records it is false.
    EXPECT_EQ(data.Bof(), records == 0);
    EXPECT_EQ(data.RecNo(), records);
    EXPECT_TRUE(data.Fields(1)->IsNull());
    EXPECT_EQ(data.Fields(1)->AsString(), AnsiString(""));
    data.Next();
    EXPECT_TRUE(data.Eof());
    EXPECT_EQ(data.RecNo(), records);

    EXPECT_EQ(Walk(data), expected);  // First starts again
}

TEST(TDataSet, WalksZeroOneAndThreeRecords) {
    for (int records : {0, 1, 3}) {
        auto mem = MemNumbers(records);
        CheckWalk(*mem, records);
        EXPECT_EQ(mem->RecordCount(), records);

        Numbers cursor(records);
        CheckWalk(cursor, records);
        EXPECT_EQ(cursor.RecordCount(), -1);
        EXPECT_EQ(cursor.firstCalls, 3);  // Open, then each walk: the query runs again
        // With 3 records a walk calls DoNext three times, for rows 2, 3 and the failing 4, so two
        // walks make 6. The extra Next at Eof in CheckWalk must not reach the driver. With 0
        // records DoFirst already says no, and DoNext is not called.
        EXPECT_EQ(cursor.nextCalls, 2 * records);  // never again once it said there is no more
    }
}

TEST(TDataSet, DriverFieldsLastWhileOpen) {
    Numbers cursor(2);
    EXPECT_EQ(cursor.FieldCount(), 0);
    cursor.Open();
    ASSERT_EQ(cursor.FieldCount(), 2);
    EXPECT_EQ(cursor.FieldByName("LABEL")->AsString(), AnsiString("row 1"));
    EXPECT_EQ(cursor.FieldByName("label")->Index(), 1);
    cursor.Close();
    EXPECT_EQ(cursor.FieldCount(), 0);
    EXPECT_EQ(cursor.closeCalls, 1);
    cursor.Close();
    EXPECT_EQ(cursor.closeCalls, 1);
    cursor.setActive(true);
    // Setting Active to the value it already has does nothing, whereas a second Open throws.
    cursor.setActive(true);
    EXPECT_TRUE(cursor.Active());
    EXPECT_EQ(cursor.FieldCount(), 2);
}

TEST(TDataSet, ActiveReadFromAFormFileOpensWhenLoaded) {
    auto data = MemNumbers(1);
    // While loading, setActive(true) is only remembered; Loaded then does the opening.
    data->SetLoading(true);
    data->setActive(true);
    EXPECT_FALSE(data->Active());
    data->Loaded();
    EXPECT_TRUE(data->Active());
    EXPECT_EQ(data->Fields(0)->AsInteger(), 1);
}

TEST(TDataSet, FailedOpenLeavesItClosed) {
    Numbers cursor(2);
    cursor.failOpen = true;
    EXPECT_THROW(cursor.Open(), EDatabaseError);
    EXPECT_FALSE(cursor.Active());
    EXPECT_EQ(cursor.FieldCount(), 0);
    cursor.failOpen = false;
    cursor.Open();
    // A count of 2 after the retry shows that the fields of the failed attempt were dropped and
    // not added to.
    EXPECT_EQ(cursor.FieldCount(), 2);
}

std::string MessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const EDatabaseError& e) {
        return e.what();
    }
    // Holds none of the words the callers search for, so a call that fails to throw shows up as a
    // failed check. Other exception types pass through and fail the test.
    return "(no EDatabaseError)";
}

TEST(TDataSet, ErrorsSayWhatFailedOnWhat) {
    auto data = MemNumbers(1);
    data->setName("Orders");

    // Closed: no values, no moving, no counting.
    for (const auto& [call, words] : std::vector<std::pair<std::function<void()>, std::string>>{
             {[&] { data->First(); }, "first record"},
             {[&] { data->Next(); }, "next record"},
             {[&] { data->RecNo(); }, "record number"},
             {[&] { data->RecordCount(); }, "count"},
             {[&] { data->Fields(1)->AsString(); }, "field 'label'"},
         }) {
        // Fields(1) itself works on the closed dataset, since fields made by AddField exist before
        // Open; it is reading the value that throws.
        std::string message = MessageOf(call);
        EXPECT_NE(message.find(words), std::string::npos) << message;
        EXPECT_NE(message.find("'Orders'"), std::string::npos) << message;
        EXPECT_NE(message.find("closed"), std::string::npos) << message;
    }
    // The state queries answer true on a closed dataset and do not throw, so a loop on !Eof()
    // simply does not start.
    EXPECT_TRUE(data->Eof());
    EXPECT_TRUE(data->Bof());
    EXPECT_TRUE(data->IsEmpty());

    data->Open();
    EXPECT_NE(MessageOf([&] { data->Open(); }).find("already open"), std::string::npos);
    EXPECT_TRUE(data->Active());

    std::string range = MessageOf([&] { data->Fields(2); });
    EXPECT_NE(range.find("index 2"), std::string::npos) << range;
    EXPECT_NE(range.find("2 fields"), std::string::npos) << range;
    EXPECT_NE(MessageOf([&] { data->Fields(-1); }).find("index -1"), std::string::npos);

    std::string unknown = MessageOf([&] { data->FieldByName("price"); });
    EXPECT_NE(unknown.find("'price'"), std::string::npos) << unknown;
    EXPECT_NE(unknown.find("'Orders'"), std::string::npos) << unknown;
    EXPECT_EQ(data->FindField("price"), nullptr);
}

TEST(TDataSet, UnnamedDataSetIsNamedByItsClass) {
    TMemDataSet data;
    EXPECT_NE(MessageOf([&] { data.First(); }).find("'TMemDataSet'"), std::string::npos);
}

// Records what its dataset tells it.
struct Recorder : TDataLink {
    std::vector<std::string> events;
    std::function<void()> onRecord;
    void ActiveChanged() override { events.push_back("active"); }
    void RecordChanged() override {
        events.push_back("record");
        if (onRecord) onRecord();
    }
    void DataSetChanged() override { events.push_back("changed"); }
};

using Events = std::vector<std::string>;

TEST(TDataSet, DisabledControlsNestAndLinksHearOnceWhenEnabled) {
    auto data = MemNumbers(3);
    Recorder link;
    link.setDataSet(data.get());
    data->Open();
    data->Next();
    // Open sends only "active", although it also lands on the first record; the single "record"
    // comes from Next.
    EXPECT_EQ(link.events, (Events{"active", "record"}));

    link.events.clear();
    data->DisableControls();
    data->DisableControls();
    EXPECT_TRUE(data->ControlsDisabled());
    data->Next();
    data->First();
    data->EnableControls();
    EXPECT_TRUE(data->ControlsDisabled());
    EXPECT_TRUE(link.events.empty());
    data->EnableControls();
    EXPECT_FALSE(data->ControlsDisabled());
    // Two moves were made under two nested disables, yet the link hears one "changed", and only
    // from the EnableControls that matches the first disable.
    EXPECT_EQ(link.events, (Events{"changed"}));

    link.events.clear();
    data->EnableControls();  // one too many: ignored
    EXPECT_FALSE(data->ControlsDisabled());
    data->Next();
    EXPECT_EQ(link.events, (Events{"record"}));

    // Opening and closing are told even while controls are disabled.
    link.events.clear();
    data->DisableControls();
    data->Close();
    EXPECT_EQ(link.events, (Events{"active"}));
    data->EnableControls();
}

TEST(TDataLink, LeavesAndOutlivesItsDataSet) {
    auto data = MemNumbers(3);
    data->Open();
    Recorder first, second;
    first.setDataSet(data.get());
    second.setDataSet(data.get());
    // The outcome depends on links being told in the order they attached: first hears the move and
    // detaches second before its turn, so second logs nothing.
    first.onRecord = [&] { second.setDataSet(nullptr); };  // a link leaving while links are told
    data->Next();
    EXPECT_EQ(first.events, (Events{"record"}));
    EXPECT_TRUE(second.events.empty());
    EXPECT_EQ(second.DataSet(), nullptr);

    {
        Recorder shortLived;
        shortLived.setDataSet(data.get());
    }
    // shortLived detached itself when it was destroyed; otherwise this move would call into a dead
    // object.
    data->Next();
    EXPECT_EQ(first.events.size(), 2u);

    // Destroys the dataset before its links, the reverse of the order at scope end. The links must
    // then hold null, and detaching again must not touch the dead dataset.
    data.reset();
    EXPECT_EQ(first.DataSet(), nullptr);
    first.setDataSet(nullptr);
}

}  // namespace
}  // namespace scribpak
