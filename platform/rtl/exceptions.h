// The exception family. Every message says what failed and on what.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/rtl/ansistring.h"

namespace scribpak {

// Base of every failure the library raises. Message() is in the ANSI code page; what() gives the
// same text in UTF-8, for logs and the command line.
class Exception : public std::exception {
public:
    explicit Exception(const AnsiString& message);
    const AnsiString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    AnsiString message_;
    std::string utf8_;
};

// Exception from a UTF-8 text (the usual way to raise one in this code base).
#define SCRIBPAK_DECLARE_EXCEPTION(Name, Base)                                              \
    class Name : public Base {                                                              \
    public:                                                                                 \
        explicit Name(const AnsiString& message) : Base(message) {}                         \
        static Name Utf8(const std::string& text) { return Name(AnsiString::FromUtf8(text)); } \
    };

SCRIBPAK_DECLARE_EXCEPTION(EConvertError, Exception)        // text and code-page conversion
SCRIBPAK_DECLARE_EXCEPTION(EVariantError, Exception)        // variant conversion
SCRIBPAK_DECLARE_EXCEPTION(EInvalidOperation, Exception)    // call at the wrong moment
SCRIBPAK_DECLARE_EXCEPTION(EDatabaseError, Exception)       // datasets and drivers
SCRIBPAK_DECLARE_EXCEPTION(EOleError, Exception)            // automation
SCRIBPAK_DECLARE_EXCEPTION(EInOutError, Exception)          // files
SCRIBPAK_DECLARE_EXCEPTION(EStringListError, Exception)     // index out of range
SCRIBPAK_DECLARE_EXCEPTION(EReadError, Exception)           // form files
SCRIBPAK_DECLARE_EXCEPTION(EPropertyError, Exception)       // type information
SCRIBPAK_DECLARE_EXCEPTION(EDocumentError, Exception)       // documents and packages

// What the exception being handled says (UTF-8), for a catch (...) that must report any
// failure: the message of a std::exception, the text of a thrown string, and otherwise what was
// thrown (a value of no exception class carries no message: its type, and an int its value).
// Never empty: a failure without a message says so.
std::string CurrentExceptionText();

}  // namespace scribpak
