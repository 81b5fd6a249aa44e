#pragma once
// The lines the program writes about its history of renames: why a batch
// cannot be recorded, which records were passed over.
#include <QByteArray>
#include <QString>

namespace kelmora {

// The journal's folder cannot take a record: the folder and the reason
// (errno, or the database's own message when `detail` is given and errno
// says nothing more precise).
QString journalWhy(const QByteArray& folder, int error, const char* detail = nullptr);
QString journalNewerFile(const QByteArray& file);
QString journalDamagedFile(const QByteArray& keptAs);
QString journalNewerRecord(qint64 id);
QString journalDamagedRecord(qint64 id);
// The log line of a batch that runs without a record.
QString journalNotRecordedLine(const QString& why);

}  // namespace kelmora
