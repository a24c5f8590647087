// A dataset showing some of the records of another, in the other's order: those a selector
// takes. A sharded run fills its report from one, so the report makes only the shard's records.
#pragma once

#include <functional>

#include "platform/db/dataset.h"

namespace scribpak::cli {

// Decides which records of the source are shown.
class RecordSelector {
public:
    virtual ~RecordSelector() = default;
    // The source is walked again from its first record.
    virtual void restart() = 0;
    // Whether the record the source stands on, at position (from 1), is shown. Asked of every
    // record, in order, taken or not.
    virtual bool take(int position) = 0;
    // How many records of a source of records are shown, or -1 when that is not known.
    virtual int count(int records) const = 0;
    // The positions whose fields take() and the records shown may read, callable on any
    // thread, so that the source may leave the others unread; empty when any may be read.
    virtual std::function<bool(int position)> readable() const { return {}; }
};

// The fields are the source's, by name, type and label; the source is opened with this one when
// it is closed, and stays open after. Neither the source nor the selector is owned. Opening it
// has the source read fields only where the selector says they are read (setWantedRecords), for
// as long as the source is not told otherwise.
class TRecordSelection : public TDataSet {
public:
    TRecordSelection(TDataSet& source, RecordSelector& selector);
    ~TRecordSelection() override;

    // The position in the source of the current record (from 1).
    int SourcePosition() const { return source_.RecNo(); }

protected:
    void DoOpen() override;
    bool DoFirst() override;
    bool DoNext() override;
    int DoRecordCount() const override;
    FieldValue GetFieldValue(int index) const override;

private:
    bool SkipToTaken();

    TDataSet& source_;
    RecordSelector& selector_;
};

}  // namespace scribpak::cli
