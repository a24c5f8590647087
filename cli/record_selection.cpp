#include "cli/record_selection.h"

namespace scribpak::cli {

TRecordSelection::TRecordSelection(TDataSet& source, RecordSelector& selector)
    : TDataSet(nullptr), source_(source), selector_(selector) {}

TRecordSelection::~TRecordSelection() { Close(); }

void TRecordSelection::DoOpen() {
    // From the source's next First, which DoFirst makes.
    source_.setWantedRecords(selector_.readable());
    if (!source_.Active()) source_.Open();
    for (int i = 0; i < source_.FieldCount(); ++i) {
        const TField& f = *source_.Fields(i);
        DefineField(f.FieldName(), f.DataType()).setDisplayLabel(f.DisplayLabel());
    }
}

bool TRecordSelection::DoFirst() {
    selector_.restart();
    source_.First();
    return SkipToTaken();
}

bool TRecordSelection::DoNext() {
    source_.Next();
    return SkipToTaken();
}

bool TRecordSelection::SkipToTaken() {
    for (; !source_.Eof(); source_.Next())
        if (selector_.take(source_.RecNo())) return true;
    return false;
}

int TRecordSelection::DoRecordCount() const {
    const int records = source_.RecordCount();
    return records < 0 ? -1 : selector_.count(records);
}

FieldValue TRecordSelection::GetFieldValue(int index) const { return source_.Fields(index)->Value(); }

}  // namespace scribpak::cli
