#include "apply/FileSystemRules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QList>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace kelmora {
namespace {

// The types statfs gives for the file systems with rules of their own.
constexpr unsigned long kFatMagic = 0x4d44;          // vfat, msdos
constexpr unsigned long kExfatMagic = 0x2011bab0;    // the kernel's exFAT
constexpr unsigned long kNtfs3Magic = 0x7366746e;    // the kernel's NTFS (ntfs3)
constexpr unsigned long kOldNtfsMagic = 0x5346544e;  // the kernel's older NTFS driver
constexpr unsigned long kFuseMagic = 0x65735546;     // any FUSE file system

// The table: each kind of file system and its rules, as measured on its
// driver where the machines have one (exfat-fuse, ntfs-3g, fusefat), and as
// the kernel's drivers are written where they have none. Names count 255
// UTF-16 units on all of them.
//   windows: refuses \ : * ? " < > | and U+0001 to U+001F
//   dot, space: refuses a name ending in '.' or ' ' (the kernel's FAT and
//     exFAT drop a trailing '.', the file would get another name than its row)
//   case, flag, links: ignores letter case, takes RENAME_NOREPLACE, takes
//     hard links (-1: not known, the folder or the first call tells)
struct Kind {
    const char* kind;
    bool windows, del, nonAscii, dot, space;
    int ignoresCase, noReplaceFlag, hardLinks;
};
constexpr int kUnknown = -1;
// clang-format off
constexpr Kind kKinds[] = {
    // kind          windows del    nonAscii dot    space  case      flag      links
    {"vfat",         true,   false, false,   true,  true,  1,        kUnknown, 0},
    {"exfat",        true,   false, false,   true,  false, 1,        kUnknown, 0},
    // Keeps trailing dots and spaces, takes reserved names, refuses the
    // characters with ENOENT, folds case beyond ASCII too.
    {"exfat-fuse",   true,   false, false,   false, false, 1,        0,        0},
    // A FAT driver of FUSE that gives no name of its own.
    {"fat-fuse",     true,   false, false,   false, false, 1,        0,        0},
    // Takes ASCII names only (EPERM for the rest, DEL included).
    {"fusefat",      true,   true,  true,    false, false, 1,        0,        0},
    // Its POSIX name space: any character but '/', letter case counts.
    {"ntfs-3g",      false,  false, false,   false, false, 0,        0,        1},
    {"ntfs3",        false,  false, false,   false, false, kUnknown, kUnknown, 1},
};
// clang-format on

std::optional<bool> known(int value) { return value == kUnknown ? std::nullopt : std::optional<bool>(value != 0); }

FileSystemRules rulesOfKind(QByteArrayView kind) {
    for (const Kind& k : kKinds) {
        if (kind != k.kind) continue;
        FileSystemRules r;
        r.kind = k.kind;
        r.refusesWindowsCharacters = k.windows;
        r.refusesDelete = k.del;
        r.refusesNonAscii = k.nonAscii;
        r.refusesTrailingDot = k.dot;
        r.refusesTrailingSpace = k.space;
        r.units = NameUnits::Utf16;
        r.maxLength = 255;
        r.ignoresCase = known(k.ignoresCase);
        r.noReplaceFlag = known(k.noReplaceFlag);
        r.hardLinks = known(k.hardLinks);
        return r;
    }
    return {};
}

// The kind a FUSE subtype names.
QByteArrayView kindOfFuseSubtype(QByteArrayView subtype) {
    if (subtype == "exfat" || subtype == "exfat-fuse") return "exfat-fuse";
    if (subtype == "ntfs" || subtype == "ntfs-3g" || subtype == "ntfs3g" || subtype == "lowntfs-3g") return "ntfs-3g";
    if (subtype == "fusefat") return "fusefat";
    return {};
}

// The kind a boot sector shows, for a FUSE mount with no subtype.
QByteArrayView kindOfFuseSignature(QByteArrayView signature) {
    if (signature == "exfat") return "exfat-fuse";
    if (signature == "ntfs") return "ntfs-3g";
    if (signature == "vfat") return "fat-fuse";
    return {};
}

bool hasOption(QByteArrayView options, QByteArrayView option) {
    for (QByteArrayView o : QByteArray::fromRawData(options.data(), options.size()).split(','))
        if (o == option) return true;
    return false;
}

// The characters refused by name (the control characters aside).
ApplyProblem refusalOf(char c) {
    switch (c) {
    case '\\': return ApplyProblem::RefusedBackslash;
    case ':': return ApplyProblem::RefusedColon;
    case '*': return ApplyProblem::RefusedStar;
    case '?': return ApplyProblem::RefusedQuestion;
    case '"': return ApplyProblem::RefusedQuote;
    case '<': return ApplyProblem::RefusedLess;
    case '>': return ApplyProblem::RefusedGreater;
    default: return ApplyProblem::RefusedBar;
    }
}

bool isReservedName(QByteArrayView name) {
    const qsizetype dot = name.indexOf('.');
    const QByteArray base = name.first(dot < 0 ? name.size() : dot).toByteArray().toUpper();
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
    return base.size() == 4 && (base.startsWith("COM") || base.startsWith("LPT")) && base[3] >= '1' && base[3] <= '9';
}

// A field of /proc/self/mountinfo, its escapes (\040 for a space) undone.
QByteArray unescaped(QByteArrayView field) {
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The line of /proc/self/mountinfo of the mount of that device.
struct MountLine {
    QByteArray mountPoint;
    QByteArray type;     // "fuseblk", "fuse.fusefat", "ext4"
    QByteArray source;   // a device, an image, a name
    QByteArray options;  // mount options, then the super block's
};

std::optional<MountLine> mountLineOf(dev_t device) {
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray wanted = QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The last mount of a device is the one in sight.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QList<QByteArray> fields = line->split(' ');
        if (fields.size() < 10 || fields[2] != wanted) continue;
        const qsizetype dash = fields.indexOf("-");
        if (dash < 6 || dash + 3 >= fields.size()) continue;
        return MountLine{unescaped(fields[4]), fields[dash + 1], unescaped(fields[dash + 2]),
                         fields[5] + ',' + fields[dash + 3]};
    }
    return std::nullopt;
}

// What udev found on a block device ("exfat", "ntfs", "vfat"), as desktops
// keep it readable for everyone.
QByteArray udevFileSystem(dev_t device) {
    QFile file(QStringLiteral("/run/udev/data/b%1:%2").arg(major(device)).arg(minor(device)));
    if (!file.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("E:ID_FS_TYPE=")) return line.mid(13);
    return {};
}

// The file-system type of a mount's source (a block device or an image),
// from udev or, where we may read it, its boot sector.
QByteArray signatureOfSource(const QByteArray& source) {
    struct stat info;
    if (!source.startsWith('/') || stat(source.constData(), &info) != 0) return {};
    if (S_ISBLK(info.st_mode)) {
        QByteArray known = udevFileSystem(info.st_rdev);
        if (known == "exfat" || known == "ntfs" || known == "vfat") return known;
    } else if (!S_ISREG(info.st_mode)) {
        return {};
    }
    const int fd = open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return {};
    char sector[512];
    const ssize_t got = pread(fd, sector, sizeof sector, 0);
    close(fd);
    return got == ssize_t(sizeof sector) ? bootSignature(QByteArrayView(sector, got)) : QByteArray();
}

// The options ntfs-3g was started with for a mount point: it shows them
// nowhere else (its mount's line in mountinfo lacks windows_names). Read from
// the command line of the driver's process, which serves that folder.
QByteArray ntfs3gOptions(const QByteArray& mountPoint) {
    QByteArray options;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.front().isDigit()) continue;
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> args = file.readAll().split('\0');
        if (args.isEmpty() || !args[0].contains("ntfs") || !args.contains(mountPoint)) continue;
        for (qsizetype i = 1; i + 1 < args.size(); ++i)
            if (args[i] == "-o") options += ',' + args[i + 1];
    }
    return options;
}

}  // namespace

