// The user-visible texts of unit Scribix, in the ANSI code page.
#pragma once

#include "platform/rtl/ansistring.h"

namespace scribpak::scribix_texts {

inline AnsiString TemplateMissing() { return AnsiString(u8"请输入正确的模板文件！"); }
inline AnsiString WordMissing() { return AnsiString(u8"您没有安装Microsoft word！"); }
inline AnsiString WordCaption() { return AnsiString(u8"统计报表"); }

}  // namespace scribpak::scribix_texts
