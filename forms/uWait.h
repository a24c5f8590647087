// Unit uWait: the progress window that the automatic table fill shows, with a record gauge, a
// field gauge and a cancel button.
#pragma once

#include "platform/rtl/tracked.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/gauges.h"
#include "platform/vcl/stdctrls.h"

namespace scribpak {

class TfWait : public TForm {
public:
    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TGauge* jd = nullptr;  // the record gauge
    TBitBtn* BitBtn1 = nullptr;
    TGauge* jd2 = nullptr;  // the field gauge
    void FormCreate(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    bool cancelled = false;  // the user has asked the fill to stop

    // Reads the stored design; the creation event runs before this returns.
    explicit TfWait(TComponent* owner);

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    void Loaded() override;
};

// The window that the latest showwait made; it stays assigned after that window is freed.
extern Tracked<TfWait> fWait;

}  // namespace scribpak
