#include "platform/vcl/dialogs.h"

#include <fnmatch.h>

#include <filesystem>
#include <system_error>

namespace scribpak {

namespace fs = std::filesystem;

void ShowMessage(const AnsiString& text) { Widgetset().MessageBox(text); }

template <>
const TTypeInfo& TypeInfo<TOpenOption>() {
    static const TTypeInfo t = TTypeInfo::Enumeration(
        "TOpenOption",
        {"ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir", "ofShowHelp",
         "ofNoValidate", "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist",
         "ofFileMustExist", "ofCreatePrompt", "ofShareAware", "ofNoReadOnlyReturn",
         "ofNoTestFileCreate", "ofNoNetworkButton", "ofNoLongNames", "ofOldStyleDialog",
         "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing", "ofDontAddToRecent",
         "ofForceShowHidden"});
    return t;
}

namespace {

// The extension of a mask when it is three plain letters ("doc" of "*.doc"), else "".
std::string_view ShortExtension(std::string_view mask) {
    const std::size_t dot = mask.rfind('.');
    if (dot == std::string_view::npos || mask.size() - dot - 1 != 3) return {};
    const std::string_view extension = mask.substr(dot + 1);
    if (extension.find_first_of("*?[") != std::string_view::npos) return {};
    return extension;
}

}  // namespace

bool MatchesMask(const AnsiString& name, const AnsiString& mask) {
    if (mask == "*.*" || fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    // A longer extension is matched by its first three letters.
    const std::string_view extension = ShortExtension(mask.bytes());
    const std::string_view text = name.bytes();
    const std::size_t dot = text.rfind('.');
    if (extension.empty() || dot == std::string_view::npos || text.size() - dot - 1 <= 3)
        return false;
    const std::string shortened(text.substr(0, dot + 4));
    return fnmatch(mask.c_str(), shortened.c_str(), FNM_CASEFOLD) == 0;
}

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

const TClassInfo& TOpenDialog::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TOpenDialog, TComponent>("TOpenDialog")
        .Property("FileName", &TOpenDialog::FileName, &TOpenDialog::setFileName)
        .Property("Filter", &TOpenDialog::Filter, &TOpenDialog::setFilter)
        .Property("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::setFilterIndex).Default(1)
        .Property("HelpContext", &TOpenDialog::HelpContext, &TOpenDialog::setHelpContext).Default(0)
        .Property("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::setInitialDir)
        .Property("Options", &TOpenDialog::Options, &TOpenDialog::setOptions)
        .Default(TOpenOptions{ofHideReadOnly, ofEnableSizing})
        .Property("Title", &TOpenDialog::Title, &TOpenDialog::setTitle);
    return info;
}

std::vector<TFilterEntry> TOpenDialog::FilterEntries() const {
    std::vector<AnsiString> parts;
    const std::string_view text = filter_.bytes();
    std::size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        std::size_t bar = text.find('|', start);
        if (bar == std::string::npos) bar = text.size();
        parts.push_back(AnsiString::FromAnsiBytes(std::string(text.substr(start, bar - start))));
        start = bar + 1;
    }
    if (parts.size() % 2 != 0)
        throw EInvalidOperation::Utf8("filter \"" + filter_.ToUtf8() +
                                      "\" has a caption without a mask");
    std::vector<TFilterEntry> entries;
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        TFilterEntry e{parts[i], {}};
        const std::string_view masks = parts[i + 1].bytes();
        std::size_t from = 0;
        while (from <= masks.size()) {
            std::size_t semi = masks.find(';', from);
            if (semi == std::string::npos) semi = masks.size();
            if (semi > from)
                e.Masks.push_back(
                    AnsiString::FromAnsiBytes(std::string(masks.substr(from, semi - from))));
            from = semi + 1;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

bool TOpenDialog::MatchesFilter(const AnsiString& name) const {
    std::vector<TFilterEntry> entries = FilterEntries();
    if (entries.empty()) return true;
    int index = filterIndex_ >= 1 && filterIndex_ <= static_cast<int>(entries.size()) ? filterIndex_ - 1 : 0;
    for (const AnsiString& mask : entries[index].Masks)
        if (MatchesMask(name, mask)) return true;
    return false;
}

AnsiString TOpenDialog::Refusal(const std::string& path) const {
    std::error_code ec;
    fs::path p(path);
    bool pathMustExist = options_.Contains(ofPathMustExist) || options_.Contains(ofFileMustExist);
    if (pathMustExist && !fs::is_directory(p.parent_path(), ec))
        return AnsiString::FromUtf8(p.parent_path().string() + "\rThe folder does not exist.");
    if (options_.Contains(ofFileMustExist) && !fs::is_regular_file(p, ec))
        return AnsiString::FromUtf8(p.filename().string() +
                                    "\rFile not found.\rPlease verify the correct file name was given.");
    return {};
}

bool TOpenDialog::Execute() {
    while (std::optional<AnsiString> answer = Widgetset().AskFileName(*this)) {
        if (answer->IsEmpty()) continue;
        fs::path base = fs::absolute(initialDir_.IsEmpty() ? fs::current_path() : fs::path(initialDir_.ToUtf8()));
        std::string full = (base / fs::path(answer->ToUtf8())).lexically_normal().string();
        AnsiString why = Refusal(full);
        if (why.IsEmpty()) {
            fileName_ = AnsiString::FromUtf8(full);
            return true;
        }
        Widgetset().NameRefused(*this, why);
    }
    return false;
}

}  // namespace scribpak
