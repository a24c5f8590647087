#include "platform/ole/automation.h"

#include <array>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/rtl/detail/asan.h"

namespace scribpak {

namespace {

std::string Str(std::string_view s) { return std::string(s); }

std::string Arguments(std::size_t n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); }

// Positions in the message count from 1: index 1 with one argument given reads "argument 2 is
// missing (1 argument given)".
const OleVariant& Arg(std::span<OleVariant> args, std::size_t index) {
    if (index >= args.size())
        throw EOleArgumentError(
            OleErrorCode::BadParamCount,
            AnsiString::FromAnsiBytes("argument " + std::to_string(index + 1) + " is missing (" +
                                      Arguments(args.size()) + " given)"));
    return args[index].Deref();
}

// Converts one argument, turning a failed conversion into a type mismatch at its position.
template <class Convert>
auto ConvertArg(std::span<OleVariant> args, std::size_t index, Convert convert) {
    // Fetched outside the try, so a missing argument keeps its BadParamCount and does not become a
    // type mismatch.
    const OleVariant& value = Arg(args, index);
    try {
        return convert(value);
    } catch (const EVariantError& e) {
        throw EOleArgumentError(
            OleErrorCode::TypeMismatch,
            AnsiString::FromAnsiBytes("argument " + std::to_string(index + 1) + ": ") +
                e.Message());
    }
}

// Program ids are ASCII by convention; folding the UTF-8 form keeps the trail bytes of a
// double-byte code page from being taken for letters.
std::string ProgIdKey(const AnsiString& progId) { return FoldMemberName(progId.ToUtf8()); }

// Built on first use, so a server may register from a static initializer in any source file.
std::unordered_map<std::string, OleFactory>& Registry() {
    static std::unordered_map<std::string, OleFactory> registry;
    return registry;
}

// Freed object blocks of one thread, a list per size class of 16 bytes. Each list is bounded, so
// a burst of live objects returns its memory to the heap once they are gone. Under
// AddressSanitizer nothing is kept, so that a use after free is still caught.
class BlockPool {
public:
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kLargest = 256;
#ifdef SCRIBPAK_ASAN
    // With a limit of 0 Give frees at once, so Take finds each list empty.
    static constexpr int kKept = 0;
#else
    // Bounds what a thread can hold back: 64 blocks in each of the 16 classes, 136 KiB when all
    // lists are full.
    static constexpr int kKept = 64;
#endif

    // An object released later in the thread's exit (one a static variant holds) goes straight
    // back to the heap: the lists are left empty and full.
    ~BlockPool() {
        for (Free& list : lists_) {
            while (Block* b = list.head) {
                list.head = b->next;
                ::operator delete(b);
            }
            list.count = kKept;
        }
    }
    static BlockPool& ThisThread() {
        thread_local BlockPool pool;
        return pool;
    }
    // Reuses the block freed last in the class. A new block is rounded up to the full class size,
    // 40 bytes to 48 for example, so that it later fits any object of its class.
    void* Take(std::size_t size) {
        Free& list = lists_[Class(size)];
        if (Block* b = list.head) {
            list.head = b->next;
            --list.count;
            return b;
        }
        return ::operator new(Class(size) * kGrain + kGrain);
    }
    void Give(void* block, std::size_t size) noexcept {
        Free& list = lists_[Class(size)];
        if (list.count == kKept) return ::operator delete(block);
        // The link is written into the freed block itself, so keeping it needs no further memory
        // and cannot fail. The smallest block, 16 bytes, has room for the pointer.
        list.head = new (block) Block{list.head};
        ++list.count;
    }

private:
    struct Block {
        Block* next;
    };
    struct Free {
        Block* head = nullptr;
        int count = 0;
    };
    // Sizes 1 to 16 give 0, 17 gives 1 and 256 gives 15, the last list. Subtracting 1 first keeps
    // exact multiples of 16 in the lower class.
    static std::size_t Class(std::size_t size) { return (size - 1) / kGrain; }
    std::array<Free, kLargest / kGrain> lists_{};
};

}  // namespace

void* AutomationObject::operator new(std::size_t size) {
    if (size > BlockPool::kLargest) return ::operator new(size);
    return BlockPool::ThisThread().Take(size);
}

