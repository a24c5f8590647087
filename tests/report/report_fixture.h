// What the report tests share: the real Word engine registered under its program id (printing
// to memory, every server kept for inspection), the headless screen, and the templates.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/db/memdataset.h"
#include "platform/ole/automation.h"
#include "platform/rtl/ansistring.h"
#include "platform/widgetset/headless.h"
#include "platform/word/model/detail/template.h"
#include "platform/word/package/package.h"
#include "platform/word/server/server.h"
#include "platform/word/server/word_server.h"
#include "report/Scribix.h"

namespace scribpak::testing {

inline AnsiString Fixture(const std::string& name) {
    return AnsiString::FromUtf8(std::string(SCRIBPAK_SOURCE_DIR) + "/tests/fixtures/" + name);
}

inline AnsiString TemplateMissing() { return AnsiString(u8"请输入正确的模板文件！"); }
inline AnsiString WordMissing() { return AnsiString(u8"您没有安装Microsoft word！"); }

// A printed document read back.
inline std::unique_ptr<word::Document> Reopen(const std::string& docx) {
    auto package = word::Package::open_bytes(docx);
    return std::make_unique<word::Document>(word::Template::open_package(package, "printed"));
}

// The engine registered under its program id for the life of the object, with the settings
// given (printing to memory unless a test changes them and registers again); every server it
// starts is kept.
class WordServers {
public:
    WordServers() {
        settings.mode = word::PrintMode::Memory;
        Register();
    }
    ~WordServers() { Unregister(); }

    void Register() {
        word::register_word_server(settings, [this](const std::shared_ptr<word::Server>& s) { made.push_back(s); });
    }
    void Unregister() { UnregisterOleClass(word::kProgId); }

    word::Server& last() { return *made.back(); }

    word::PrintSettings settings;
    std::vector<std::shared_ptr<word::Server>> made;
};

class ReportTest : public ::testing::Test {
protected:
    ReportTest() : screen(UseHeadlessWidgetset()) {
        data.AddField("name", ftString);
        data.AddField("qty", ftInteger);
        data.Open();
        scribix = std::make_unique<TScribix>(nullptr);
    }

    // A component ready to run on the report template with the three-record dataset.
    void Ready(const std::string& templ = "report.docx") {
        scribix->setFILEName(Fixture(templ));
        scribix->setDataset(&data);
    }

    std::vector<AnsiString> Messages() const { return screen.Messages(); }

    HeadlessWidgetset& screen;
    WordServers word;
    TMemDataSet data{nullptr};
    std::unique_ptr<TScribix> scribix;
};

}  // namespace scribpak::testing
