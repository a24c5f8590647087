// The automation server answering "word.application": late-bound objects (Application,
// Documents, Document, FormFields, FormField, Fields, Field, MailMerge, Tables, Table, Rows,
// Columns, Cell, Range) over a Server. Member names ignore case. Once the server has quit, every
// object of it raises EOleException(Disconnected); so does every object of a document once it is
// closed. Threads: as for every automation object (platform/ole/automation.h), one thread only.
#pragma once

#include <functional>
#include <memory>

#include "platform/ole/automation.h"
#include "platform/word/server.h"

namespace scribpak::word {

// The program id the engine answers to.
inline constexpr AnsiString kProgId = "word.application";

// Called with each server the registered factory starts, before its Application is returned.
using ServerStarted = std::function<void(const std::shared_ptr<Server>&)>;

// Registers the factory under kProgId: each CreateOleObject starts a new server with the
// settings of the environment, read at each start (PrintSettings::from_environment).
void register_word_server();
// The same with settings chosen by the program; on_start, when given, sees each server started.
void register_word_server(PrintSettings settings, ServerStarted on_start = {});

// The Application object of a server made by the caller (tests pick its print settings).
OleVariant word_application(std::shared_ptr<Server> server);

// Form field types as Word reports them.
constexpr int kFieldFormTextInput = 70;
constexpr int kFieldFormCheckBox = 71;
constexpr int kFieldFormDropDown = 83;
// The types of Word's merge fields (Field.Type); the others are in field_code.h.
constexpr int kFieldMergeField = 59;
constexpr int kFieldIf = 7;

}  // namespace scribpak::word
