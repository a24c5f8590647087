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

// Declares an exception class, which names itself as Self:
//     class EFooError : public ExceptionOf<EFooError> { public: using ExceptionOf::ExceptionOf; };
// It takes Base's constructors and adds Self::Utf8(text), the exception with a UTF-8 text as its
// message (the usual way to raise one in this code base). A class with data of its own
// (EOleException's code, EFormReadError's place) derives from its base and writes its
// constructors.
//
// The message rule, for every exception the library raises: a lower-case clause that says what
// failed and on what (the file, the member, the table number), the cause after a colon, and no
// full stop, so that a caller can put it after a prefix of its own:
//     "cannot open template a.docx: it is neither a Word document (.docx, .dotx) nor ..."
//     "cannot print a.docx: no temporary folder"
// Names keep their own spelling ("TScribix has no Dataset", "NumGlyphs must be from 1 to 4"), as
// do the texts of the system library that end a message (strerror, dlerror). The texts the
// application shows its users are its own, held apart from these messages.
template <class Self, class Base = Exception>
class ExceptionOf : public Base {
public:
    using Base::Base;
    static Self Utf8(const std::string& text) { return Self(AnsiString::FromUtf8(text)); }
};

// Text and code-page conversion.
class EConvertError : public ExceptionOf<EConvertError> {
public:
    using ExceptionOf::ExceptionOf;
};
// Variant conversion.
class EVariantError : public ExceptionOf<EVariantError> {
public:
    using ExceptionOf::ExceptionOf;
};
// Call at the wrong moment.
class EInvalidOperation : public ExceptionOf<EInvalidOperation> {
public:
    using ExceptionOf::ExceptionOf;
};
// Datasets and drivers.
class EDatabaseError : public ExceptionOf<EDatabaseError> {
public:
    using ExceptionOf::ExceptionOf;
};
// Automation.
class EOleError : public ExceptionOf<EOleError> {
public:
    using ExceptionOf::ExceptionOf;
};
// Files.
class EInOutError : public ExceptionOf<EInOutError> {
public:
    using ExceptionOf::ExceptionOf;
};
// Index out of range.
class EStringListError : public ExceptionOf<EStringListError> {
public:
    using ExceptionOf::ExceptionOf;
};
// Form files.
class EReadError : public ExceptionOf<EReadError> {
public:
    using ExceptionOf::ExceptionOf;
};
// Type information.
class EPropertyError : public ExceptionOf<EPropertyError> {
public:
    using ExceptionOf::ExceptionOf;
};
// Documents and packages.
class EDocumentError : public ExceptionOf<EDocumentError> {
public:
    using ExceptionOf::ExceptionOf;
};

// What the exception being handled says (UTF-8), for a catch (...) that must report any
// failure: the message of a std::exception, the text of a thrown string, and otherwise what was
// thrown (a value of no exception class carries no message: its type, and an int its value).
// Never empty: a failure without a message says so.
std::string CurrentExceptionText();

}  // namespace scribpak
