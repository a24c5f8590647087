// A program built against the installed library: it reads a value from a memory dataset, opens
// a template through the Word server by program id, writes the value into the template's date
// field and first table, and saves the document.
#include <cstdio>
#include <exception>

#include "platform/db/memdataset.h"
#include "platform/ole/automation.h"
#include "platform/vcl/widgetset.h"
#include "platform/word/server/word_server.h"

using namespace scribpak;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: consumer TEMPLATE OUTPUT.docx\n", stderr);
        return 2;
    }
    try {
        TMemDataSet sales;
        sales.AddField("region", ftString);
        sales.AppendRecord({u8"华东"});
        sales.Open();

        word::register_word_server();
        OleVariant word = CreateOleObject(word::kProgId);
        OleVariant doc =
            word.OlePropertyGet("Documents").OleFunction("Add", AnsiString::FromAnsiBytes(argv[1]));
        doc.OlePropertyGet("FormFields")
            .OlePropertyGet("Item", u8"rq")
            .OlePropertySet("Result", u8"2026-12-22");
        OleVariant table = doc.OlePropertyGet("Tables").OlePropertyGet("Item", 1);
        table.OleFunction("Cell", 2, 2).OlePropertyGet("Range").OlePropertySet(
            "Text", sales.FieldByName("region")->AsString());
        auto fields = doc.OlePropertyGet("FormFields").OlePropertyGet("Count").AsInteger();
        auto columns = table.OlePropertyGet("Columns").OlePropertyGet("Count").AsInteger();
        doc.OleProcedure("SaveAs", AnsiString::FromAnsiBytes(argv[2]));
        doc.OleProcedure("Close", false);
        word.OleProcedure("Quit", false);

        // Linking the widgetset library makes the terminal back end the default.
        std::printf("fields=%lld columns=%lld screen=%d\n", static_cast<long long>(fields),
                    static_cast<long long>(columns), Widgetset().ScreenSize().Width);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "consumer: %s\n", e.what());
        return 1;
    }
    return 0;
}
