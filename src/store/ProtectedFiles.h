#pragma once
// The files a report, an export or a backup must never be written over: the open database with its
// write-ahead log and index (K7100.db, -wal, -shm) and the program's own files in the working directory
// (initial.txt, ports.txt, database.txt). An output is compared by the file it resolves to on the disk, so
// a relative path, an absolute one, a symbolic link or a second hard link to the database all count.
#include <QString>
#include <QStringList>

class Prompts;

namespace ProtectedFiles {

// The protected files of a database location (a file path or a server's address: a server protects no
// file of its own) and a working directory, as absolute paths; whether they exist or not.
QStringList of(const QString &databaseLocation, const QString &workDir);

// True when the two paths name one file on the disk (the same path, a link to it, a second hard link); a
// path that does not exist yet names the file its folder's real path and its name would make.
bool sameFile(const QString &a, const QString &b);

// "" when `output` is none of them; else what it is, e.g. "the database K7100.db" or "initial.txt, the
// program's settings".
QString clash(const QString &output, const QString &databaseLocation, const QString &workDir);

// The same told to the operator: true (after a message under `title`) when the output is refused.
bool refused(Prompts &prompts, const QString &title, const QString &output, const QString &databaseLocation,
             const QString &workDir);

// "The file <output> is <what>: choose another file." as the windows show it.
QString refusedText(const QString &output, const QString &what);

} // namespace ProtectedFiles
