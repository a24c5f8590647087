// Checking a made form against a table of its design settings, read through type information.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/typinfo.h"
#include "platform/vcl/graphics.h"

namespace scribpak {

// "Caption", "Font.Height", "Panel1.BevelInner", "BitBtn1.Font.Style": a property of the
// form, or of the component the first part names, down through nested objects.
struct DesignSetting {
    std::string path;
    TPropValue expected;
};

// The settings of a font at path ("Font", "Label1.Font") of that height and style, in the
// designs' one face, charset and colour: 'MS Sans Serif', DEFAULT_CHARSET, clWindowText.
std::vector<DesignSetting> FontSettings(const std::string& path, int height, TFontStyles style);
// settings followed by each of the fonts'.
std::vector<DesignSetting> WithFonts(std::vector<DesignSetting> settings,
                                     const std::vector<std::vector<DesignSetting>>& fonts);

// The value at path; EPropertyError when a part names nothing.
TPropValue ValueAt(const TComponent& form, const std::string& path);
// A value as a failure message shows it.
std::string Describe(const TPropValue& value);
// One line for each setting whose value differs: "path: expected X, found Y".
std::vector<std::string> Mismatches(const TComponent& form, const std::vector<DesignSetting>& settings);

}  // namespace scribpak
