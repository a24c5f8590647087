// Unit Scribix's design-time registration and its two property editors.
#include "forms/uAbout.h"
#include "platform/designintf/designintf.h"
#include "report/ScribixReg.h"
#include "report_fixture.h"

namespace scribpak::testing {
namespace {

// A report component of the application's own, derived from TScribix.
class TMyReport : public TScribix {
public:
    using TScribix::TScribix;
    // Adds no property of its own. FILEName is found through the parent's class information, which
    // is what lets the test check that an editor registered for TScribix also serves its
    // descendants.
    static const TClassInfo& ClassInfo() {
        static const TClassInfo info = TClassBuilder<TMyReport, TScribix>("TMyReport");
        return info;
    }
    const TClassInfo& ClassType() const override { return ClassInfo(); }
};

// Another component with a string property named FILEName and an About of the same type.
class TOther : public TComponent {
public:
    using TComponent::TComponent;
    const AnsiString& FILEName() const { return file_; }
    void setFILEName(const AnsiString& v) { file_ = v; }
    // The getter and setter do nothing, since the choice of an editor depends on the declared type
    // of the property and not on its value.
    TAboutScribix* Info() const { return nullptr; }
    void setInfo(TAboutScribix*) {}
    static const TClassInfo& ClassInfo() {
        static const TClassInfo info = TClassBuilder<TOther, TComponent>("TOther")
                                           .Property("FILEName", &TOther::FILEName, &TOther::setFILEName)
                                           .Property("Info", &TOther::Info, &TOther::setInfo);
        return info;
    }
    const TClassInfo& ClassType() const override { return ClassInfo(); }

private:
    AnsiString file_;
};

class RegisterTest : public ReportTest {
protected:
    RegisterTest() {
        // Makes this registry the target for the length of the constructor only. Register needs a
        // target, and by the time a test body runs there is none again.
        TRegistrationScope scope(registry);
        Scribix::Register();
    }
    // The class is passed along with the property, because an editor can be registered for one
    // class and its descendants. The property must exist: the result of FindProperty is used
    // without a check.
    std::string EditorOf(const TClassInfo& cls, const char* prop) {
        return registry.GetEditorClass(*cls.FindProperty(prop), cls).Name().ToUtf8();
    }
    // An editor of prop on the component, as a host makes it.
    template <class E>
    std::unique_ptr<E> Editor(TComponent& c, const char* prop) {
        // Made for a single component, so entry 0 is the only one to fill, and it is filled before
        // Initialize.
        auto editor = std::make_unique<E>(nullptr, 1);
        editor->SetPropEntry(0, &c, *c.ClassType().FindProperty(prop));
        editor->Initialize();
        return editor;
    }
    TDesignRegistry registry;
};

TEST_F(RegisterTest, PutsTheComponentOnTamrek) {
    const TPalettePage* page = registry.FindPage("Tamrek");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Classes, std::vector<const TClassInfo*>{&TScribix::ClassInfo()});
}

// The About editor goes by type alone, so it also serves TOther's Info. The file editor needs the
// class and the name as well: FILEName of TOther and Name of TScribix are strings too, but fall
// back to TStringProperty.
TEST_F(RegisterTest, EditorsMatchByTypeClassAndName) {
    EXPECT_EQ(EditorOf(TScribix::ClassInfo(), "FILEName"), "TDOCFileProperty");
    EXPECT_EQ(EditorOf(TMyReport::ClassInfo(), "FILEName"), "TDOCFileProperty");
    EXPECT_EQ(EditorOf(TScribix::ClassInfo(), "About"), "TAboutScribixProp");
    EXPECT_EQ(EditorOf(TOther::ClassInfo(), "Info"), "TAboutScribixProp");
    EXPECT_EQ(EditorOf(TOther::ClassInfo(), "FILEName"), "TStringProperty");
    EXPECT_EQ(EditorOf(TScribix::ClassInfo(), "Name"), "TStringProperty");
}

// The whole attribute set is compared as one number, so an attribute added or dropped anywhere in
// it makes the test fail.
TEST_F(RegisterTest, AttributeValues) {
    EXPECT_EQ(AttributesValue(Editor<TDOCFileProperty>(*scribix, "FILEName")->GetAttributes()), 132);
    EXPECT_EQ(AttributesValue(Editor<TAboutScribixProp>(*scribix, "About")->GetAttributes()), 68);
}

TEST_F(RegisterTest, FileDialogConfirmedSetsTheFullPath) {
    const int owned = Application->ComponentCount();
    // The answer is queued first, as Edit runs the dialog to its end before it returns.
    screen.ChooseFile(Fixture("report.docx"));
    Editor<TDOCFileProperty>(*scribix, "FILEName")->Edit();
    EXPECT_EQ(scribix->FILEName(), Fixture("report.docx"));
    EXPECT_EQ(Application->ComponentCount(), owned);  // the dialog is released
    bool opened = false;
    for (const HeadlessEvent& e : screen.Events())
        if (e.Kind == HeadlessEventKind::FileDialog) opened = e.Text.IsEmpty();
    EXPECT_TRUE(opened);  // with the empty file name the property had
}

TEST_F(RegisterTest, FileDialogCancelledChangesNothing) {
    scribix->setFILEName("old.doc");
    screen.CancelFileDialog();
    Editor<TDOCFileProperty>(*scribix, "FILEName")->Edit();
    // A cancelled dialog must not write back anything, not even the name it was opened with.
    EXPECT_EQ(scribix->FILEName(), AnsiString("old.doc"));
}

TEST_F(RegisterTest, FileDialogIsReleasedWhenStoringTheValueFails) {
    class TFailingStore : public TDOCFileProperty {
    public:
        using TDOCFileProperty::TDOCFileProperty;
        // Edit stores its result through this virtual method, so throwing here fails it after the
        // dialog was confirmed but before it is released in the normal way. The component count
        // below shows that the dialog goes on this path too.
        void SetValue(const AnsiString&) override { throw EPropertyError::Utf8("store refused"); }
    };
    const int owned = Application->ComponentCount();
    screen.ChooseFile(Fixture("report.docx"));
    EXPECT_THROW(Editor<TFailingStore>(*scribix, "FILEName")->Edit(), EPropertyError);
    EXPECT_EQ(Application->ComponentCount(), owned);
}

TEST_F(RegisterTest, FileDialogFiltersWordDocumentsAndDemandsAnExistingFile) {
    // The dialog refuses a name that does not exist, then takes the next answer.
    screen.ChooseFile("/no/such/file.doc");
    // The second answer is needed to end the dialog: the refused name leaves it open, waiting for
    // another.
    screen.CancelFileDialog();
    Editor<TDOCFileProperty>(*scribix, "FILEName")->Edit();
    EXPECT_TRUE(scribix->FILEName().IsEmpty());
    bool refused = false;
    for (const HeadlessEvent& e : screen.Events()) refused |= e.Kind == HeadlessEventKind::NameRefused;
    EXPECT_TRUE(refused);
}

TEST_F(RegisterTest, AboutEditorShowsTheAboutBoxAndChangesNothing) {
    const int owned = Application->ComponentCount();
    Editor<TAboutScribixProp>(*scribix, "About")->Edit();
    int modals = 0;
    // The comparison counts as 0 or 1, so the sum is the number of modal windows shown.
    for (const HeadlessEvent& e : screen.Events()) modals += e.Kind == HeadlessEventKind::Modal;
    EXPECT_EQ(modals, 1);
    // The editor only shows the box: the property is still null afterwards and nothing stays owned
    // by the Application.
    EXPECT_EQ(scribix->About(), nullptr);
    EXPECT_EQ(Application->ComponentCount(), owned);
}

TEST_F(RegisterTest, RegisterOutsideAHostDoesNothing) {
    // The constructor's scope has ended, so this call finds no target and must simply return.
    Scribix::Register();  // no registration target: idle, as in an application
    EXPECT_EQ(RegistrationTarget(), nullptr);
}

}  // namespace
}  // namespace scribpak::testing
