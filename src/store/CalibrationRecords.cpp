/*
 * Stores and reads calibration checks and links tests to them. store writes the check row, one row
 * for each reading and the audit row in one WriteTransaction; any failing step goes through the
 * fail lambda and nothing is committed. Reads go through the private select, which takes a WHERE
 * fragment with its values from list, find, lastBefore or lastPassed and sorts newest first; find
 * then adds the readings. linkTest records the check that lastBefore finds for a test, and
 * stateOfTest reads that link back and judges it with isOverdue and the lab's interval. Errors are
 * reported through the mutable lastError_, which store, select and linkTest clear on entry.
 */
#include "store/CalibrationRecords.h"

#include "store/AuditLog.h"
#include "store/RecordTables.h"
#include "store/SampleTime.h"
#include "store/SqlDialect.h"
#include "store/StoreError.h"
#include "store/WriteTransaction.h"

#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {

// An empty optional becomes a null of type Double, so the column gets SQL NULL; readNumber turns
// NULL back into an empty optional.
QVariant optionalNumber(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

std::optional<double> readNumber(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

// On SQLite the stored time is wrapped in datetime() so that sorting and comparing use the same
// form as boundTime's parameter.
QString storedColumnTime(const QSqlDatabase &db, const QString &column)
{
    return SqlDialect::of(db).isSqlite() ? QStringLiteral("datetime(%1)").arg(column) : column;
}

QString boundTime(const QSqlDatabase &db)
{
    return SqlDialect::of(db).isSqlite() ? QStringLiteral("datetime(?)") : QStringLiteral("CAST(? AS TIMESTAMP)");
}

} // namespace

void CalibrationCheckRecord::judge()
{
    bool allWithin = true;
    bool anyRun = false;
    for (CalibrationReadingRecord &r : readings) {
        // Every reading is reset first, so a reading that was not run keeps no errorCp from an
        // earlier judgement and stays not within.
        r.errorCp.reset();
        r.within = false;
        if (!r.run)
            continue;
        anyRun = true;
        // A run reading with no measurement or a target of zero or less cannot be judged; it
        // counts as outside and makes a completed check fail.
        if (!r.measured || r.targetStress <= 0) {
            allWithin = false;
            continue;
        }
        // A Newtonian fluid's stress is proportional to its viscosity at a given speed, so the relative error
        // of the stress is that of the viscosity the instrument reads.
        const double relative = (*r.measured - r.targetStress) / double(r.targetStress);
        // With a target of 100, a measured 102 and a 500 cP fluid, relative is 0.02, errorCp is 10
        // cP and the percentage passed to accepts is 2.
        r.errorCp = relative * fluidViscosity;
        r.within = tolerance.accepts(*r.errorCp, std::fabs(relative) * 100.0);
        allWithin = allWithin && r.within;
    }
    // An incomplete check is "not completed" whatever its readings show; a completed check with no
    // reading run fails because anyRun stays false.
    if (!completed)
        verdict = notCompleted();
    else
        verdict = anyRun && allWithin ? passed() : failed();
}

QString CalibrationState::text() const
{
    return QStringLiteral("Calibration check: ") + value();
}

QString CalibrationState::value() const
{
    QString word;
    switch (kind) {
    // None returns "none" with no date; every other kind adds checkedAt in front of its word.
    case Kind::None: return QStringLiteral("none");
    case Kind::Passed: word = QStringLiteral("passed"); break;
    case Kind::Failed: word = QStringLiteral("failed"); break;
    case Kind::Overdue: word = QStringLiteral("overdue"); break;
    }
    return QStringLiteral("%1, %2").arg(checkedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")), word);
}

std::optional<qint64> CalibrationRecords::store(const CalibrationCheckRecord &check)
{
    lastError_.clear();
    // Unlike AuditLog::append, a database without the record tables is an error here, because the
    // check itself could not be kept.
    if (!RecordTables::present(db_)) {
        lastError_ = QStringLiteral("the database has no tables for calibration records");
        return std::nullopt;
    }
    WriteTransaction transaction(db_);
    // Each failure passes its error to the transaction and keeps its description in lastError_.
    auto fail = [&](const QSqlError &error) -> std::optional<qint64> {
        transaction.fail(error);
        lastError_ = StoreError::describe(error);
        return std::nullopt;
    };
    if (!transaction.isOpen())
        return fail(transaction.error());
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("SELECT coalesce(max(CheckId), 0) + 1 FROM CalibrationCheck")) || !q.next())
        return fail(q.lastError());
    // The next check number is one past the highest CheckId, or 1 on an empty table.
    const qint64 id = q.value(0).toLongLong();
    q.finish();
    q.prepare(QStringLiteral("INSERT INTO CalibrationCheck (CheckId, CheckedAt, Workstation, Operator, Port, RotorBob, "
                             "FluidName, FluidViscosity, FluidTemperature, Completed, Verdict, ToleranceCp, "
                             "TolerancePercent) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The thirteen values must follow the column order of the INSERT above, because they are bound
    // by position.
    for (const QVariant &v :
         {QVariant(id), QVariant(SampleTime::toStored(check.checkedAt)), QVariant(check.workstation),
          QVariant(check.operatorName), QVariant(check.port), QVariant(check.rotorBob), QVariant(check.fluidName),
          QVariant(check.fluidViscosity), QVariant(check.fluidTemperature), QVariant(check.completed ? 1 : 0),
          QVariant(check.verdict), optionalNumber(check.tolerance.cp), optionalNumber(check.tolerance.percent)})
        q.addBindValue(v);
    if (!q.exec())
        return fail(q.lastError());
    q.prepare(QStringLiteral("INSERT INTO CalibrationReading (CheckId, RowNo, TargetStress, SpeedRpm, Measured, Error, "
                             "PercentError, ErrorCp, Within) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const CalibrationReadingRecord &r : check.readings) {
        // A reading that was not run is stored with speed 0; find rebuilds run as speed greater
        // than 0, so this is how run survives storage.
        for (const QVariant &v : {QVariant(id), QVariant(r.rowNo), QVariant(r.targetStress),
                                  QVariant(r.run ? r.speedRpm : 0.0), optionalNumber(r.measured), QVariant(r.error),
                                  QVariant(r.percentError), optionalNumber(r.errorCp), QVariant(r.within ? 1 : 0)})
            q.addBindValue(v);
        if (!q.exec())
            return fail(q.lastError());
    }
    QSqlError error;
    // With verdict "passed", no fluid name, 500 cP and port "1", the detail reads "passed; fluid
    // -, 500 cP; port 1".
    const QString detail = QStringLiteral("%1; fluid %2, %3 cP; port %4")
                               .arg(check.verdict, check.fluidName.isEmpty() ? QStringLiteral("-") : check.fluidName)
                               .arg(check.fluidViscosity)
                               .arg(check.port);
    // The audit row is written before the commit and in the same transaction, so a stored check
    // always has its audit row.
    if (!AuditLog::append(db_, AuditAction::calibrationStored(), id, QStringLiteral("calibration check %1").arg(id),
                          detail, &error))
        return fail(error);
    // A failed commit is only recorded in lastError_; the transaction has already reported its own
    // error.
    if (!transaction.commit()) {
        lastError_ = StoreError::describe(transaction.error());
        return std::nullopt;
    }
    return id;
}

std::optional<QList<CalibrationCheckRecord>> CalibrationRecords::select(const QString &where,
                                                                        const QVariantList &values, int limit) const
{
    lastError_.clear();
    if (!RecordTables::present(db_))
        return QList<CalibrationCheckRecord>();
    QString sql = QStringLiteral("SELECT CheckId, CheckedAt, Workstation, Operator, Port, RotorBob, FluidName, "
                                 "FluidViscosity, FluidTemperature, Completed, Verdict, ToleranceCp, TolerancePercent "
                                 "FROM CalibrationCheck");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // The newest time comes first, and of two checks with the same time the higher CheckId comes
    // first.
    sql += QStringLiteral(" ORDER BY %1 DESC, CheckId DESC").arg(storedColumnTime(db_, QStringLiteral("CheckedAt")));
    // A limit of zero or less means no LIMIT clause; lastBefore and lastPassed pass 1 to take just
    // the newest match.
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        lastError_ = StoreError::describe(q.lastError());
        return std::nullopt;
    }
    QList<CalibrationCheckRecord> out;
    while (q.next()) {
        CalibrationCheckRecord c;
        c.checkId = q.value(0).toLongLong();
        c.checkedAt = SampleTime::fromStored(q.value(1)).value_or(QDateTime());
        c.workstation = q.value(2).toString();
        c.operatorName = q.value(3).toString();
        c.port = q.value(4).toString();
        c.rotorBob = q.value(5).toString();
        c.fluidName = q.value(6).toString();
        c.fluidViscosity = q.value(7).toDouble();
        c.fluidTemperature = q.value(8).toString();
        // Completed is stored as 1 or 0.
        c.completed = q.value(9).toInt() != 0;
        c.verdict = q.value(10).toString();
        c.tolerance.cp = readNumber(q.value(11));
        c.tolerance.percent = readNumber(q.value(12));
        out << c;
    }
    if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError) {
        lastError_ = StoreError::describe(q.lastError());
        return std::nullopt;
    }
    return out;
}

std::optional<QList<CalibrationCheckRecord>> CalibrationRecords::list(const CalibrationFilter &filter) const
{
    QStringList where;
    QVariantList values;
    // An empty filter leaves where empty, so select adds no WHERE clause and returns every check.
    if (!filter.port.isEmpty()) {
        where << QStringLiteral("Port = ?");
        values << filter.port;
    }
    if (!filter.workstation.isEmpty()) {
        where << SqlDialect::of(db_).textCompare(QStringLiteral("Workstation"), QStringLiteral("="));
        values << filter.workstation;
    }
    return select(where.join(QStringLiteral(" AND ")), values);
}

std::optional<CalibrationCheckRecord> CalibrationRecords::find(qint64 checkId) const
{
    const auto found = select(QStringLiteral("CheckId = ?"), {checkId});
    // A missing check and a failed read both give nullopt; only the failure leaves lastError_ set,
    // because select clears it first.
    if (!found || found->isEmpty())
        return std::nullopt;
    CalibrationCheckRecord check = found->first();
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT RowNo, TargetStress, SpeedRpm, Measured, Error, PercentError, ErrorCp, Within "
                             "FROM CalibrationReading WHERE CheckId = ? ORDER BY RowNo"));
    q.addBindValue(checkId);
    if (!q.exec()) {
        lastError_ = StoreError::describe(q.lastError());
        return std::nullopt;
    }
    while (q.next()) {
        CalibrationReadingRecord r;
        r.rowNo = q.value(0).toInt();
        r.targetStress = q.value(1).toInt();
        r.speedRpm = q.value(2).toDouble();
        // No run column is stored; a positive speed is taken to mean the reading was run.
        r.run = r.speedRpm > 0;
        r.measured = readNumber(q.value(3));
        r.error = q.value(4).toString();
        r.percentError = q.value(5).toString();
        r.errorCp = readNumber(q.value(6));
        r.within = q.value(7).toInt() != 0;
        check.readings << r;
    }
    return check;
}