std::optional<ApplyProblem> refusedName(const FileSystemRules& rules, QByteArrayView name) {
    qsizetype units = 0;
    for (const char c : name) {
        const auto byte = uchar(c);
        if (rules.refusesWindowsCharacters) {
            if (byte >= 1 && byte < 0x20) return ApplyProblem::RefusedControl;
            if (std::strchr("\\:*?\"<>|", c) && c != '\0') return refusalOf(c);
        }
        if (rules.refusesDelete && byte == 0x7f) return ApplyProblem::RefusedControl;
        if (rules.refusesNonAscii && byte >= 0x80) return ApplyProblem::RefusedNonAscii;
        // A character of UTF-8 starts with any byte but 10xxxxxx; one of
        // four bytes is two UTF-16 units.
        if ((byte & 0xc0) != 0x80) ++units;
        if (byte >= 0xf0) ++units;
    }
    if (rules.refusesReservedNames && isReservedName(name)) return ApplyProblem::RefusedReservedName;
    if (rules.refusesTrailingDot && name.endsWith('.')) return ApplyProblem::RefusedTrailingDot;
    if (rules.refusesTrailingSpace && name.endsWith(' ')) return ApplyProblem::RefusedTrailingSpace;
    if (rules.units == NameUnits::Bytes && name.size() > rules.maxLength) return ApplyProblem::TooLongBytes;
    if (rules.units == NameUnits::Utf16 && units > rules.maxLength) return ApplyProblem::TooLongUnits;
    return std::nullopt;
}

