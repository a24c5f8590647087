#include "platform/designintf/designhost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/rtl/formfile.h"
#include "platform/vcl/forms.h"
#include "tests/designintf/design_components.h"
#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"

namespace scribpak::test {
namespace {

const char* const kForm =
    "object DesignForm1: TDesignForm\n"
    "  object Gadget1: TPkgGadget\n"
    "    Caption = 'first'\n"
    "  end\n"
    "  object Widget1: TWidget\n"
    "    Caption = 'w'\n"
    "    Count = 4\n"
    "  end\n"
    "  object Widget2: TWidget\n"
    "  end\n"
    "end\n";

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class DesignHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterDesignTestClasses(); }

    void SetUp() override {
        host.Registry().RegisterPropertyEditor(TypeInfo<AnsiString>(), &TWidget::ClassInfo(), "FILEName",
                                               TFileNameEditor::Class());
        host.Registry().RegisterPropertyEditor(TypeInfo<TAboutThing>(), nullptr, "",
                                               TAboutEditor::Class());
    }

    const TPropertyRow* Row(const std::vector<TPropertyRow>& rows, const AnsiString& name) {
        for (const TPropertyRow& r : rows)
            if (r.Name == name) return &r;
        return nullptr;
    }

    TDesignHost host;
    scribpak::testing::TempDir temp;
    const std::filesystem::path dir = temp.fs_path();
};

TEST_F(DesignHost, LoadPackageRunsRegisterAndFillsThePalette) {
    host.LoadPackage(TEST_PACKAGE_GOOD);
    host.LoadPackage(TEST_PACKAGE_GOOD);  // once only

    EXPECT_EQ(host.Units(), (std::vector<AnsiString>{"pkgunit", "nounit", "funcself"}));
    ASSERT_EQ(host.Registry().Palette().size(), 2u);
    const TPalettePage& samples = host.Registry().Palette()[0];
    EXPECT_EQ(samples.Name, AnsiString("Samples"));
    ASSERT_EQ(samples.Classes.size(), 1u);
    EXPECT_EQ(samples.Classes[0]->Name(), AnsiString("TPkgGadget"));
    EXPECT_EQ(GetClass("TPkgGadget"), samples.Classes[0]);  // form files can make it
    EXPECT_TRUE(samples.Classes[0]->InheritsFrom(TComponent::ClassInfo()));  // the host's TComponent
    const TPalettePage& tamrek = host.Registry().Palette()[1];
    EXPECT_EQ(tamrek.Name, AnsiString("Tamrek"));
    ASSERT_EQ(tamrek.Classes.size(), 1u);
    EXPECT_EQ(tamrek.Classes[0]->Name(), AnsiString("Tfuncself"));
    std::unique_ptr<TComponent> made(tamrek.Classes[0]->Create(nullptr));
    EXPECT_EQ(made->ClassName(), AnsiString("Tfuncself"));
}

TEST_F(DesignHost, FailingPackagesRegisterNothingAndSayWhy) {
    struct Case {
        std::string file;
        std::string message;
    } cases[] = {
        {(dir / "missing.so").string(), "cannot load package"},
        {TEST_PACKAGE_NO_ENTRY, "has no entry scribpak_package_info"},
        {TEST_PACKAGE_FAILING, "Register of unit pkgunit in package"},
    };
    for (const Case& c : cases) {
        EXPECT_ERROR(host.LoadPackage(AnsiString::FromUtf8(c.file)), EPackageError,
                     AllOf(HasSubstr(c.message), HasSubstr(c.file)));
    }
    EXPECT_TRUE(host.Units().empty());
    EXPECT_TRUE(host.Registry().Palette().empty());
    EXPECT_EQ(GetClass("TBrokenGadget"), nullptr);
}

