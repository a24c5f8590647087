#include "platform/rtl/exceptions.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace scribpak {

Exception::Exception(const AnsiString& message) : message_(message), utf8_(message.ToUtf8()) {}

namespace {

// The readable name of the type of the exception being handled.
std::string CurrentExceptionType() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) return "unknown type";
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? name.get() : type->name();
}

std::string OrWithoutMessage(std::string text) {
    if (text.empty()) return "a failure of type " + CurrentExceptionType() + " without a message";
    return text;
}

}  // namespace

std::string CurrentExceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return OrWithoutMessage(e.what());
    } catch (const char* text) {
        return OrWithoutMessage(text ? text : "");
    } catch (const std::string& text) {
        return OrWithoutMessage(text);
    } catch (int value) {
        return "int " + std::to_string(value) + " was thrown, not an exception";
    } catch (...) {
        return "a value of type " + CurrentExceptionType() + " was thrown, not an exception";
    }
}

}  // namespace scribpak
