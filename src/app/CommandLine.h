#pragma once
// The program's command line, read before anything of the window exists:
// `kelmora [FILE|FOLDER]...`, --help and --version. Both print to standard
// output in Chinese and need no display.
#include <QByteArray>
#include <QList>
#include <cstdio>
#include <optional>

namespace kelmora {

struct CommandLine {
    // Set when the program is to end at once with this code: 0 after --help
    // or --version, 2 after an option it does not know.
    std::optional<int> exitCode;
    // The files and folders named, as the system handed them over (bytes,
    // not necessarily UTF-8), in order.
    QList<QByteArray> paths;
};

// Reads argv; writes help and version texts to `out`, errors to `err`.
CommandLine readCommandLine(int argc, char** argv, std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace kelmora
