// scribix template new OUT.docx: a ready template, its table's title row from --columns or from
// the fields of a data source.
#include <cstdio>
#include <filesystem>

#include "cli/command.h"
#include "cli/data_source.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/datamodule.h"
#include "platform/word/new_template.h"

namespace scribpak::cli {
namespace {

std::vector<std::string> source_columns(const TemplateOptions& o) {
    TDataModule owner(nullptr);
    DataSource source = make_data_source(o, &owner);
    source.data->Open();
    std::vector<std::string> columns;
    for (int i = 0; i < source.data->FieldCount(); ++i) columns.push_back(source.data->Fields(i)->FieldName().ToUtf8());
    return columns;
}

}  // namespace

int template_new_main(const TemplateOptions& o) {
    SetACP(65001);  // UTF-8 as the ANSI code page: names pass through unchanged
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(o.out, ec))) {
        std::fprintf(stderr, "scribix template new: %s already exists; it is not replaced\n", o.out.c_str());
        return 1;
    }
    try {
        word::TemplateLayout layout;
        layout.heading = o.heading.empty() ? fs::path(o.out).stem().string() : o.heading;
        layout.field_names = o.field_names;
        layout.merge_fields = o.merge_fields;
        layout.columns = o.count() > 0 ? source_columns(o) : o.columns;
        word::write_new_template(o.out, layout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scribix template new: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", o.out.c_str());
    return 0;
}

}  // namespace scribpak::cli
