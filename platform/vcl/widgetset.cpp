#include "platform/vcl/widgetset.h"

#include "platform/rtl/exceptions.h"
#include "platform/vcl/forms.h"

// Weak, so that this layer links without a widgetset library: the default is then null.
extern "C" [[gnu::weak]] scribpak::TWidgetset* scribpak_default_widgetset();

namespace scribpak {

// The widgetset is the application's, so that it outlives the forms the application destroys.
TWidgetset& Widgetset() {
    if (!Application->widgetset_) {
        if (!scribpak_default_widgetset)
            throw EInvalidOperation::Utf8(
                "no widgetset is in use: link a widgetset library or choose one at start-up");
        Application->widgetset_.reset(scribpak_default_widgetset());
    }
    return *Application->widgetset_;
}

void SetWidgetset(std::unique_ptr<TWidgetset> widgetset) {
    Application->widgetset_ = std::move(widgetset);
}

bool WidgetsetDrawsNothing() {
    return Application->widgetset_ && !Application->widgetset_->DrawsForms();
}

}  // namespace scribpak
