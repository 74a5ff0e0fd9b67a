#include "store/DeletedTests.h"

#include "store/LabSettings.h"
#include "store/NameFold.h"
#include "store/RecordTables.h"
#include "store/RecordingClaims.h"
#include "store/SampleTime.h"
#include "store/SqlDialect.h"
#include "store/StoreError.h"
#include "store/TestLibrary.h"
#include "store/WriteTransaction.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
const QString ResultColumns = QStringLiteral("StepNo, Time, Temperature, Speed, Shearstress, Gel, Rbfactor");

// A bound value in a SELECT list: the server cannot tell its type from the place, so it is given.
QString bound(const QSqlDatabase &db, const char *serverType)
{
    return SqlDialect::of(db).isSqlite() ? QStringLiteral("?")
                                         : QStringLiteral("CAST(? AS %1)").arg(QLatin1String(serverType));
}
} // namespace

bool DeletedTests::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db_);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        lastError_ = StoreError::describe(q.lastError());
        return false;
    }
    return true;
}

bool DeletedTests::moveIn(qint64 testId, const QString &testName, const AuditActor &actor, const QDateTime &at)
{
    lastError_.clear();
    if (!RecordTables::present(db_)) {
        // Without the store a delete would lose the readings for good: it is refused.
        lastError_ = QStringLiteral("the database has no store for deleted tests, so nothing was deleted");
        return false;
    }
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("SELECT coalesce(max(DeletedId), 0) + 1 FROM DeletedTest")) || !q.next()) {
        lastError_ = StoreError::describe(q.lastError());
        return false;
    }
    const qint64 deletedId = q.value(0).toLongLong();
    q.finish();
    const QString order = SqlDialect::of(db_).storedOrder();
    QSqlError error;
    const bool moved =
        run(QStringLiteral(
                "INSERT INTO DeletedTest (DeletedId, DeletedAt, Workstation, UserName, TestId, TestName, "
                "MudId, SampleTime, CompanyName, \"Desc\", CheckId, CheckRecordedAt) "
                "SELECT %1, %2, %3, %3, r.TestId, r.TestName, r.MudId, r.SampleTime, r.CompanyName, r.\"Desc\", "
                "c.CheckId, c.RecordedAt FROM RelatedInfo r "
                "LEFT JOIN TestCalibration c ON c.TestId = r.TestId WHERE r.TestId = ?")
                .arg(bound(db_, "BIGINT"), bound(db_, "TIMESTAMP"), bound(db_, "TEXT")),
            {deletedId, SampleTime::toStored(at), actor.workstation, actor.userName, testId})
        && run(QStringLiteral("INSERT INTO DeletedTestResult (DeletedId, Seq, TestId, %1) "
                              "SELECT %3, %2, TestId, %1 FROM TestResult WHERE TestId = ?")
                   .arg(ResultColumns, order, bound(db_, "BIGINT")),
               {deletedId, testId})
        && run(QStringLiteral("DELETE FROM TestResult WHERE TestId = ?"), {testId})
        && run(QStringLiteral("DELETE FROM RelatedInfo WHERE TestId = ?"), {testId})
        && run(QStringLiteral("DELETE FROM TestCalibration WHERE TestId = ?"), {testId})
        && run(QStringLiteral("DELETE FROM RecordingClaim WHERE TestId = ?"), {testId});
    if (!moved)
        return false;
    if (!AuditLog::append(db_, AuditAction::testDeleted(), testId, testName,
                          QStringLiteral("kept among the deleted tests"), &error, actor, at)) {
        lastError_ = StoreError::describe(error);
        return false;
    }
    return true;
}

std::optional<QList<DeletedTestEntry>> DeletedTests::list() const
{
    lastError_.clear();
    if (!RecordTables::present(db_))
        return QList<DeletedTestEntry>();
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT d.DeletedId, d.TestId, d.TestName, d.DeletedAt, d.Workstation, d.UserName, "
                               "(SELECT count(*) FROM DeletedTestResult r WHERE r.DeletedId = d.DeletedId) "
                               "FROM DeletedTest d ORDER BY d.DeletedId DESC"))) {
        lastError_ = StoreError::describe(q.lastError());
        return std::nullopt;
    }
    QList<DeletedTestEntry> out;
    while (q.next()) {
        DeletedTestEntry e;
        e.deletedId = q.value(0).toLongLong();
        e.testId = q.value(1).toLongLong();
        e.testName = q.value(2).toString();
        e.deletedAt = SampleTime::fromStored(q.value(3)).value_or(QDateTime());
        e.workstation = q.value(4).toString();
        e.userName = q.value(5).toString();
        e.readings = q.value(6).toLongLong();
        out << e;
    }
    const int days = LabSettings(db_).deletedTestDays();
    for (DeletedTestEntry &e : out)
        e.purgedAfter = e.deletedAt.addDays(days);
    return out;
}

std::optional<DeletedTestEntry> DeletedTests::find(const QString &name) const
{
    const auto all = list();
    if (!all)
        return std::nullopt;
    for (const DeletedTestEntry &e : *all) {
        if (NameFold::same(e.testName, name))
            return e;
    }
    return std::nullopt;
}

QString DeletedTests::nameTakenText(const QString &name)
{
    return QStringLiteral("A test named %1 is stored now. Restore the deleted test under another name.").arg(name);
}