std::optional<CalibrationCheckRecord> CalibrationRecords::lastBefore(const QString &workstation,
                                                                     const QDateTime &at) const
{
    // Only completed checks at or before `at`, inclusive, count; with select's newest-first order
    // and a limit of 1 this yields the latest one.
    const auto found = select(SqlDialect::of(db_).textCompare(QStringLiteral("Workstation"), QStringLiteral("="))
                                  + QStringLiteral(" AND Completed = 1 AND %1 <= %2")
                                        .arg(storedColumnTime(db_, QStringLiteral("CheckedAt")), boundTime(db_)),
                              {workstation, SampleTime::toStored(at)}, 1);
    if (!found || found->isEmpty())
        return std::nullopt;
    return found->first();
}

std::optional<CalibrationCheckRecord> CalibrationRecords::lastPassed(const QString &workstation) const
{
    // No time bound is applied: the newest passing check of the workstation is returned however
    // old it is.
    const auto found = select(SqlDialect::of(db_).textCompare(QStringLiteral("Workstation"), QStringLiteral("="))
                                  + QStringLiteral(" AND Verdict = ?"),
                              {workstation, CalibrationCheckRecord::passed()}, 1);
    if (!found || found->isEmpty())
        return std::nullopt;
    return found->first();
}

bool CalibrationRecords::isOverdue(const std::optional<CalibrationCheckRecord> &lastPassedCheck, int intervalDays,
                                   const QDateTime &now)
{
    // Having no passing check, or one with an unreadable time, counts as overdue.
    if (!lastPassedCheck || !lastPassedCheck->checkedAt.isValid())
        return true;
    // A check at 10:00 on day 1 with a 30-day interval is overdue only after 10:00 on day 31; at
    // exactly that moment it is not, because the comparison is strict.
    return lastPassedCheck->checkedAt.addDays(intervalDays) < now;
}

