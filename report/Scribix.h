// Unit Scribix: the report component TScribix. It makes a Word document from a template, lets
// the application's handlers or the automatic fill write into it, then prints it or shows Word.
#pragma once

#include "platform/db/dataset.h"
#include "platform/ole/olevariant.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/strings.h"

namespace scribpak {

class TScribix;

// Types the published About property; it has no members and is never assigned.
class TAboutScribix : public TObject {
public:
    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }
};

// The event type of varPrint and DetailPrint: a handler bound to an object, given the component
// and its Word reference. A value the handler assigns to Word replaces the component's.
using TReportEvent = TEvent<TScribix* /*Sender*/, OleVariant& /*Word*/>;

// The report component. Names are kept exactly as the unit spells them (setformfiledvalue,
// SHOWABOUT, varPrint): forms, handlers and applications call them so; do not correct them.
// Members that work on the document make one from the template first when none is open; when
// the template is missing they show the message that says so and do nothing, or return -1.
// Threads: the application's main thread only.
class TScribix : public TComponent {
public:
    explicit TScribix(TComponent* owner);
    // Quits Word (closeword), unless in design mode, after a preview (Word stays open for the
    // user) or once Word has been quit.
    ~TScribix() override;

    // The run.
    // Runs the report: shows the template message when FILEName names no file, else runprint;
    // any failure of the run shows the Word message and is kept in LastFailure.
    void Execute();
    // Nothing without a Dataset; else starts Word, makes a document, calls varPrint, fills
    // (printauto, or DetailPrint), then shows Word (Preview) or prints (unless pageperrecord).
    void runprint();
    // The automatic fill of table wordtable (0 becomes 1) from Dataset, with the progress window.
    void printauto();

    // Word connection and documents.
    // Starts Word by its program id and titles its window; shows the Word message when it fails.
    void openword();
    // Sets Word's window caption; a Word that cannot take it is left untitled.
    void setcaption(const AnsiString& s);
    // Quits Word without saving and forgets it; a Word already gone is ignored.
    void closeword();
    // Shows "ok" when Word is started, "not" when it is not.
    void showopen();
    // Makes a document from FILEName and takes its form fields; the template message when missing.
    void adddoc();
    // Closes the current document without saving; nothing when none is open.
    void deletedoc();
    // Makes Word visible and sets Preview, so the destructor leaves Word open.
    void showword();
    // Prints Word's active document.
    void print();

    // Template inspection.
    // The names of the document's form fields, in order: a new list owned by the caller, empty
    // when there is no document.
    TStringList* getformfields();
    // The number of form fields, or -1 when there is no document.
    int getformfieldscount();
    // The number of tables, or -1 when there is no document.
    int gettablescount();
    // The columns of table number table (from 1), or -1 when there is no document.
    int gettablecols(int table);
    // The rows of table number table (from 1), or -1 when there is no document.
    int gettablerows(int table);
    // Whether the document has a form field of that name (false when there is no document).
    bool formfieldexists(const OleVariant& name);
    // Shows a message listing the tables with their sizes and the form fields by name.
    void managedoc();

    // Writing values and growing tables.
    // Writes value into the cell (row, col) of table number table, all counted from 1.
    void settablevalue(int table, int row, int col, const AnsiString& value);
    // Writes value as the result of the form field of that name; nothing when there is none.
    void setformfiledvalue(const OleVariant& name, const AnsiString& value);
    // Appends count rows to the table; a table that cannot take them is left as it is.
    void addtablerows(int table, int count);
    // Appends count columns to the table; a table that cannot take them is left as it is.
    void addtablecols(int table, int count);

    // Progress window.
    // Makes and shows the progress window (the global fWait), owned by this component.
    void showwait();
    // Sets the records gauge (jd): its maximum and position.
    void totaljd(int max, int position);
    // Sets the fields gauge (jd2): its maximum and position.
    void fieldjd(int max, int position);

    // Shows the about box, modal.
    void SHOWABOUT();

    // Published properties; each setter only stores its value.
    // Whether the automatic fill writes the field names into the title row.
    bool titleauto() const { return Ftitleauto; }
    void settitleauto(bool value) { Ftitleauto = value; }
    // The number of the template table the automatic fill writes (from 1; 0 is taken as 1).
    int wordtable() const { return Fwordtable; }
    void setwordtable(int value) { Fwordtable = value; }
    // Whether the run fills the table itself (printauto) instead of calling DetailPrint.
    bool autoprint() const { return Fautoprint; }
    void setautoprint(bool value) { Fautoprint = value; }
    // Whether each record gets a document of its own, printed as the fill goes.
    bool pageperrecord() const { return Fpageperrecord; }
    void setpageperrecord(bool value) { Fpageperrecord = value; }
    // The template's path, in the ANSI code page.
    const AnsiString& FILEName() const { return FFILEName; }
    void setFILEName(const AnsiString& value) { FFILEName = value; }
    // The records to fill, not owned; without one a run does nothing.
    TDataSet* Dataset() const { return FDataset; }
    void setDataset(TDataSet* value) { FDataset = value; }
    // The application's handler that writes the document when autoprint is off.
    const TReportEvent& DetailPrint() const { return FDetailPrint; }
    void setDetailPrint(TReportEvent value) { FDetailPrint = std::move(value); }
    // The application's handler called once the document is made (and for each record's
    // document with pageperrecord).
    const TReportEvent& varPrint() const { return FvarPrint; }
    void setvarPrint(TReportEvent value) { FvarPrint = std::move(value); }
    // Whether the run ends by showing Word instead of printing.
    bool Preview() const { return FPreview; }
    void setPreview(bool value) { FPreview = value; }
    // The about entry of the designer; never assigned.
    TAboutScribix* About() const { return FAbout; }
    void setAbout(TAboutScribix* value) { FAbout = value; }

    // Read-only views of the private state, for callers that need to know where a run stands.
    // Word: empty before openword, Null once closeword has quit it.
    const OleVariant& WordApp() const { return FWordApp; }
    // The current document, or empty before the first one.
    const OleVariant& WordDoc() const { return FWordDoc; }
    // The current document's form fields, or empty before the first document.
    const OleVariant& WordFields() const { return FWordFields; }
    // Whether a document is open.
    bool DocOpen() const { return FDocOpen; }
    // The reason behind Execute's fixed message for the last failed run (UTF-8), a missing
    // template included, whatever the run threw (see CurrentExceptionText); empty when the last
    // run did not fail.
    const std::string& LastFailure() const { return FLastFailure; }

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

private:
    OleVariant FWordApp;
    OleVariant FWordDoc;
    OleVariant FWordFields;
    int Fwordtable = 0;
    bool Fpageperrecord = false;
    bool FDocOpen = false;
    bool Fautoprint = false;
    bool Ftitleauto = false;
    AnsiString FFILEName;
    TDataSet* FDataset = nullptr;
    TReportEvent FvarPrint;
    TReportEvent FDetailPrint;
    bool FPreview = false;
    TAboutScribix* FAbout = nullptr;
    std::string FLastFailure;

    OleVariant table(int number);
    bool ensuredoc();
};

}  // namespace scribpak
