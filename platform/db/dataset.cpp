#include "platform/db/dataset.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"

namespace scribpak {

const TClassInfo& TDataSet::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TDataSet, TComponent>("TDataSet")
        .Property("Active", &TDataSet::Active, &TDataSet::setActive).Default(false);
    return info;
}

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() {
    for (TDataLink* link : links_)
        if (link) link->dataSet_ = nullptr;
}

AnsiString TDataSet::Described() const {
    if (!description_.IsEmpty()) return description_;
    AnsiString name = Name().IsEmpty() ? AnsiString(ClassName()) : Name();
    return AnsiString("dataset '") + name + "'";
}

void TDataSet::CheckActive(const AnsiString& what) const {
    if (!active_)
        throw EDatabaseError(AnsiString("cannot ") + what + " of " + Described() +
                             ": the dataset is closed");
}

void TDataSet::Open() {
    if (active_)
        throw EDatabaseError(AnsiString("cannot open ") + Described() + ": it is already open");
    opening_ = true;
    try {
        DoOpen();
    } catch (...) {
        opening_ = false;
        DropOpenFields();
        throw;
    }
    opening_ = false;
    active_ = true;
    try {
        MovedTo(DoFirst(), true);
    } catch (...) {
        Close();
        throw;
    }
    Tell(&TDataLink::ActiveChanged);
}

void TDataSet::Close() {
    if (!active_) return;
    active_ = false;
    bof_ = eof_ = empty_ = true;
    recNo_ = 0;
    // The fields go even when the driver fails to close, and the links hear of it either way.
    try {
        DoClose();
    } catch (...) {
        DropOpenFields();
        Tell(&TDataLink::ActiveChanged);
        throw;
    }
    DropOpenFields();
    Tell(&TDataLink::ActiveChanged);
}

void TDataSet::setActive(bool value) {
    if (ComponentState().Contains(csLoading)) {
        streamedActive_ = value;
        return;
    }
    if (value == active_) return;
    if (value)
        Open();
    else
        Close();
}

void TDataSet::Loaded() {
    TComponent::Loaded();
    if (streamedActive_) setActive(true);
}

void TDataSet::DropOpenFields() { fields_.resize(fieldsKeptOnClose_); }

TField& TDataSet::DefineField(const AnsiString& name, TFieldType type) {
    if (name.IsEmpty())
        throw EDatabaseError(AnsiString("cannot define a field without a name in ") + Described());
    if (FindField(name))
        throw EDatabaseError(AnsiString("duplicate field name '") + name + "' in " + Described());
    fields_.push_back(std::make_unique<TField>(*this, name, type, FieldCount()));
    if (!active_ && !opening_) fieldsKeptOnClose_ = fields_.size();
    return *fields_.back();
}

TField* TDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(AnsiString("field index ") + IntToStr(index) + " out of range in " +
                             Described() + ", which has " + IntToStr(FieldCount()) + " fields");
    return fields_[index].get();
}

TField* TDataSet::FindField(const AnsiString& name) const {
    for (const auto& field : fields_)
        if (AnsiSameText(field->FieldName(), name)) return field.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const AnsiString& name) const {
    if (TField* field = FindField(name)) return field;
    throw EDatabaseError(AnsiString("field '") + name + "' not found in " + Described());
}

void TDataSet::MovedTo(bool hasRecord, bool first) {
    if (first) {
        empty_ = !hasRecord;
        bof_ = true;
        recNo_ = hasRecord ? 1 : 0;
    } else {
        bof_ = false;
        if (hasRecord) ++recNo_;
    }
    eof_ = !hasRecord;
}

void TDataSet::First() {
    CheckActive("move to the first record");
    MovedTo(DoFirst(), true);
    if (!ControlsDisabled()) Tell(&TDataLink::RecordChanged);
}

void TDataSet::Next() {
    CheckActive("move to the next record");
    if (eof_) return;
    MovedTo(DoNext(), false);
    if (!ControlsDisabled()) Tell(&TDataLink::RecordChanged);
}

int TDataSet::RecNo() const {
    CheckActive("read the record number");
    return recNo_;
}

int TDataSet::RecordCount() const {
    CheckActive("count the records");
    return DoRecordCount();
}

void TDataSet::EnableControls() {
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0) Tell(&TDataLink::DataSetChanged);
}

void TDataSet::AddLink(TDataLink* link) { links_.push_back(link); }

void TDataSet::RemoveLink(TDataLink* link) {
    auto it = std::find(links_.begin(), links_.end(), link);
    if (it == links_.end()) return;
    if (notifying_ > 0)
        *it = nullptr;
    else
        links_.erase(it);
}

template <class Event>
void TDataSet::Tell(Event event) {
    ++notifying_;
    struct Done {
        TDataSet* self;
        ~Done() {
            if (--self->notifying_ == 0) std::erase(self->links_, nullptr);
        }
    } done{this};
    // Links may join or leave while being told; index, since the vector may grow.
    for (std::size_t i = 0; i < links_.size(); ++i)
        if (TDataLink* link = links_[i]) (link->*event)();
}

TDataLink::~TDataLink() { setDataSet(nullptr); }

void TDataLink::setDataSet(TDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet_) dataSet_->RemoveLink(this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->AddLink(this);
}

}  // namespace scribpak
