// Form files, text format: the published properties of a component and of the components
// nested under it.
//
//     object Form1: TForm1
//       Caption = 'Report '#25253#34920
//       Tag = -3
//       Font.Name = 'MS Sans Serif'
//       BorderIcons = [biHelp]
//       OnCreate = FormCreate
//       object Query1: TQuery
//         SQL.Strings = (
//           'select *'
//           'from t')
//       end
//     end
//
// Strings are quoted ('' is a quote) and concatenated with #nnn character codes (UTF-16 code
// units); '+' continues a string on the next line. Values are integers, True/False,
// identifiers (enumeration values, component references, handler names), sets [a, b], string
// lists ( 'a' 'b' ), binary data { hex }, and dotted names reach nested persistent objects.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/classes.h"

namespace scribpak {

// Malformed or unreadable form-file text, with the place (1-based line and column) it was
// found; the message says what and where.
class EFormReadError : public EReadError {
public:
    EFormReadError(int line, int column, const std::string& what);
    int Line() const { return line_; }
    int Column() const { return column_; }

private:
    int line_;
    int column_;
};

// The text of root and of the components nested under it (TComponent::GetChildren). A property
// whose value equals its declared default is not written, nor one that is not stored, nor an
// empty string, reference, handler, list or binary value. Non-ASCII text is written as #nnn.
std::string WriteComponentText(const TComponent& root);

// Reads a form file: makes the root from the class registry with that owner, makes the
// components nested in it, sets every property with csLoading on, resolves component
// references once the whole text is read, then calls Loaded() on each component, the root
// first. An event names a handler that the root's ResolveMethod binds; one the root does not
// have is left unset (kept by its name when the root is in design mode). Raises EFormReadError
// and leaves nothing made behind on malformed input, an unregistered class, an unknown property
// or value, or a reference to no component.
TComponent* ReadComponentText(std::string_view text, TComponent* owner);

// The bytes of a form file (its name converted to UTF-8). EInOutError ("cannot read form file
// NAME: reason") when it cannot be read, and for anything but a regular file (a FIFO, a device,
// a folder), which is refused before it is opened, so reading never waits or runs without end.
std::string ReadFormFileText(const AnsiString& fileName);

// The class that the text's root names ("TForm1" for "object Form1: TForm1"), registered or not.
// EFormReadError when the text does not begin with an object's header.
std::string ReadRootClassName(std::string_view text);

// The same into an existing root (a form reading its own design): the text's class must be
// root's class or one of its ancestors. When root's owner already holds another component of the
// text's name, root takes the first free one of name_1, name_2, ... (a second window of the same
// design). On failure the components made are freed again; the properties already set on root
// stay set.
void ReadComponentTextInto(std::string_view text, TComponent& root);

}  // namespace scribpak
