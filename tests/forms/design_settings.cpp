/*
 * Reads a form's properties by path and compares them with a table of expected values.
 * FontSettings and WithFonts help build the table; Mismatches walks it, fetching each value with
 * ValueAt and wording each difference with Describe.
 */
#include "tests/forms/design_settings.h"

#include <sstream>

namespace scribpak {

// For "BitBtn1.Font.Style" the component BitBtn1 is found first, then Font and Style are read from
// it in turn. For "Font.Height" no component has the first name, so the walk starts at the form
// itself. A component name thus takes precedence over a form property of the same name.
TPropValue ValueAt(const TComponent& form, const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream in(path);
    for (std::string part; std::getline(in, part, '.');) parts.push_back(part);
    const TObject* object = &form;
    std::size_t i = 0;
    if (const TComponent* named = form.FindComponent(AnsiString::FromAnsiBytes(parts[0]))) {
        object = named;
        ++i;
    }
    // The cast is needed because TPropValue holds plain TObject pointers; nothing is written
    // through it here.
    TPropValue value = const_cast<TObject*>(object);
    for (; i < parts.size(); ++i) {
        const TObject* const* next = std::get_if<TObject*>(&value);
        // Stops a path that goes on below a plain value, or below an object property that is nil.
        if (!next || !*next) throw EPropertyError::Utf8(path + ": " + parts[i] + " is not inside an object");
        value = GetPropValue(*next, parts[i]);
    }
    return value;
}

// Numbers are held as int64 because variants with different alternatives compare unequal, even for
// equal numbers.
std::vector<DesignSetting> FontSettings(const std::string& path, int height, TFontStyles style) {
    return {{path + ".Charset", std::int64_t{DEFAULT_CHARSET}},
            {path + ".Color", std::int64_t{clWindowText}},
            {path + ".Height", std::int64_t{height}},
            {path + ".Name", AnsiString("MS Sans Serif")},
            {path + ".Style", static_cast<std::int64_t>(style.ToInt())}};
}

std::vector<DesignSetting> WithFonts(std::vector<DesignSetting> settings,
                                     const std::vector<std::vector<DesignSetting>>& fonts) {
    for (const auto& font : fonts) settings.insert(settings.end(), font.begin(), font.end());
    return settings;
}

std::string Describe(const TPropValue& value) {
    struct Visitor {
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const AnsiString& v) const { return "'" + v.ToUtf8() + "'"; }
        // Shows only the class, so two different objects of one class read the same in a message.
        std::string operator()(const TObject* v) const { return v ? "a " + v->ClassName().ToUtf8() : "nil"; }
        std::string operator()(const TMethod& v) const { return "handler " + v.Name.ToUtf8(); }
        std::string operator()(const TBytes& v) const { return std::to_string(v.size()) + " bytes"; }
        std::string operator()(const std::vector<AnsiString>& v) const { return std::to_string(v.size()) + " strings"; }
    };
    return std::visit(Visitor{}, value);
}

std::vector<std::string> Mismatches(const TComponent& form, const std::vector<DesignSetting>& settings) {
    std::vector<std::string> lines;
    for (const DesignSetting& s : settings) {
        TPropValue actual = ValueAt(form, s.path);
        // Objects compare by address, not by content.
        if (actual != s.expected)
            lines.push_back(s.path + ": expected " + Describe(s.expected) + ", found " + Describe(actual));
    }
    return lines;
}

}  // namespace scribpak
