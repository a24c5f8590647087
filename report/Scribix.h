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

class TScribix : public TComponent {
public:
    explicit TScribix(TComponent* owner);
    ~TScribix() override;

    // The run.
    void Execute();
    void runprint();
    void printauto();

    // Word connection and documents.
    void openword();
    void setcaption(const AnsiString& s);
    void closeword();
    void showopen();
    void adddoc();
    void deletedoc();
    void showword();
    void print();

    // Template inspection.
    TStringList* getformfields();  // a new list, owned by the caller
    int getformfieldscount();
    int gettablescount();
    int gettablecols(int table);
    int gettablerows(int table);
    bool formfieldexists(const OleVariant& name);
    void managedoc();

    // Writing values and growing tables.
    void settablevalue(int table, int row, int col, const AnsiString& value);
    void setformfiledvalue(const OleVariant& name, const AnsiString& value);
    void addtablerows(int table, int count);
    void addtablecols(int table, int count);

    // Progress window.
    void showwait();
    void totaljd(int max, int position);
    void fieldjd(int max, int position);

    void SHOWABOUT();

    // Published properties.
    bool titleauto() const { return Ftitleauto; }
    void settitleauto(bool value) { Ftitleauto = value; }
    int wordtable() const { return Fwordtable; }
    void setwordtable(int value) { Fwordtable = value; }
    bool autoprint() const { return Fautoprint; }
    void setautoprint(bool value) { Fautoprint = value; }
    bool pageperrecord() const { return Fpageperrecord; }
    void setpageperrecord(bool value) { Fpageperrecord = value; }
    const AnsiString& FILEName() const { return FFILEName; }
    void setFILEName(const AnsiString& value) { FFILEName = value; }
    TDataSet* Dataset() const { return FDataset; }
    void setDataset(TDataSet* value) { FDataset = value; }
    const TReportEvent& DetailPrint() const { return FDetailPrint; }
    void setDetailPrint(TReportEvent value) { FDetailPrint = std::move(value); }
    const TReportEvent& varPrint() const { return FvarPrint; }
    void setvarPrint(TReportEvent value) { FvarPrint = std::move(value); }
    bool Preview() const { return FPreview; }
    void setPreview(bool value) { FPreview = value; }
    TAboutScribix* About() const { return FAbout; }
    void setAbout(TAboutScribix* value) { FAbout = value; }

    // Read-only views of the private state, for callers that need to know where a run stands.
    const OleVariant& WordApp() const { return FWordApp; }
    const OleVariant& WordDoc() const { return FWordDoc; }
    const OleVariant& WordFields() const { return FWordFields; }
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