bool CalibrationRecords::linkTest(qint64 testId, const QString &workstation, const QDateTime &at)
{
    lastError_.clear();
    if (!RecordTables::present(db_))
        return true;
    // lastBefore returns nullopt both when there is no check and on a read error; a non-empty
    // lastError_ tells the two cases apart.
    const auto check = lastBefore(workstation, at);
    if (!lastError_.isEmpty())
        return false;
    QSqlQuery q(db_);
    // Any earlier link is removed first, so relinking a test replaces it and a test keeps at most
    // one link; with no preceding check the test ends with none.
    q.prepare(QStringLiteral("DELETE FROM TestCalibration WHERE TestId = ?"));
    q.addBindValue(testId);
    if (!q.exec()) {
        lastError_ = StoreError::describe(q.lastError());
        return false;
    }
    if (!check)
        return true;
    q.prepare(QStringLiteral("INSERT INTO TestCalibration (TestId, CheckId, RecordedAt) VALUES (?, ?, ?)"));
    q.addBindValue(testId);
    q.addBindValue(check->checkId);
    // RecordedAt holds the test's time, against which stateOfTest later measures the check's age.
    q.addBindValue(SampleTime::toStored(at));
    if (!q.exec()) {
        lastError_ = StoreError::describe(q.lastError());
        return false;
    }
    return true;
}

CalibrationState CalibrationRecords::stateOfTest(qint64 testId) const
{
    CalibrationState state;
    if (!RecordTables::present(db_))
        return state;
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("SELECT CheckId, RecordedAt FROM TestCalibration WHERE TestId = ?"));
    q.addBindValue(testId);
    // A failed query and a test with no link both give the None state.
    if (!q.exec() || !q.next())
        return state;
    const qint64 checkId = q.value(0).toLongLong();
    const QDateTime recordedAt = SampleTime::fromStored(q.value(1)).value_or(QDateTime());
    // The result is released before find runs its own queries on the same connection.
    q.finish();
    const auto check = find(checkId);
    if (!check)
        return state;
    state.checkedAt = check->checkedAt;
    // Only a passing check can be overdue, judged at the test's recorded time rather than now; an
    // unreadable RecordedAt leaves it Passed.
    if (check->verdict != CalibrationCheckRecord::passed())
        state.kind = CalibrationState::Kind::Failed;
    else if (recordedAt.isValid() && isOverdue(check, LabSettings(db_).calibrationIntervalDays(), recordedAt))
        state.kind = CalibrationState::Kind::Overdue;
    else
        state.kind = CalibrationState::Kind::Passed;
    return state;
}
