// TScribix: construction, Execute, runprint and the destructor, against the real engine.
#include <stdexcept>

#include "platform/word/new_template.h"
#include "platform/word/package.h"
#include "report_fixture.h"
#include "tests/rtl/acp_guard.h"
#include "tests/support/temp_dir.h"

namespace scribpak::testing {
namespace {

using RunTest = ReportTest;

struct Thrown {};

TEST_F(RunTest, NewComponentHoldsNothing) {
    EXPECT_EQ(scribix->wordtable(), 0);
    EXPECT_FALSE(scribix->autoprint() || scribix->titleauto() || scribix->pageperrecord() ||
                 scribix->Preview() || scribix->DocOpen());
    EXPECT_TRUE(scribix->FILEName().IsEmpty());
    EXPECT_EQ(scribix->Dataset(), nullptr);
    EXPECT_EQ(scribix->About(), nullptr);
    EXPECT_TRUE(scribix->WordApp().IsEmpty());
    EXPECT_FALSE(scribix->WordApp().IsNull());
}

TEST_F(RunTest, WordtableDeclaresDefaultOne) {
    const TPropInfo* prop = TScribix::ClassInfo().FindProperty("wordtable");
    ASSERT_NE(prop, nullptr);
    ASSERT_TRUE(prop->Default().has_value());
    EXPECT_EQ(std::get<std::int64_t>(*prop->Default()), 1);
}

TEST_F(RunTest, PublishedPropertiesInDeclaredOrder) {
    std::vector<std::string> names;
    for (const TPropInfo* p : TScribix::ClassInfo().Properties()) names.push_back(p->Name().ToUtf8());
    const std::vector<std::string> own = {"titleauto", "wordtable", "autoprint", "pageperrecord",
                                          "FILEName", "Dataset", "DetailPrint", "varPrint",
                                          "Preview", "About"};
    ASSERT_GE(names.size(), own.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - own.size(), names.end()), own);
}

TEST_F(RunTest, MissingTemplateIsToldFirstEvenWithoutDataset) {
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {{"", "no template file is named"}, {"/no/such/template.docx", "/no/such/template.docx"}};
    for (const auto& c : cases) {
        screen.ClearEvents();
        scribix->setFILEName(AnsiString::FromAnsiBytes(c.name));
        scribix->Execute();
        EXPECT_EQ(Messages(), std::vector<AnsiString>{TemplateMissing()}) << c.name;
        EXPECT_NE(scribix->LastFailure().find(c.reason), std::string::npos) << scribix->LastFailure();
    }
    EXPECT_TRUE(word.made.empty());
}

TEST_F(RunTest, MissingTemplateAfterAGoodRunIsAFailure) {
    Ready();
    scribix->Execute();
    EXPECT_TRUE(scribix->LastFailure().empty()) << scribix->LastFailure();
    scribix->setFILEName("/no/such/template.docx");
    scribix->Execute();
    EXPECT_FALSE(scribix->LastFailure().empty());
}

// The component's texts are made from their characters, not stored as bytes of one code page:
// they stay exact in every code page that holds them.
TEST_F(RunTest, FixedTextsAreExactInEveryCodePageThatHoldsThem) {
    for (int codePage : {936, 54936, 65001}) {
        AcpGuard cp(codePage);
        screen.ClearEvents();
        scribix->setFILEName("/no/such/template.docx");
        scribix->Execute();
        scribix->openword();
        EXPECT_EQ(word.last().caption(), "统计报表") << codePage;
        word.Unregister();
        scribix->openword();
        word.Register();
        std::vector<std::string> shown;
        for (const AnsiString& m : Messages()) shown.push_back(m.ToUtf8());
        EXPECT_EQ(shown, (std::vector<std::string>{"请输入正确的模板文件！", "您没有安装Microsoft word！"})) << codePage;
    }
}

TEST_F(RunTest, WithoutDatasetNothingHappens) {
    scribix->setFILEName(Fixture("report.docx"));
    bool called = false;
    scribix->setvarPrint([&](TScribix*, OleVariant&) { called = true; });
    scribix->Execute();
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(word.made.empty());
    EXPECT_FALSE(called);
}

TEST_F(RunTest, WithoutHandlersTheTemplateIsPrintedUnchangedOnce) {
    Ready();
    scribix->Execute();
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(word.made.size(), 1u);
    word::Server& server = word.last();
    EXPECT_EQ(server.caption(), "统计报表");
    EXPECT_FALSE(server.visible());
    ASSERT_EQ(server.printed().size(), 1u);
    auto printed = Reopen(server.printed()[0].bytes);
    EXPECT_EQ(printed->table_count(), 2);
    EXPECT_EQ(printed->row_count(1), 2);
    EXPECT_EQ(printed->cell_text(1, 1, 1), "T1");
    EXPECT_EQ(server.document_count(), 1);  // the run's document stays open
}

TEST_F(RunTest, PagePerRecordWithoutAutoprintPrintsNothing) {
    Ready();
    scribix->setpageperrecord(true);
    scribix->Execute();
    EXPECT_TRUE(word.last().printed().empty());
    EXPECT_FALSE(word.last().visible());
    EXPECT_EQ(word.last().document_count(), 1);
}

TEST_F(RunTest, PreviewShowsWordPrintsNothingAndKeepsWordRunning) {
    Ready();
    scribix->setPreview(true);
    scribix->Execute();
    std::shared_ptr<word::Server> server = word.made.back();
    EXPECT_TRUE(server->visible());
    EXPECT_TRUE(server->printed().empty());
    scribix.reset();
    EXPECT_FALSE(server->has_quit());
}

TEST_F(RunTest, VarPrintThenDetailPrintWithComponentAndItsWord) {
    Ready();
    std::vector<std::string> calls;
    auto handler = [&](const char* name) {
        return [&, name](TScribix* sender, OleVariant& w) {
            calls.push_back(name);
            EXPECT_EQ(sender, scribix.get());
            EXPECT_EQ(&w, &scribix->WordApp());
            EXPECT_EQ(w.AsObject(), scribix->WordApp().AsObject());
        };
    };
    scribix->setvarPrint(handler("varPrint"));
    scribix->setDetailPrint(handler("DetailPrint"));
    scribix->Execute();
    EXPECT_EQ(calls, (std::vector<std::string>{"varPrint", "DetailPrint"}));
    EXPECT_EQ(word.last().printed().size(), 1u);
}

// A handler fills the merge fields through Word's Fields, as it would with Word: the header's
// field as well as the body's, each result written, then unlinked.
TEST_F(RunTest, DetailPrintFillsMergeFieldsThroughFields) {
    TempDir dir;
    word::TemplateLayout layout{"letter", {}, {}, {"name", "qty"}};
    word::write_new_template(dir.file("letter.docx"), layout);
    scribix->setFILEName(AnsiString::FromUtf8(dir.file("letter.docx")));
    scribix->setDataset(&data);
    std::vector<std::string> names;
    scribix->setDetailPrint([&](TScribix*, OleVariant& w) {
        OleVariant doc = w.OleFunction("ActiveDocument");
        OleVariant merge_fields = doc.OleFunction("MailMerge").OleFunction("Fields");
        for (int i = 1; i <= merge_fields.OleFunction("Count").AsInteger(); ++i)
            names.push_back(
                merge_fields.OleFunction("Item", i).OleFunction("Name").AsAnsiString().ToUtf8());
        OleVariant fields = doc.OleFunction("Fields");
        ASSERT_EQ(fields.OleFunction("Count").AsInteger(), 4);
        // Unlinking takes the field out of the collection: the first is always the next one.
        while (fields.OleFunction("Count").AsInteger() > 0) {
            OleVariant field = fields.OleFunction("Item", 1);
            EXPECT_EQ(field.OleFunction("Type").AsInteger(), word::kFieldMergeField);
            const std::string code =
                field.OleFunction("Code").OleFunction("Text").AsAnsiString().ToUtf8();
            const std::string value = code.find("qty") != std::string::npos ? "7" : "Ann";
            OleVariant result = field.OleFunction("Result");
            result.OlePropertySet("Text", OleVariant(AnsiString::FromUtf8(value)));
            EXPECT_EQ(result.OleFunction("Text").AsAnsiString().ToUtf8(), value);
            field.OleProcedure("Unlink");
            EXPECT_THROW(field.OleFunction("Type"), EOleException);
        }
    });
    scribix->Execute();
    EXPECT_EQ(scribix->LastFailure(), "");
    EXPECT_EQ(names, (std::vector<std::string>{"name", "qty", "name", "qty"}));
    ASSERT_EQ(word.last().printed().size(), 1u);
    auto package = word::Package::open_bytes(word.last().printed()[0].bytes);
    const std::string main = package->read("word/document.xml");
    EXPECT_NE(main.find("<w:t>Ann</w:t>"), std::string::npos);
    EXPECT_NE(main.find("<w:t>7</w:t>"), std::string::npos);
    EXPECT_EQ(main.find("MERGEFIELD"), std::string::npos);
    EXPECT_NE(package->read("word/header1.xml").find("<w:t>Ann</w:t>"), std::string::npos);
    EXPECT_NE(package->read("word/footer1.xml").find("<w:t>7</w:t>"), std::string::npos);
}

TEST_F(RunTest, DetailPrintIsNeverCalledWithAutoprint) {
    Ready();
    scribix->setautoprint(true);
    bool called = false;
    scribix->setDetailPrint([&](TScribix*, OleVariant&) { called = true; });
    scribix->Execute();
    EXPECT_FALSE(called);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RunTest, HandlerThatReplacesWordChangesTheComponentsWord) {
    Ready();
    scribix->setvarPrint([&](TScribix*, OleVariant& w) {
        w = CreateOleObject(word::kProgId);  // a second server, with no document
        w.OleFunction("Documents").OleFunction("Add", OleVariant(Fixture("plain.docx")));
    });
    scribix->Execute();
    ASSERT_EQ(word.made.size(), 2u);
    EXPECT_TRUE(word.made[0]->printed().empty());
    EXPECT_EQ(word.made[1]->printed().size(), 1u);  // the later steps use the new Word
    scribix.reset();
    EXPECT_FALSE(word.made[0]->has_quit());
    EXPECT_TRUE(word.made[1]->has_quit());  // and so does the destructor
}

TEST_F(RunTest, EveryFailureInTheRunShowsOneFixedMessageAndKeepsItsReason) {
    struct Case {
        const char* name;
        std::function<void(TScribix&)> arrange;
        const char* reason;  // part of the reason kept for the caller
    };
    const std::vector<Case> cases = {
        {"handler raises",
         [](TScribix& s) { s.setDetailPrint([](TScribix*, OleVariant&) { throw std::runtime_error("handler broke"); }); },
         "handler broke"},
        {"table beyond the template",
         [](TScribix& s) { s.setDetailPrint([](TScribix* c, OleVariant&) { c->settablevalue(9, 1, 1, "x"); }); },
         "9"},
        {"Word quit by a handler",
         [](TScribix& s) { s.setDetailPrint([](TScribix*, OleVariant& w) { w.OleProcedure("quit", false); }); },
         "quit"},
        // Values of no exception class, and an exception without a message, are failures too.
        {"handler throws an int",
         [](TScribix& s) { s.setDetailPrint([](TScribix*, OleVariant&) { throw 42; }); },
         "int 42 was thrown"},
        {"handler throws a text",
         [](TScribix& s) { s.setDetailPrint([](TScribix*, OleVariant&) { throw "out of paper"; }); },
         "out of paper"},
        {"handler throws a struct",
         [](TScribix& s) { s.setvarPrint([](TScribix*, OleVariant&) { throw Thrown{}; }); },
         "a value of type scribpak::testing::(anonymous namespace)::Thrown was thrown"},
        {"exception without a message",
         [](TScribix& s) { s.setDetailPrint([](TScribix*, OleVariant&) { throw std::runtime_error(""); }); },
         "std::runtime_error without a message"},
    };
    for (const Case& c : cases) {
        ReportTest::scribix = std::make_unique<TScribix>(nullptr);
        screen.ClearEvents();
        Ready();
        c.arrange(*scribix);
        EXPECT_NO_THROW(scribix->Execute()) << c.name;
        EXPECT_EQ(Messages(), std::vector<AnsiString>{WordMissing()}) << c.name;
        EXPECT_NE(scribix->LastFailure().find(c.reason), std::string::npos)
            << c.name << ": " << scribix->LastFailure();
        EXPECT_TRUE(word.last().printed().empty()) << c.name;
    }
}

TEST_F(RunTest, PrintingToAFolderThatCannotBeWrittenFails) {
    word.settings.mode = word::PrintMode::Folder;
    word.settings.print_dir = "/proc/no-such-folder";
    word.Register();
    Ready();
    scribix->Execute();
    EXPECT_EQ(Messages(), std::vector<AnsiString>{WordMissing()});
    EXPECT_NE(scribix->LastFailure().find("/proc/no-such-folder"), std::string::npos)
        << scribix->LastFailure();
    EXPECT_EQ(word.last().document_count(), 1);  // what was made stays open
}

TEST_F(RunTest, WordThatCannotBeStartedIsToldTwice) {
    word.Unregister();
    Ready();
    bool called = false;
    scribix->setvarPrint([&](TScribix*, OleVariant&) { called = true; });
    scribix->Execute();
    EXPECT_EQ(Messages(), (std::vector<AnsiString>{WordMissing(), WordMissing()}));
    EXPECT_FALSE(called);
    EXPECT_TRUE(scribix->WordApp().IsEmpty());
}

TEST_F(RunTest, AWordFromAnEarlierRunCarriesOnWhenStartingFails) {
    Ready();
    scribix->Execute();
    word.Unregister();
    scribix->Execute();
    EXPECT_EQ(Messages(), std::vector<AnsiString>{WordMissing()});  // from openword only
    EXPECT_EQ(word.last().document_count(), 2);
    EXPECT_EQ(word.last().printed().size(), 2u);
}

TEST_F(RunTest, TwoRunsStartTwoWordsWithoutQuittingTheFirst) {
    Ready();
    scribix->Execute();
    scribix->Execute();
    ASSERT_EQ(word.made.size(), 2u);
    EXPECT_FALSE(word.made[0]->has_quit());
    EXPECT_EQ(word.made[1]->document_count(), 1);
    scribix.reset();
    EXPECT_FALSE(word.made[0]->has_quit());
    EXPECT_TRUE(word.made[1]->has_quit());
}

TEST_F(RunTest, DestructorQuitsWordUnlessDesigningOrPreviewOrNull) {
    struct Case {
        const char* name;
        std::function<void(TScribix&)> arrange;
        bool quits;
    };
    const std::vector<Case> cases = {
        {"after a run", [](TScribix&) {}, true},
        {"design mode", [](TScribix& s) { s.SetDesigning(true); }, false},
        {"preview", [](TScribix& s) { s.setPreview(true); }, false},
    };
    for (const Case& c : cases) {
        ReportTest::scribix = std::make_unique<TScribix>(nullptr);
        Ready();
        scribix->Execute();
        c.arrange(*scribix);
        std::shared_ptr<word::Server> server = word.made.back();
        scribix.reset();
        EXPECT_EQ(server->has_quit(), c.quits) << c.name;
    }
}

TEST_F(RunTest, DestroyingAComponentThatNeverRanIsQuiet) {
    scribix.reset();
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(word.made.empty());
}

}  // namespace
}  // namespace scribpak::testing
