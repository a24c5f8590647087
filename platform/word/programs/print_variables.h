// The environment variables that set the Word server's printing and showing, each with what it
// means: the one table that the server reads them by and that scribix's help and manual pages
// list, so that the two cannot drift apart.
#pragma once

namespace scribpak::word {

struct SettingVariable {
    const char* name;
    const char* meaning;  // for a program using the library
    const char* in_run;   // what it does in `scribix run`
};

inline constexpr SettingVariable kPrintVariable{
    "SCRIBPAK_PRINT",
    "folder (default): each printed document saved in SCRIBPAK_PRINT_DIR, numbered in print order; "
    "printer: converted to PDF with LibreOffice and sent to CUPS with lp; memory: kept in the "
    "server (tests)",
    "printer: each document converted to PDF and sent to CUPS, as --printer does; folder "
    "(default): "
    "saved in the output folder"};
inline constexpr SettingVariable kPrintDirVariable{
    "SCRIBPAK_PRINT_DIR", "the folder of folder mode (default printed in the current folder)",
    "the output folder when --out is not given (default out)"};
inline constexpr SettingVariable kPrintPdfVariable{
    "SCRIBPAK_PRINT_PDF",
    "1: folder mode also writes a PDF of each printed document, through LibreOffice",
    "1: as --pdf"};
inline constexpr SettingVariable kPrinterVariable{
    "SCRIBPAK_PRINTER", "the CUPS printer of printer mode (default: CUPS's default printer)",
    "the CUPS printer of SCRIBPAK_PRINT=printer (default: CUPS's default printer)"};
inline constexpr SettingVariable kPreviewDirVariable{
    "SCRIBPAK_PREVIEW_DIR", "where Visible = True writes the open documents (default preview)",
    "where --preview writes the documents (default OUT/preview)"};
inline constexpr SettingVariable kViewerVariable{
    "SCRIBPAK_VIEWER",
    "a program started with the preview files (absolute paths) as its arguments (no shell)",
    "a program started with the files of --preview as its arguments (no shell)"};
inline constexpr SettingVariable kSofficeVariable{
    "SCRIBPAK_SOFFICE", "the LibreOffice program, when it is not soffice on the PATH",
    "the LibreOffice program of --pdf and printing, when it is not soffice on the PATH"};

inline constexpr const SettingVariable* kPrintVariables[] = {
    &kPrintVariable,      &kPrintDirVariable, &kPrintPdfVariable, &kPrinterVariable,
    &kPreviewDirVariable, &kViewerVariable,   &kSofficeVariable,
};

}  // namespace scribpak::word
