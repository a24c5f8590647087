// TDataSet: the base of every dataset, walked forward record by record.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/db/datalink.h"
#include "platform/db/field.h"
#include "platform/db/fieldvalue.h"
#include "platform/rtl/classes.h"

namespace scribpak {

// The base keeps the state (open, record number, end of data, fields, disabled controls,
// links); a driver supplies the records through the protected virtuals below.
//
// Records: after Open and after First the dataset stands on its first record (RecNo 1), or,
// when it has none, Bof, Eof and IsEmpty are True and RecNo is 0. Next moves on by one record
// (RecNo + 1); Next from the last record sets Eof, keeps RecNo at the last record's number and
// leaves no current record (fields read Null). Next at Eof does nothing.
//
// A closed dataset reads Eof, Bof and IsEmpty True; First, Next, RecNo, RecordCount and field
// values raise EDatabaseError saying what was asked of which dataset.
//
// Writing a driver:
// - DoOpen opens the source and defines the fields with DefineField, in column order. If it
//   throws, it undoes its own work; the base drops the fields it defined and stays closed.
// - DoFirst goes to the first record and says whether there is one. It is called right after
//   DoOpen and again on every First, so a forward-only driver may run its query again.
// - DoNext goes to the following record and says whether there is one. After it returns false
//   it is not called again until DoFirst.
// - GetFieldValue(index) gives a field of the current record; only called while there is one.
//   GetFieldText gives its text (AsString); a driver that has it at hand may give it instead.
// - DoRecordCount gives the number of records, or -1 when the driver cannot count them.
// - DoClose releases what DoOpen took. The base calls it from Close; a driver's destructor
//   calls Close() itself, since the base destructor can no longer reach the driver.
// Failures raise EDatabaseError naming the dataset and what failed. A driver with a client
// library of its own is a target of its own in platform/db/CMakeLists.txt (as db_sqlite is); one
// that the command line offers adds its row to the table of platform/db/drivers.cpp.
class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* owner = nullptr);
    ~TDataSet() override;

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    void Open();   // EDatabaseError when already open
    void Close();  // nothing when already closed
    // Published "Active". Set while a form file is read, the dataset opens in Loaded.
    bool Active() const { return active_; }
    void setActive(bool value);  // opens or closes when the value changes
    void Loaded() override;

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField* Fields(int index) const;                    // from 0; EDatabaseError out of range
    TField* FieldByName(const AnsiString& name) const;  // case-insensitive; EDatabaseError
    TField* FindField(const AnsiString& name) const;    // nullptr when there is none

    void First();
    void Next();
    bool Eof() const { return !active_ || eof_; }
    bool Bof() const { return !active_ || bof_; }
    int RecNo() const;
    int RecordCount() const;  // -1 when the driver cannot count
    bool IsEmpty() const { return !active_ || empty_; }

    // Disabling nests: controls are enabled again when every DisableControls has had its
    // EnableControls. An EnableControls too many is ignored.
    void DisableControls() { ++disableCount_; }
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // A promise, from the next First (or Open) on, to read fields only on the records whose
    // number (RecNo) wanted accepts, so that a driver may leave the others' values unmade: a
    // sharded run that walks every record but fills only its own. A driver that did raises
    // EDatabaseError when a field of another record is read. Empty (the default): every record.
    // wanted may be called on any thread, while the dataset is open.
    void setWantedRecords(std::function<bool(int recNo)> wanted) {
        wantedRecords_ = std::move(wanted);
    }

    // How messages name the dataset, in the words of a program that made it from its user's
    // ("--csv data.csv"); empty (the default): "dataset 'Name'", or its class without a name.
    const AnsiString& Description() const { return description_; }
    void setDescription(const AnsiString& value) { description_ = value; }

protected:
    virtual void DoOpen() = 0;
    virtual void DoClose() {}
    virtual bool DoFirst() = 0;
    virtual bool DoNext() = 0;
    virtual int DoRecordCount() const { return -1; }
    virtual FieldValue GetFieldValue(int index) const = 0;
    virtual AnsiString GetFieldText(int index, TFieldType type) const {
        return GetFieldValue(index).ToString(type);
    }

    // A new field at the end of Fields. Fields defined while the dataset is open (in DoOpen) are
    // removed again by Close; fields defined while it is closed stay. EDatabaseError when the
    // name is empty or already used (case-insensitive).
    TField& DefineField(const AnsiString& name, TFieldType type);

    // Description, else "dataset 'Name'" (the class name when the dataset has no name), for
    // messages.
    AnsiString Described() const;
    // EDatabaseError "Cannot <what> of <dataset>: the dataset is closed" unless open.
    void CheckActive(const AnsiString& what) const;
    // What setWantedRecords was last given.
    const std::function<bool(int)>& WantedRecords() const { return wantedRecords_; }

private:
    friend class TField;
    friend class TDataLink;

    void OpenCursor();
    void DropOpenFields();
    void MovedTo(bool hasRecord, bool first);
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);
    template <class Event>
    void Tell(Event event);

    std::vector<std::unique_ptr<TField>> fields_;
    std::size_t fieldsKeptOnClose_ = 0;
    std::vector<TDataLink*> links_;
    int notifying_ = 0;  // links removed while notifying are cleared, then erased afterwards
    int disableCount_ = 0;
    int recNo_ = 0;
    bool active_ = false;
    bool opening_ = false;  // in DoOpen: the fields it defines go again at Close
    bool streamedActive_ = false;
    bool bof_ = true;
    bool eof_ = true;
    bool empty_ = true;
    AnsiString description_;
    std::function<bool(int)> wantedRecords_;
};

}  // namespace scribpak