// Must split sizes exactly as operator new does, or a block would end up in a list it does not
// belong to. The virtual destructor makes size that of the object's real class, even when Release
// deletes through the base.
void AutomationObject::operator delete(void* block, std::size_t size) noexcept {
    if (size > BlockPool::kLargest) return ::operator delete(block);
    BlockPool::ThisThread().Give(block, size);
}

// Changes only the bytes A to Z, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through intact.
std::string FoldMemberName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return folded;
}

void ThrowUnknownMember(std::string_view className, std::string_view member) {
    throw EOleException(OleErrorCode::UnknownName,
                        AnsiString::FromAnsiBytes("unknown name: " + Str(className) +
                                                  " has no member '" + Str(member) + "'"));
}

void ThrowReadOnly(std::string_view className, std::string_view member) {
    throw EOleException(
        OleErrorCode::UnknownName,
        AnsiString::FromAnsiBytes(Str(className) + "." + Str(member) + " is read-only"));
}

// The range is worded by its shape: 2 and 2 give "2 arguments", 1 and 3 give "1 to 3 arguments",
// and 1 without an upper bound gives "at least 1 argument". For a property write the counts
// include the written value.
void ThrowArgCount(std::size_t given, std::size_t min, std::size_t max, std::string_view className,
                   std::string_view member) {
    std::string expected = min == max ? Arguments(min)
                           : max == kAnyArgumentCount
                               ? "at least " + Arguments(min)
                               : std::to_string(min) + " to " + std::to_string(max) + " arguments";
    throw EOleException(
        OleErrorCode::BadParamCount,
        AnsiString::FromAnsiBytes(Str(className) + "." + Str(member) + ": expects " + expected +
                                  ", got " + std::to_string(given)));
}

std::int64_t ArgInt(std::span<OleVariant> args, std::size_t index) {
    // Most calls pass numbers as numbers: no conversion to guard.
    if (index < args.size() && args[index].Deref().Type() == VarType::Integer)
        return args[index].AsInteger();
    return ConvertArg(args, index, [](const OleVariant& v) { return v.AsInteger(); });
}

AnsiString ArgString(std::span<OleVariant> args, std::size_t index) {
    return ConvertArg(args, index, [](const OleVariant& v) { return v.AsAnsiString(); });
}

WideString ArgWideString(std::span<OleVariant> args, std::size_t index) {
    return ConvertArg(args, index, [](const OleVariant& v) { return v.AsWideString(); });
}

// The result is a view into either the argument or storage, so both must outlive it and stay
// unchanged while it is used.
std::variant<std::string_view, std::u16string_view> ArgText(std::span<OleVariant> args, std::size_t index,
                                                            WideString& storage) {
    // An index out of range skips this branch, and ArgWideString then raises the usual
    // missing-argument error.
    if (index < args.size() && args[index].Deref().Type() == VarType::String) return args[index].TextView();
    storage = ArgWideString(args, index);
    return std::u16string_view(storage);
}

bool ArgBool(std::span<OleVariant> args, std::size_t index) {
    return ConvertArg(args, index, [](const OleVariant& v) { return v.AsBoolean(); });
}

void RegisterOleClass(const AnsiString& progId, OleFactory factory) {
    if (progId.IsEmpty())
        throw EOleError(AnsiString("cannot register an automation class without a program id"));
    if (!factory)
        throw EOleError(AnsiString("cannot register '") + progId + "': the factory is empty");
    Registry()[ProgIdKey(progId)] = std::move(factory);
}

// Removing a program id that is not registered does nothing.
void UnregisterOleClass(const AnsiString& progId) { Registry().erase(ProgIdKey(progId)); }

OleVariant CreateOleObject(const AnsiString& progId) {
    auto it = Registry().find(ProgIdKey(progId));
    if (it == Registry().end())
        throw EOleException(OleErrorCode::ClassNotRegistered,
                            AnsiString("invalid class string: '") + progId +
                                "' (no automation server is registered under this program id)");
    // A copy, so that a factory which unregisters its own class does not destroy itself mid-call.
    OleFactory factory = it->second;
    OleVariant object = factory();
    if (!object.IsObject())
        throw EOleException(
            OleErrorCode::ServerException,
            AnsiString("the automation server '") + progId + "' did not return an object");
    return object;
}

}  // namespace scribpak
