// An application that fills a report by hand: its DetailPrint handler lists what the template
// holds, writes the report date into a form field and a few rows into the table, and the run
// prints the document (to the folder "printed/" unless SCRIBPAK_PRINT says otherwise).
//
//     by_hand [TEMPLATE]
#include <cstdio>
#include <memory>

#include "platform/db/memdataset.h"
#include "platform/rtl/sysutils.h"
#include "platform/word/server/word_server.h"
#include "report/Scribix.h"

using namespace scribpak;

namespace {

// The application's own form: a report component and the handlers it is given.
class SalesReport {
public:
    SalesReport() : report_(new TScribix(nullptr)) {
        data_.AddField("region", ftString);
        data_.Open();
        report_->setDataset(&data_);  // a run needs a dataset, even when it fills by hand
        report_->setvarPrint([this](TScribix* s, OleVariant& w) { Started(s, w); });
        report_->setDetailPrint([this](TScribix* s, OleVariant& w) { Fill(s, w); });
    }

    TScribix& Report() { return *report_; }

private:
    void Started(TScribix*, OleVariant& word) {
        std::printf("Word started: %s\n",
                    word.OlePropertyGet("Caption").AsAnsiString().ToUtf8().c_str());
    }

    void Fill(TScribix* sender, OleVariant&) {
        std::printf("tables: %d, form fields: %d\n", sender->gettablescount(),
                    sender->getformfieldscount());
        std::unique_ptr<TStringList> names(sender->getformfields());
        for (int i = 0; i < names->Count(); ++i)
            std::printf("  field %d: %s\n", i + 1, (*names)[i].ToUtf8().c_str());
        if (sender->gettablescount() < 1) return;
        std::printf("  table 1: %d rows, %d columns\n", sender->gettablerows(1),
                    sender->gettablecols(1));

        sender->setformfiledvalue(OleVariant(AnsiString("rq")), DateToStr(Now()));
        const char8_t* rows[][3] = {{u8"华东", u8"钢笔", u8"120"},
                                    {u8"华北", u8"笔记本", u8"80"},
                                    {u8"west", u8"ink", u8"45"}};
        const int first = sender->gettablerows(1);  // the template's data row
        const int cols = sender->gettablecols(1) < 3 ? sender->gettablecols(1) : 3;
        sender->addtablerows(1, 2);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < cols; ++c)
                sender->settablevalue(1, first + r, c + 1, AnsiString(rows[r][c]));
    }

    TMemDataSet data_{nullptr};
    std::unique_ptr<TScribix> report_;
};

}  // namespace

int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    word::register_word_server();
    SalesReport form;
    form.Report().setFILEName(AnsiString::FromUtf8(argc > 1 ? argv[1] : SCRIBPAK_EXAMPLE_TEMPLATE));
    form.Report().Execute();
    if (!form.Report().LastFailure().empty()) {
        std::fprintf(stderr, "report failed: %s\n", form.Report().LastFailure().c_str());
        return 1;
    }
    std::puts("printed.");
    return 0;
}