TEST_F(DesignHost, LoadFormSelectsTheRootInDesignMode) {
    host.LoadPackage(TEST_PACKAGE_GOOD);
    TComponent& root = host.LoadForm(kForm);
    EXPECT_EQ(root.ClassName(), AnsiString("TDesignForm"));
    EXPECT_EQ(root.ComponentCount(), 3);
    EXPECT_TRUE(root.ComponentState().Contains(csDesigning));
    EXPECT_TRUE(root.FindComponent("Widget1")->ComponentState().Contains(csDesigning));
    EXPECT_EQ(host.Selection(), (std::vector<TComponent*>{&root}));
    EXPECT_FALSE(host.IsModified());

    // A bad text keeps the form that is there.
    EXPECT_THROW(host.LoadForm("object X: TForm1\n  object Y: TNoSuchClass\n  end\nend\n"), EFormReadError);
    EXPECT_THROW(host.LoadForm("object DesignForm1: TDesignForm\n  Bogus = 1\nend\n"), EFormReadError);
    EXPECT_EQ(host.Root(), &root);
    EXPECT_THROW(host.LoadFormFile(AnsiString::FromUtf8((dir / "none.dfm").string())), EInOutError);
}

TEST_F(DesignHost, AddComponentNamesItAfterItsClassWithTheLowestFreeNumber) {
    EXPECT_ERROR(host.AddComponent(TWidget::ClassInfo()), EInvalidOperation,
                 "the design host has no form to add TWidget to");
    host.LoadPackage(TEST_PACKAGE_GOOD);
    TComponent& root = host.LoadForm(kForm);
    EXPECT_EQ(host.NewComponentName(TWidget::ClassInfo()),
              AnsiString("Widget3"));  // 1 and 2 are taken
    TComponent& added = host.AddComponent(TWidget::ClassInfo());
    EXPECT_EQ(added.Name(), AnsiString("Widget3"));
    EXPECT_EQ(added.Owner(), &root);
    EXPECT_TRUE(added.ComponentState().Contains(csDesigning));
    EXPECT_EQ(host.Selection(), (std::vector<TComponent*>{&added}));
    EXPECT_TRUE(host.IsModified());
    const TClassInfo& gadget =
        *host.Registry().Palette().at(0).Classes.at(0);  // the package's TPkgGadget
    EXPECT_EQ(host.AddComponent(gadget).Name(),
              AnsiString("PkgGadget1"));  // Gadget1 is another name
    EXPECT_NE(host.FormText().find("object Widget3: TWidget"), std::string::npos)
        << host.FormText();
}

TEST_F(DesignHost, PropertiesShowEditorAttributesAndValueOfTheSelection) {
    host.LoadPackage(TEST_PACKAGE_GOOD);
    TComponent& root = host.LoadForm(kForm);
    TComponent* gadget = root.FindComponent("Gadget1");
    TComponent* w1 = root.FindComponent("Widget1");
    TComponent* w2 = root.FindComponent("Widget2");

    host.Select({w1});
    auto rows = host.Properties();
    ASSERT_NE(Row(rows, "FILEName"), nullptr);
    EXPECT_EQ(Row(rows, "FILEName")->EditorClass, AnsiString("TFileNameEditor"));
    EXPECT_EQ(Row(rows, "FILEName")->Attributes, 132);
    EXPECT_EQ(Row(rows, "About")->EditorClass, AnsiString("TAboutEditor"));
    EXPECT_EQ(Row(rows, "About")->Attributes, 68);
    EXPECT_EQ(Row(rows, "About")->Value, AnsiString("(unknown)"));
    EXPECT_EQ(Row(rows, "Count")->Value, AnsiString("4"));

    host.Select({gadget});
    rows = host.Properties();
    EXPECT_EQ(Row(rows, "Caption")->EditorClass,
              AnsiString("TPkgCaptionProperty"));  // the package's editor
    EXPECT_EQ(Row(rows, "Caption")->Attributes, AttributesValue({paDialog, paMultiSelect}));
    EXPECT_EQ(Row(rows, "Caption")->Value, AnsiString("first"));

    host.Select({w1, w2});
    rows = host.Properties();
    EXPECT_EQ(Row(rows, "FILEName"), nullptr);  // neither editor has paMultiSelect
    EXPECT_EQ(Row(rows, "About"), nullptr);
    ASSERT_NE(Row(rows, "Caption"), nullptr);
    EXPECT_EQ(Row(rows, "Caption")->Value, AnsiString(""));  // the two differ
    EXPECT_EQ(Row(rows, "Caption")->EditorClass, AnsiString("TStringProperty"));

    host.Select({w1});
    auto font = host.Properties("Font");
    ASSERT_EQ(font.size(), 2u);
    EXPECT_EQ(font[1].Name, AnsiString("Size"));
    EXPECT_EQ(font[1].Value, AnsiString("8"));
    EXPECT_THROW(host.Properties("Nothing"), EPropertyError);
}

