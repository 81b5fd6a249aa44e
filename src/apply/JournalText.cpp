/*
 * Builds the lines shown about the rename history: why the journal folder cannot take a record,
 * which records were skipped, and the log line of a batch run unrecorded; each fills a folder,
 * file or batch number into a fixed text.
 */
#include "apply/JournalText.h"

#include <QFile>
#include <cerrno>
#include <cstring>

namespace kelmora {

QString journalWhy(const QByteArray& folder, int error, const char* detail) {
    QString reason;
    // EACCES/EPERM, ENOSPC/EDQUOT and ENOTDIR/EEXIST each share one reason; any other errno uses
    // the database's `detail` when given, else strerror in the local encoding.
    switch (error) {
    case EACCES:
    case EPERM: reason = QStringLiteral("没有写入权限"); break;
    case EROFS: reason = QStringLiteral("只读的文件系统"); break;
    case ENOSPC:
    case EDQUOT: reason = QStringLiteral("磁盘已满"); break;
    case ENOTDIR:
    case EEXIST: reason = QStringLiteral("路径被文件占用"); break;
    default: reason = detail ? QString::fromUtf8(detail) : QString::fromLocal8Bit(std::strerror(error)); break;
    }
    return QStringLiteral("无法写入改名记录 %1（%2）").arg(QFile::decodeName(folder), reason);
}

QString journalNewerFile(const QByteArray& file) {
    return QStringLiteral("改名记录 %1 来自较新版本的程序，已跳过，不作处理").arg(QFile::decodeName(file));
}

QString journalDamagedFile(const QByteArray& keptAs) {
    return QStringLiteral("改名记录文件已损坏，已跳过，不作处理（留作 %1）").arg(QFile::decodeName(keptAs));
}

QString journalNewerRecord(qint64 id) {
    return QStringLiteral("第 %1 号改名记录来自较新版本的程序，已跳过，不作处理").arg(id);
}

QString journalDamagedRecord(qint64 id) { return QStringLiteral("第 %1 号改名记录已损坏，已跳过，不作处理").arg(id); }

QString journalNotRecordedLine(const QString& why) {
    // Ends in CR LF so it can be appended to the log as a whole line.
    return QStringLiteral("注意：本次改名关闭程序后无法撤销：%1\r\n").arg(why);
}

}  // namespace kelmora
