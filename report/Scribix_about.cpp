#include "report/Scribix.h"

#include <memory>

#include "forms/uAbout.h"

namespace scribpak {

void TScribix::SHOWABOUT() {
    std::unique_ptr<TAboutBox> box(new TAboutBox(Application));
    box->ShowModal();
}

}  // namespace scribpak
