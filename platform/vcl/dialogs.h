// The message box and the file-open dialog.
#pragma once

#include <vector>

#include "platform/vcl/forms.h"

namespace scribpak {

// A modal message box with one OK button; returns when it is closed.
void ShowMessage(const AnsiString& text);

enum TOpenOption {
    ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
    ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
    ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames,
    ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing,
    ofDontAddToRecent, ofForceShowHidden
};
using TOpenOptions = TSet<TOpenOption>;
template <> const TTypeInfo& TypeInfo<TOpenOption>();

// Whether a file name (no folder) matches a mask ("*.doc", "report?.doc", "*.*"), ignoring case.
// As the file dialogs of the desktop that these masks were written for, a mask whose extension
// is three letters also takes longer extensions that begin with them: "*.doc" lists a.doc,
// a.docx and a.docm (not a.dotx, nor a.doc.txt).
bool MatchesMask(const AnsiString& name, const AnsiString& mask);

// One entry of a filter: the caption shown and its masks ("*.doc", or "*.doc;*.dot").
struct TFilterEntry {
    AnsiString Caption;
    std::vector<AnsiString> Masks;
};

// The file-open dialog. Execute asks the widgetset for a name; a relative name is taken from
// the current folder, and FileName becomes the full path of the chosen file. With
// ofPathMustExist or ofFileMustExist a name whose folder or file does not exist is refused
// and asked for again.
class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner);

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    const AnsiString& FileName() const { return fileName_; }
    void setFileName(const AnsiString& v) { fileName_ = v; }
    // "caption|mask|caption|mask..."
    const AnsiString& Filter() const { return filter_; }
    void setFilter(const AnsiString& v) { filter_ = v; }
    // The filter entry in use, from 1.
    int FilterIndex() const { return filterIndex_; }
    void setFilterIndex(int v) { filterIndex_ = v; }
    int HelpContext() const { return helpContext_; }
    void setHelpContext(int v) { helpContext_ = v; }
    const AnsiString& InitialDir() const { return initialDir_; }
    void setInitialDir(const AnsiString& v) { initialDir_ = v; }
    const AnsiString& Title() const { return title_; }
    void setTitle(const AnsiString& v) { title_ = v; }
    TOpenOptions Options() const { return options_; }
    void setOptions(TOpenOptions v) { options_ = v; }

    // The filter's entries; EInvalidOperation when a caption has no mask after it.
    std::vector<TFilterEntry> FilterEntries() const;
    // Whether name (a file name, no folder) matches a mask of the entry in use (MatchesMask);
    // every name matches when the filter is empty.
    bool MatchesFilter(const AnsiString& name) const;

    // True when a file was chosen and confirmed; false, with FileName unchanged, on cancel.
    bool Execute();

private:
    // The reason a name is refused, or empty when it is accepted.
    AnsiString Refusal(const std::string& path) const;

    AnsiString fileName_;
    AnsiString filter_;
    int filterIndex_ = 1;
    int helpContext_ = 0;
    AnsiString initialDir_;
    AnsiString title_;
    TOpenOptions options_{ofHideReadOnly, ofEnableSizing};
};

}  // namespace scribpak
