#include "platform/ole/automation.h"

#include <string>
#include <utility>

namespace scribpak {

namespace {

std::string Str(std::string_view s) { return std::string(s); }

std::string Arguments(std::size_t n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); }

const OleVariant& Arg(std::span<OleVariant> args, std::size_t index) {
    if (index >= args.size())
        throw EOleArgumentError(OleErrorCode::BadParamCount,
                                AnsiString("argument " + std::to_string(index + 1) + " is missing (" +
                                           Arguments(args.size()) + " given)"));
    return args[index].Deref();
}

// Converts one argument, turning a failed conversion into a type mismatch at its position.
template <class Convert>
auto ConvertArg(std::span<OleVariant> args, std::size_t index, Convert convert) {
    const OleVariant& value = Arg(args, index);
    try {
        return convert(value);
    } catch (const EVariantError& e) {
        throw EOleArgumentError(OleErrorCode::TypeMismatch,
                                AnsiString("argument " + std::to_string(index + 1) + ": ") + e.Message());
    }
}

// Program ids are ASCII by convention; folding the UTF-8 form keeps the trail bytes of a
// double-byte code page from being taken for letters.
std::string ProgIdKey(const AnsiString& progId) { return FoldMemberName(progId.ToUtf8()); }

std::unordered_map<std::string, OleFactory>& Registry() {
    static std::unordered_map<std::string, OleFactory> registry;
    return registry;
}

}  // namespace

std::string FoldMemberName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return folded;
}

void ThrowUnknownMember(std::string_view className, std::string_view member) {
    throw EOleException(OleErrorCode::UnknownName,
                        AnsiString("Unknown name: " + Str(className) + " has no member '" + Str(member) + "'"));
}

namespace {

[[noreturn]] void ThrowBadParamCount(std::string_view className, std::string_view member,
                                     std::size_t min, std::size_t max, std::size_t given) {
    std::string expected = min == max ? Arguments(min)
                           : max == kAnyArgumentCount
                               ? "at least " + Arguments(min)
                               : std::to_string(min) + " to " + std::to_string(max) + " arguments";
    throw EOleException(OleErrorCode::BadParamCount,
                        AnsiString(Str(className) + "." + Str(member) + ": expects " + expected +
                                   ", got " + std::to_string(given)));
}

}  // namespace

void CheckMemberCall(std::string_view className, std::string_view member, MemberAccess access,
                     std::size_t min, std::size_t max, InvokeKind kind, std::size_t arguments) {
    if (kind == InvokeKind::PropertyPut && access == MemberAccess::Get)
        throw EOleException(OleErrorCode::UnknownName,
                            AnsiString(Str(className) + "." + Str(member) + " is read-only"));
    // A written value is one more argument than a read takes.
    if (kind == InvokeKind::PropertyPut && access == MemberAccess::GetPut) {
        ++min;
        if (max != kAnyArgumentCount) ++max;
    }
    if (arguments >= min && arguments <= max) return;
    ThrowBadParamCount(className, member, min, max, arguments);
}

std::int64_t ArgInt(std::span<OleVariant> args, std::size_t index) {
    return ConvertArg(args, index, [](const OleVariant& v) { return v.AsInteger(); });
}

AnsiString ArgString(std::span<OleVariant> args, std::size_t index) {
    return ConvertArg(args, index, [](const OleVariant& v) { return v.AsAnsiString(); });
}

WideString ArgWideString(std::span<OleVariant> args, std::size_t index) {
    return ConvertArg(args, index, [](const OleVariant& v) { return v.AsWideString(); });
}

bool ArgBool(std::span<OleVariant> args, std::size_t index) {
    return ConvertArg(args, index, [](const OleVariant& v) { return v.AsBoolean(); });
}

void RegisterOleClass(const AnsiString& progId, OleFactory factory) {
    if (progId.IsEmpty()) throw EOleError(AnsiString("Cannot register an automation class without a program id"));
    if (!factory)
        throw EOleError(AnsiString("Cannot register '") + progId + "': the factory is empty");
    Registry()[ProgIdKey(progId)] = std::move(factory);
}

void UnregisterOleClass(const AnsiString& progId) { Registry().erase(ProgIdKey(progId)); }

OleVariant CreateOleObject(const AnsiString& progId) {
    auto it = Registry().find(ProgIdKey(progId));
    if (it == Registry().end())
        throw EOleException(OleErrorCode::ClassNotRegistered,
                            AnsiString("Invalid class string: '") + progId +
                                "' (no automation server is registered under this program id)");
    // A copy, so that a factory which unregisters its own class does not destroy itself mid-call.
    OleFactory factory = it->second;
    OleVariant object = factory();
    if (!object.IsObject())
        throw EOleException(OleErrorCode::ServerException,
                            AnsiString("The automation server '") + progId + "' did not return an object");
    return object;
}

}  // namespace scribpak
