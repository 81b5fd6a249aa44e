#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QStringList>
#include <cstring>

#include "app/Version.h"

namespace kelmora {
namespace {

const char kHelp[] =
    "用法：kelmora [选项] [文件或文件夹...]\n"
    "Kelmora 批量改名：先预览新文件名，一键改名，一键还原。\n"
    "\n"
    "命令行上的文件载入列表，文件夹载入其中的全部文件（不进入子文件夹），\n"
    "和把它们拖到窗口上一样；找不到的路径在日志中列出。\n"
    "\n"
    "选项：\n"
    "  -h, --help       显示本帮助并退出\n"
    "  -v, --version    显示版本并退出\n";

// The arguments that are not options, as the system gave them: every one
// after "--", and before it each one that does not start with '-' (a lone
// "-" is a name too). The parser knows no option that takes a value.
QList<QByteArray> namedPaths(int argc, char** argv) {
    QList<QByteArray> paths;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!optionsEnded && std::strcmp(a, "--") == 0) {
            optionsEnded = true;
        } else if (optionsEnded || a[0] != '-' || a[1] == '\0') {
            paths << QByteArray(a);
        }
    }
    return paths;
}

}  // namespace

CommandLine readCommandLine(int argc, char** argv, std::FILE* out, std::FILE* err) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);

    CommandLine line;
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        const QString name = unknown.isEmpty() ? QString() : unknown.first();
        std::fprintf(err, "kelmora: 未知选项：%s%s\n用 kelmora --help 查看用法。\n", name.size() == 1 ? "-" : "--",
                     name.toLocal8Bit().constData());
        line.exitCode = 2;
        return line;
    }
    if (parser.isSet(help)) {
        std::fputs(kHelp, out);
        line.exitCode = 0;
    } else if (parser.isSet(version)) {
        std::fprintf(out, "Kelmora 批量改名 %s\n", KELMORA_VERSION);
        line.exitCode = 0;
    } else {
        line.paths = namedPaths(argc, argv);
    }
    return line;
}

}  // namespace kelmora