QByteArray bootSignature(QByteArrayView sector) {
    if (sector.size() < 512 || uchar(sector[510]) != 0x55 || uchar(sector[511]) != 0xaa) return {};
    const auto at = [sector](qsizetype offset) { return sector.sliced(offset, 8); };
    if (at(3) == "EXFAT   ") return "exfat";
    if (at(3) == "NTFS    ") return "ntfs";
    if (at(54) == "FAT12   " || at(54) == "FAT16   " || at(82) == "FAT32   ") return "vfat";
    return {};
}

FileSystemRules rulesForType(unsigned long statfsType, QByteArrayView mountType, QByteArrayView mountOptions,
                             QByteArrayView bootSignature, long nameMax) {
    QByteArrayView kind;
    switch (statfsType) {
    case kFatMagic: kind = "vfat"; break;
    case kExfatMagic: kind = "exfat"; break;
    case kNtfs3Magic:
    case kOldNtfsMagic: kind = "ntfs3"; break;
    case kFuseMagic: {
        const qsizetype dot = mountType.indexOf('.');
        kind = dot >= 0 ? kindOfFuseSubtype(mountType.sliced(dot + 1)) : kindOfFuseSignature(bootSignature);
        break;
    }
    default: break;
    }
    FileSystemRules rules = rulesOfKind(kind);
    if (rules.units == NameUnits::Bytes && nameMax > 0) rules.maxLength = int(std::min<long>(nameMax, 1024));
    // NTFS mounted with Windows' own rules for names (udisks does so).
    if ((kind == "ntfs-3g" || kind == "ntfs3") && hasOption(mountOptions, "windows_names")) {
        rules.refusesWindowsCharacters = rules.refusesTrailingDot = rules.refusesTrailingSpace = true;
        rules.refusesReservedNames = true;
    }
    if (kind == "ntfs3" && hasOption(mountOptions, "nocase")) rules.ignoresCase = true;
    // The kernel's exFAT told to keep a trailing dot.
    if (kind == "exfat" && hasOption(mountOptions, "keep_last_dots")) rules.refusesTrailingDot = false;
    return rules;
}

FileSystemRules rulesOfFolder(int dirFd) {
    // The mount's number that is never given again (Linux 6.8 on), where
    // the kernel has it: device numbers and the older mount numbers are
    // given to later mounts, the same loop device to another file system.
    constexpr unsigned int kUniqueMountId = 0x4000;  // STATX_MNT_ID_UNIQUE
    struct statx info {};
    if (statx(dirFd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID | kUniqueMountId, &info) != 0) return {};
    struct statfs fs {};
    if (fstatfs(dirFd, &fs) != 0) return {};
    const dev_t device = makedev(info.stx_dev_major, info.stx_dev_minor);
    const bool unique = info.stx_mask & kUniqueMountId;
    const quint64 mount = (info.stx_mask & (STATX_MNT_ID | kUniqueMountId)) ? info.stx_mnt_id : 0;
    const std::tuple<quint64, quint64, quint64> key{quint64(device), mount, quint64(fs.f_type)};

    // What was learned of a mount, with its line of mountinfo: without a
    // unique number, a mount is the one learned while its line is the same.
    struct Learned {
        QByteArray line;
        FileSystemRules rules;
    };
    static std::mutex mutex;
    static std::map<std::tuple<quint64, quint64, quint64>, Learned> learned;
    const auto knownAs = [&key](const QByteArray* line) -> std::optional<FileSystemRules> {
        const std::lock_guard lock(mutex);
        const auto k = learned.find(key);
        if (k == learned.end() || (line && k->second.line != *line)) return std::nullopt;
        return k->second.rules;
    };
    if (unique)
        if (const std::optional<FileSystemRules> rules = knownAs(nullptr)) return *rules;

    const std::optional<MountLine> line = mountLineOf(device);
    const QByteArray lineText = line ? line->type + ' ' + line->source + ' ' + line->options : QByteArray();
    if (const std::optional<FileSystemRules> rules = knownAs(&lineText)) return *rules;
    struct statvfs vfs {};
    const long nameMax = fstatvfs(dirFd, &vfs) == 0 ? long(vfs.f_namemax) : 0;
    QByteArray signature;
    if (line && (line->type == "fuse" || line->type == "fuseblk")) signature = signatureOfSource(line->source);
    QByteArray options = line ? line->options : QByteArray();
    FileSystemRules rules = rulesForType(static_cast<unsigned long>(fs.f_type), line ? line->type : QByteArray(),
                                         options, signature, nameMax);
    if (line && QByteArrayView(rules.kind) == "ntfs-3g") {
        options += ntfs3gOptions(line->mountPoint);
        rules = rulesForType(static_cast<unsigned long>(fs.f_type), line->type, options, signature, nameMax);
    }
    const std::lock_guard lock(mutex);
    learned[key] = Learned{lineText, rules};
    return rules;
}

}  // namespace kelmora
