// Dates and times that a database gives as text.
#pragma once

#include <string_view>

#include "platform/db/fieldvalue.h"

namespace scribpak {

// "yyyy-mm-dd", "hh:nn[:ss[.fff...]]" or the two joined by ' ' or 'T', optionally followed by a
// zone ('Z', "+08", "-05:30"), which is dropped: the wall time as written. Fractions beyond
// milliseconds are cut. Any other text (infinity, a BC date, a free text in a date column) is
// kept as a String value, so nothing of it is lost.
FieldValue DateTimeFromText(std::string_view utf8, TFieldType type);

}  // namespace scribpak
