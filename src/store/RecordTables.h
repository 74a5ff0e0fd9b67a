#pragma once
// The lab's records kept beside the tests: calibration checks and their rows, the lab's settings, the audit
// log, deleted tests waiting to be restored or purged, and which check preceded each test. The four tables
// of the tests and sequences are never altered for them.
//
// A database made by an older program lacks these tables; the first program that opens it to write makes
// them (under the write lock, so two programs starting together make them once) and leaves every existing
// row alone. A database opened only to read, or by a server user who may not create tables, stays without
// them: readers then see no records (present() is false) rather than an error.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace RecordTables {

// The record tables' names.
QStringList names();

// True when every record table is in the database.
bool present(const QSqlDatabase &db);

// Makes the record tables that are missing, in one write transaction. Empty when they are there
// afterwards, else the reason (for the log; the tests and sequences stay usable).
QString ensure(const QSqlDatabase &db);

} // namespace RecordTables
