// Unit uAbout: the about box, a designed form with the library's title and an OK button.
#pragma once

#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"

namespace scribpak {

class TAboutBox : public TForm {
public:
    TPanel* Panel1 = nullptr;
    TButton* OKButton = nullptr;

    // Reads the stored design.
    explicit TAboutBox(TComponent* owner);

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    void Loaded() override;
};

// The unit's form reference; nothing assigns it: each showing makes and frees its own box.
extern TAboutBox* AboutBox;

}  // namespace scribpak
