#pragma once
// The calibration history without its widgets: the stored checks newest first with their verdicts
// (narrowed to a port or a workstation), one check as its table, and the history as a workbook.
#include "store/CalibrationRecords.h"

#include <QList>
#include <QStringList>

struct AppContext;
class Prompts;
class WorkbookModel;

namespace CalibrationHistory {

QString title();
QStringList columns();
QList<QStringList> rows(const QList<CalibrationCheckRecord> &checks);

// One check's table: per target the speed, the measured stress, the errors as the check's screen showed
// them, the error in cP and whether it was within the tolerance.
QStringList checkColumns();
QList<QStringList> checkRows(const CalibrationCheckRecord &check);

// The history as one sheet, a row a check, and below each its readings.
WorkbookModel workbook(const QList<CalibrationCheckRecord> &checks);
// Asks where, writes the workbook (complete or not at all) and opens it; the path, "" when nothing was
// written (told).
QString exportTo(AppContext &context, const QList<CalibrationCheckRecord> &checks);

// "Settings...": asks in turn for the tolerance in cP and in % (empty: none), the check interval and how
// many days deleted tests are kept, each proposed as it is now; stores what changed (each change with its
// audit row). Cancel leaves everything as it was; a value that is no number is told and asked again.
// True when the settings were stored.
bool editSettings(Prompts &prompts, const QSqlDatabase &db);

} // namespace CalibrationHistory
