#include "platform/widgetset/qt/detail/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstring>
#include <memory>

namespace scribpak::qt {

namespace {

constexpr const char* kDesignContext = "DesignWindow";

// The design window's texts in Simplified Chinese, by their English text.
constexpr struct {
    const char* English;
    const char* Chinese;
} kDesignChinese[] = {
    {"Property", "属性"},
    {"Value", "值"},
    {"Save", "保存"},
    {"Close", "关闭"},
    {"Saved %1", "已保存 %1"},
    {"Save the changes to %1?", "保存对 %1 的更改吗？"},
    {"scribix design - %1", "scribix 设计 - %1"},
    {"Adds a %1 to the form", "向窗体添加一个 %1"},
    {"%1 cannot be added: the package gives no way to make one",
     "无法添加 %1：程序包没有提供创建它的方法"},
    {"Added %1", "已添加 %1"},
    {"Not saved: a value was refused", "未保存：有一个值被拒绝"},
};

class DesignChinese : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (!context || std::strcmp(context, kDesignContext) != 0 || !source) return {};
        for (const auto& text : kDesignChinese)
            if (std::strcmp(text.English, source) == 0) return QString::fromUtf8(text.Chinese);
        return {};
    }
    bool isEmpty() const override { return false; }
};

std::unique_ptr<QTranslator>& QtTexts() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

std::unique_ptr<QTranslator>& DesignTexts() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

void Replace(std::unique_ptr<QTranslator>& installed, std::unique_ptr<QTranslator> next) {
    if (installed) QCoreApplication::removeTranslator(installed.get());
    installed = std::move(next);
    if (installed) QCoreApplication::installTranslator(installed.get());
}

}  // namespace

void UseTranslations(const QLocale& locale) {
    auto qtbase = std::make_unique<QTranslator>();
    const bool found =
        qtbase->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    Replace(QtTexts(), found ? std::move(qtbase) : nullptr);
    const bool chinese =
        locale.language() == QLocale::Chinese && locale.script() == QLocale::SimplifiedHanScript;
    Replace(DesignTexts(), chinese ? std::make_unique<DesignChinese>() : nullptr);
}

QString DesignText(const char* english) {
    return QCoreApplication::translate(kDesignContext, english);
}

}  // namespace scribpak::qt
