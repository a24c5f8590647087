// Design-time support of unit Scribix: its palette registration and the editors of the
// About and FILEName properties. Only a design host calls these.
#pragma once

#include "platform/designintf/propeditors.h"

namespace scribpak {

// The FILEName editor: a dialog button that chooses a Word document in a file-open dialog.
class TDOCFileProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    void Edit() override;
    TPropertyAttributes GetAttributes() override;  // {paDialog, paRevertable}: 132
};

// The About editor: read-only, its dialog button shows the about box.
class TAboutScribixProp : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    void Edit() override;
    TPropertyAttributes GetAttributes() override;  // {paDialog, paReadOnly}: 68
};

namespace Scribix {
// Puts TScribix on the palette page "Tamrek" and installs the two editors.
void Register();
}  // namespace Scribix

}  // namespace scribpak
