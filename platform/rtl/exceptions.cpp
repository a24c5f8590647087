#include "platform/rtl/exceptions.h"

namespace scribpak {

Exception::Exception(const AnsiString& message) : message_(message), utf8_(message.ToUtf8()) {}

}  // namespace scribpak