TEST_F(DesignHost, SetValueAndEditStoreIntoTheComponentsAndSaveWritesThem) {
    host.LoadPackage(TEST_PACKAGE_GOOD);
    TComponent& root = host.LoadForm(kForm);
    auto* gadget = root.FindComponent("Gadget1");
    auto* w1 = dynamic_cast<TWidget*>(root.FindComponent("Widget1"));
    auto* w2 = dynamic_cast<TWidget*>(root.FindComponent("Widget2"));

    host.Select({w1});
    host.SetValue("FILEName", "/tmp/report.doc");
    host.Edit("FILEName");
    host.SetValue("Count", "1");  // the declared default: not written
    host.SetValue("Font.Size", "11");
    host.SetValue("buddy", "Widget2");
    TAboutEditor::edits = 0;
    host.Edit("About");
    EXPECT_EQ(TAboutEditor::edits, 1);
    EXPECT_EQ(w1->About(), nullptr);
    EXPECT_THROW(host.SetValue("About", "x"), EPropertyError);  // read-only
    EXPECT_THROW(host.SetValue("Missing", "x"), EPropertyError);
    host.Select({w1, w2});
    host.SetValue("Caption", "both");
    host.Select({gadget});
    host.Edit("Caption");
    EXPECT_TRUE(host.IsModified());

    EXPECT_EQ(w1->FILEName(), AnsiString("/tmp/report.doc+"));
    EXPECT_EQ(w1->Count(), 1);
    EXPECT_EQ(w1->Font()->Size(), 11);
    EXPECT_EQ(w1->Buddy(), w2);
    EXPECT_EQ(w2->Caption(), AnsiString("both"));
    EXPECT_EQ(GetPropValue(gadget, "Caption"), TPropValue(AnsiString("first (edited)")));

    const auto file = dir / "form.dfm";
    host.SaveFormFile(AnsiString::FromUtf8(file.string()));
    EXPECT_FALSE(host.IsModified());
    const std::string text = ReadFile(file);
    EXPECT_NE(text.find("Caption = 'first (edited)'"), std::string::npos) << text;
    EXPECT_NE(text.find("FILEName = '/tmp/report.doc+'"), std::string::npos) << text;
    EXPECT_NE(text.find("Font.Size = 11"), std::string::npos) << text;
    EXPECT_EQ(text.find("Count"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(dir / "form.dfm.saving"));

    TDesignHost again;
    TComponent& copy = again.LoadFormFile(AnsiString::FromUtf8(file.string()));
    EXPECT_EQ(WriteComponentText(copy), text);

    EXPECT_THROW(host.SaveFormFile(AnsiString::FromUtf8((dir / "no" / "such" / "dir.dfm").string())), EInOutError);
}

// A form as a designer saves it: the form's own position, size, caption, font and the like,
// then the components on it. Its class is TForm or, usually, the application's own (TForm1).
std::string FormOfClass(const std::string& className) {
    return "object Form1: " + className + "\n"
           "  Left = 192\n"
           "  Top = 107\n"
           "  BorderStyle = bsDialog\n"
           "  Caption = 'Report '#25253#34920\n"
           "  ClientHeight = 213\n"
           "  ClientWidth = 390\n"
           "  Color = clWindow\n"
           "  Font.Charset = GB2312_CHARSET\n"
           "  Font.Color = clWindowText\n"
           "  Font.Height = -12\n"
           "  Font.Name = 'SimSun'\n"
           "  Font.Style = [fsBold]\n"
           "  OldCreateOrder = True\n"
           "  Position = poScreenCenter\n"
           "  Visible = True\n"
           "  PixelsPerInch = 96\n"
           "  TextHeight = 12\n"
           "  OnCreate = FormCreate\n"
           "  object Widget1: TWidget\n"
           "    Caption = 'w'\n"
           "    OnClick = Widget1Click\n"
           "  end\n"
           "end\n";
}

TEST_F(DesignHost, LoadsAFormOfItsOwnClassAndKeepsItsPropertiesOnSave) {
    for (const std::string className : {"TForm", "TForm1"}) {
        SCOPED_TRACE(className);
        const std::string file = (dir / "form.dfm").string();
        std::ofstream(file) << FormOfClass(className);
        for (int pass = 0; pass < 2; ++pass) {  // as read, then as saved and read again
            auto& form = dynamic_cast<TForm&>(host.LoadFormFile(AnsiString::FromUtf8(file)));
            EXPECT_EQ(form.ClassName().ToUtf8(), className);
            EXPECT_TRUE(form.InheritsFrom(TForm::ClassInfo()));
            EXPECT_TRUE(form.ComponentState().Contains(csDesigning));
            EXPECT_EQ(form.Name(), AnsiString("Form1"));
            EXPECT_EQ(form.Left(), 192);
            EXPECT_EQ(form.Top(), 107);
            EXPECT_EQ(form.BorderStyle(), bsDialog);
            EXPECT_EQ(form.ClientWidth(), 390);
            EXPECT_EQ(form.ClientHeight(), 213);
            EXPECT_EQ(form.Caption().ToUtf8(), "Report 报表");
            EXPECT_EQ(form.Color(), clWindow);
            EXPECT_EQ(form.Font()->Charset(), GB2312_CHARSET);
            EXPECT_EQ(form.Font()->Height(), -12);
            EXPECT_EQ(form.Font()->Name(), AnsiString("SimSun"));
            EXPECT_EQ(form.Font()->Style(), TFontStyles{fsBold});
            EXPECT_TRUE(form.OldCreateOrder());
            EXPECT_EQ(form.Position(), poScreenCenter);
            EXPECT_TRUE(form.Visible());  // kept, not shown: a designed form is never shown
            EXPECT_EQ(form.TextHeight(), 12);
            auto* widget = dynamic_cast<TWidget*>(form.FindComponent("Widget1"));
            ASSERT_NE(widget, nullptr);
            EXPECT_EQ(widget->Caption(), AnsiString("w"));
            // The handlers are the application's: known by name, never called here.
            EXPECT_EQ(form.OnCreate().Name(), AnsiString("FormCreate"));
            EXPECT_FALSE(form.OnCreate());
            EXPECT_EQ(widget->OnClick().Name(), AnsiString("Widget1Click"));
            EXPECT_EQ(Row(host.Properties(), "Caption")->Value.ToUtf8(), "Report 报表");
            host.SaveFormFile(AnsiString::FromUtf8(file));
        }
        EXPECT_EQ(ReadFile(file).rfind("object Form1: " + className + "\n", 0), 0u) << ReadFile(file);
    }
}

TEST_F(DesignHost, SelectRefusesComponentsOutsideTheForm) {
    host.LoadForm("object DesignForm1: TDesignForm\nend\n");
    TWidget stray(nullptr);
    EXPECT_THROW(host.Select({host.Root(), &stray}), EInvalidOperation);
    EXPECT_THROW(host.Select({nullptr}), EInvalidOperation);
    EXPECT_EQ(host.Selection(), (std::vector<TComponent*>{host.Root()}));
    host.Select({});
    EXPECT_TRUE(host.Properties().empty());
}

}  // namespace
}  // namespace scribpak::test
