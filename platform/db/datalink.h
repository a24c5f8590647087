// TDataLink: an observer of a dataset, the base of data-aware controls.
#pragma once

namespace scribpak {

class TDataSet;

// A link joins a dataset with setDataSet and leaves it with setDataSet(nullptr) or when it is
// destroyed; a dataset destroyed first leaves its links with no dataset. What a link is told:
// - ActiveChanged: the dataset opened or closed (always, also while controls are disabled, so
//   that no link keeps fields that closing removed);
// - RecordChanged: the dataset moved to another record (First, Next), only while controls are
//   enabled;
// - DataSetChanged: once, when EnableControls enables controls again; anything may have
//   changed since they were disabled.
class TDataLink {
public:
    TDataLink() = default;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;
    virtual ~TDataLink();

    TDataSet* DataSet() const { return dataSet_; }
    void setDataSet(TDataSet* dataSet);

protected:
    virtual void ActiveChanged() {}
    virtual void RecordChanged() {}
    virtual void DataSetChanged() {}

private:
    friend class TDataSet;
    TDataSet* dataSet_ = nullptr;
};

}  // namespace scribpak
