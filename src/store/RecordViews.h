#pragma once
// What the record windows (Deleted Tests, Audit Log) and the File menu's Rename Test show and do, without
// their widgets: the rows of the lists, the audit filter from the window's fields, and the renaming and
// restoring with the questions and refusals told through Prompts.
#include "store/AuditLog.h"
#include "store/DeletedTests.h"

#include <QList>
#include <QLocale>
#include <QStringList>
#include <optional>

class Prompts;
class TestLibrary;

namespace RecordViews {

QString renameTitle();
QString restoreTitle();

QStringList deletedColumns();
QList<QStringList> deletedRows(const QList<DeletedTestEntry> &entries);

QStringList auditColumns();
QList<QStringList> auditRows(const QList<AuditEntry> &entries);
// The filter of the Audit Log window's fields: from (a date, or a date and time), to (a day alone takes
// the whole day), action, object name and user. nullopt after telling the user of a date that is none.
std::optional<AuditFilter> auditFilter(Prompts &prompts, const QStringList &fields, const QLocale &locale = QLocale());

// Asks for the test's new name (the current one proposed) and renames it, telling a blank or taken name
// and asking again. The new name, or nullopt when the user cancelled or the rename failed (told).
std::optional<QString> renameTest(Prompts &prompts, TestLibrary &library, int testId, const QString &currentName);

// Restores the deleted test; when its name is taken now (or askName), asks for another. True when restored.
bool restoreDeleted(Prompts &prompts, DeletedTests &deleted, const DeletedTestEntry &entry, bool askName);

} // namespace RecordViews
