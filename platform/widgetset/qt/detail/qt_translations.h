// The windows' texts in the user's language: Qt's own (the buttons and labels of its dialogs,
// from Debian's qt6-translations-l10n) and the design window's, which this back end translates
// itself for zh_CN. The component's own texts are Chinese already and are never translated.
#pragma once

#include <QLocale>
#include <QString>

namespace scribpak::qt {

// Installs the translations for locale in place of those installed before; the back end does
// it for the system's locale (LANG, LC_ALL, LC_MESSAGES) when it starts. Without translations
// for the locale the texts stay English.
void UseTranslations(const QLocale& locale);

// A text of the design window, in the installed language.
QString DesignText(const char* english);

}  // namespace scribpak::qt