DeletedTests::RestoreOutcome DeletedTests::restore(qint64 deletedId, const QString &newName, const AuditActor &actor,
                                                   const QDateTime &at)
{
    lastError_.clear();
    if (!RecordTables::present(db_))
        return RestoreOutcome::NotFound;
    WriteTransaction transaction(db_);
    if (!transaction.isOpen()) {
        lastError_ = StoreError::describe(transaction.error());
        return RestoreOutcome::Failed;
    }
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("SELECT TestId, TestName, CheckId, CheckRecordedAt FROM DeletedTest WHERE DeletedId = ?"));
    q.addBindValue(deletedId);
    if (!q.exec()) {
        lastError_ = StoreError::describe(q.lastError());
        return RestoreOutcome::Failed;
    }
    if (!q.next())
        return RestoreOutcome::NotFound;
    const qint64 oldId = q.value(0).toLongLong();
    const QString oldName = q.value(1).toString();
    const QVariant checkId = q.value(2);
    const QVariant checkRecordedAt = q.value(3);
    q.finish();
    const QString name = newName.trimmed().isEmpty() ? oldName : newName.trimmed();
    if (!newName.isEmpty() && newName.trimmed().isEmpty())
        return RestoreOutcome::BadName;
    TestLibrary library(db_);
    if (library.isNameTaken(name)) {
        lastError_ = nameTakenText(name);
        return RestoreOutcome::NameTaken;
    }
    if (!library.lastError().isEmpty()) {
        lastError_ = library.lastError();
        return RestoreOutcome::Failed;
    }
    // Its own id when it is still free (no test, reading or running program has it), else a new one.
    q.prepare(QStringLiteral("SELECT (SELECT count(*) FROM RelatedInfo WHERE TestId = ?) + "
                             "(SELECT count(*) FROM TestResult WHERE TestId = ?) + "
                             "(SELECT count(*) FROM RecordingClaim WHERE TestId = ?)"));
    q.addBindValue(oldId);
    q.addBindValue(oldId);
    q.addBindValue(oldId);
    if (!q.exec() || !q.next()) {
        lastError_ = StoreError::describe(q.lastError());
        return RestoreOutcome::Failed;
    }
    const qint64 id = q.value(0).toLongLong() == 0 ? oldId : library.nextTestId();
    q.finish();
    const bool moved =
        run(QStringLiteral(
                "INSERT INTO RelatedInfo (TestId, TestName, MudId, SampleTime, CompanyName, \"Desc\") "
                "SELECT %1, %2, MudId, SampleTime, CompanyName, \"Desc\" FROM DeletedTest WHERE DeletedId = ?")
                .arg(bound(db_, "BIGINT"), bound(db_, "TEXT")),
            {id, name, deletedId})
        && run(QStringLiteral("INSERT INTO TestResult (TestId, %1) SELECT %2, %1 FROM DeletedTestResult "
                              "WHERE DeletedId = ? ORDER BY Seq")
                   .arg(ResultColumns, bound(db_, "BIGINT")),
               {id, deletedId})
        && (checkId.isNull()
            || run(QStringLiteral("INSERT INTO TestCalibration (TestId, CheckId, RecordedAt) VALUES (?, ?, ?)"),
                   {id, checkId, checkRecordedAt}))
        && run(QStringLiteral("DELETE FROM DeletedTestResult WHERE DeletedId = ?"), {deletedId})
        && run(QStringLiteral("DELETE FROM DeletedTest WHERE DeletedId = ?"), {deletedId});
    if (!moved)
        return RestoreOutcome::Failed;
    QSqlError error;
    const QString detail = name == oldName ? QStringLiteral("restored")
                                           : QStringLiteral("restored as %1 (deleted as %2)").arg(name, oldName);
    if (!AuditLog::append(db_, AuditAction::testRestored(), id, name, detail, &error, actor, at)) {
        lastError_ = StoreError::describe(error);
        return RestoreOutcome::Failed;
    }
    if (!transaction.commit()) {
        lastError_ = StoreError::describe(transaction.error());
        return RestoreOutcome::Failed;
    }
    return RestoreOutcome::Restored;
}

std::optional<int> DeletedTests::purge(const QDateTime &now, int days, const AuditActor &actor)
{
    lastError_.clear();
    if (!RecordTables::present(db_))
        return 0;
    WriteTransaction transaction(db_);
    if (!transaction.isOpen()) {
        lastError_ = StoreError::describe(transaction.error());
        return std::nullopt;
    }
    const auto all = list();
    if (!all)
        return std::nullopt;
    int purged = 0;
    for (const DeletedTestEntry &e : *all) {
        if (!e.deletedAt.isValid() || e.deletedAt.addDays(days) > now)
            continue;
        QSqlError error;
        if (!run(QStringLiteral("DELETE FROM DeletedTestResult WHERE DeletedId = ?"), {e.deletedId})
            || !run(QStringLiteral("DELETE FROM DeletedTest WHERE DeletedId = ?"), {e.deletedId}))
            return std::nullopt;
        if (!AuditLog::append(db_, AuditAction::testPurged(), e.testId, e.testName,
                              QStringLiteral("deleted %1 by %2, kept %3 days")
                                  .arg(SampleTime::toDisplay(e.deletedAt), e.userName)
                                  .arg(days),
                              &error, actor, now)) {
            lastError_ = StoreError::describe(error);
            return std::nullopt;
        }
        ++purged;
    }
    if (!transaction.commit()) {
        lastError_ = StoreError::describe(transaction.error());
        return std::nullopt;
    }
    return purged;
}
