#include "report/Scribix.h"

#include <algorithm>

#include "forms/uWait.h"
#include "platform/vcl/forms.h"

namespace scribpak {

void TScribix::showwait() {
    fWait = new TfWait(this);
    fWait->Show();
    fWait->Update();
}

void TScribix::totaljd(int max, int position) {
    TGauge* gauge = fWait->jd;
    gauge->setMaxValue(max);
    gauge->setProgress(position);
}

void TScribix::fieldjd(int max, int position) {
    TGauge* gauge = fWait->jd2;
    gauge->setMaxValue(max);
    gauge->setProgress(position);
}

namespace {

// Ends the fill however it ends: the progress window is hidden and released, and the
// dataset's controls come back once they have been disabled. On a failure this runs before
// the failure goes on to the caller, so no window stays on screen and no dataset stays frozen.
class FillEnd {
public:
    explicit FillEnd(TDataSet& dataset) : dataset_(dataset) {}
    ~FillEnd() {
        if (fWait.IsAlive()) {
            TfWait* window = fWait.Get();
            window->Hide();
            window->Free();
        }
        if (controlsDisabled_) dataset_.EnableControls();
    }
    void disableControls() {
        dataset_.DisableControls();
        controlsDisabled_ = true;
    }

private:
    TDataSet& dataset_;
    bool controlsDisabled_ = false;
};

}  // namespace

void TScribix::printauto() {
    TDataSet& data = *FDataset;
    showwait();
    FillEnd end(data);
    if (Fwordtable == 0) Fwordtable = 1;
    const int fieldCount = data.FieldCount();
    const int h = gettablerows(Fwordtable) - 1;
    const int n = std::min(gettablecols(Fwordtable), fieldCount);
    end.disableControls();
    data.First();
    while (!data.Eof()) {
        Application->ProcessMessages();
        if (fWait->cancelled) break;
        const int recNo = data.RecNo();
        totaljd(data.RecordCount(), recNo);
        if (Fpageperrecord && recNo != 1) adddoc();
        for (int c = 1; c <= n; ++c) {
            TField* F = data.Fields(c - 1);
            fieldjd(n, c);
            if (Fpageperrecord) {
                if (Ftitleauto) settablevalue(Fwordtable, h, c, F->DisplayName());
                settablevalue(Fwordtable, h + 1, c, F->AsString());
                if (FvarPrint) FvarPrint(this, FWordApp);
            } else {
                if (recNo == 1 && Ftitleauto) settablevalue(Fwordtable, h, c, F->DisplayName());
                const AnsiString value = F->AsString();
                if (value != AnsiString("0")) settablevalue(Fwordtable, h + recNo, c, value);
            }
        }
        if (Fpageperrecord && !FPreview) print();
        data.Next();
        if (!Fpageperrecord && !data.Eof()) addtablerows(Fwordtable, 1);
    }
}

}  // namespace scribpak
