#pragma once
// The recovery files that still hold readings the database lacks: what a run (or the program ending during
// one) could not store, not yet put back with "Import Recovered Test...". Start-up tells the operator about
// them, since the program may have ended unattended (a shutdown, a logout) and said so only on its error
// output. Only reads the database.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace WaitingRecoveryFiles {

// The recovery files ("K7100 recovered - *.csv") in `folders` (RecoveryFile::foldersFor), each folder
// looked at once, whose points are not all stored: the test of the file's TestId, while it still has the
// file's name, or else a test of that name, must hold every (StepNo, Time) of the file, as an import would
// find them. Files that are no recovery file are left out; a test that cannot be read counts as missing.
// Paths in the order of the folders, then by name.
QStringList find(const QSqlDatabase &db, const QStringList &folders);

// "*" stands for the test name and the time.
QString namePattern();

} // namespace WaitingRecoveryFiles
