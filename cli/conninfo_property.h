// The editor the design host gives TPgQuery's ConnInfo: the connection text with its passwords
// masked, so that no listing of the form shows them.
#pragma once

#include "platform/designintf/designintf.h"
#include "platform/designintf/propeditors.h"

namespace scribpak {

class TConnInfoProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    AnsiString GetValue() override;  // the text with "********" for each password
    // Setting the text shown (passwords masked) keeps the value as it is.
    void SetValue(const AnsiString& value) override;
};

// Installs TConnInfoProperty for TPgQuery.ConnInfo in the registry.
void register_conninfo_property(TDesignRegistry& registry);

}  // namespace scribpak
