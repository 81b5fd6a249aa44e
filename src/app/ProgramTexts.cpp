/*
 * Installs two translators on the application, both owned by it: Qt's Chinese catalogue, and
 * MissingTexts, which answers a few file-icon-provider strings from a fixed table. Qt asks the
 * translator installed last first, so the catalogue is consulted before MissingTexts. When the
 * catalogue cannot be loaded, neither translator is installed.
 */
#include "app/ProgramTexts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <cstring>

namespace kelmora {
namespace {

// Texts that qtbase_zh_CN.qm of Qt 6.4 lacks: the kinds the folder picker
// shows in its type column.
class MissingTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    // Reports itself as not empty even though it loads no file, so it is never taken for a
    // translator without texts.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        // An empty string means "not translated here": the source text or another translator's
        // answer stands.
        if (!context || !source || std::strcmp(context, "QAbstractFileIconProvider") != 0) return QString();
        static const struct {
            const char* source;
            const char* text;
        } kTexts[] = {
            {"Folder", "文件夹"},
            {"Drive", "驱动器"},
            {"File", "文件"},
            {"%1 File", "%1 文件"},
        };
        // The search is exact and case-sensitive. "%1 File" keeps its placeholder for the caller
        // to fill in.
        for (const auto& t : kTexts)
            if (std::strcmp(source, t.source) == 0) return QString::fromUtf8(t.text);
        return QString();
    }
};

}  // namespace

bool loadQtChineseTexts(QApplication& app) {
    auto* texts = new QTranslator(&app);
    if (!texts->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        std::fprintf(stderr,
                     "kelmora: Qt's Chinese texts (qtbase_zh_CN.qm) not found; "
                     "standard dialogs speak English\n");
        // The failed translator is freed, and false is returned without installing MissingTexts.
        delete texts;
        return false;
    }
    QCoreApplication::installTranslator(new MissingTexts(&app));
    // The result reflects the catalogue's installation only.
    return QCoreApplication::installTranslator(texts);
}

}  // namespace kelmora
