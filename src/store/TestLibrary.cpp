/*
 * Reads and changes the saved tests' rows in RelatedInfo, keeping the audit log, the calibration
 * link and the deleted-test copies in step with them. Most public methods clear lastError_ first
 * and leave an error text there on failure. A caller therefore checks it after an empty or null
 * result to tell "none" from "failed". Each write opens a WriteTransaction, does its checks and
 * changes inside it and commits last, so an early return skips the commit. addTestInTransaction
 * runs the same steps as addTest for a caller that already holds a transaction.
 */
#include "store/TestLibrary.h"

#include "platform/Prompts.h"
#include "store/AuditLog.h"
#include "store/CalibrationRecords.h"
#include "store/DeletedTests.h"
#include "store/NameFold.h"
#include "store/NameLookup.h"
#include "store/RecordingClaims.h"
#include "store/SampleTime.h"
#include "store/StoreError.h"
#include "store/WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

QVariant storedSampleTime(const QDateTime &time)
{
    // An invalid time is bound as a null of string type rather than as empty text, so the column
    // reads back as NULL. A valid time goes through SampleTime::toStored.
    return time.isValid() ? QVariant(SampleTime::toStored(time)) : QVariant(QMetaType(QMetaType::QString));
}

// After the last row: a read error on the way (a damaged page) ends next() early; the rows read so far
// are then not the whole answer.
QString readError(const QSqlQuery &q)
{
    const QSqlError e = q.lastError();
    // Only an error of a real type counts. An empty result means the rows read are the whole
    // answer.
    return e.isValid() && e.type() != QSqlError::NoError ? StoreError::describe(e) : QString();
}

} // namespace

TestLibrary::TestLibrary(const QSqlDatabase &db) : db_(db) {}

QStringList TestLibrary::testNamesNewestFirst() const
{
    lastError_.clear();
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    QStringList names;
    if (!q.exec(QStringLiteral("SELECT TestName FROM RelatedInfo ORDER BY TestId DESC"))) {
        lastError_ = q.lastError().text();
        return names;
    }
    while (q.next())
        names << q.value(0).toString();
    // Set after the loop, so a partial list comes back together with an error text, and the caller
    // gets the rows read so far in both cases.
    lastError_ = readError(q);
    return names;
}

QStringList TestLibrary::testNamesForPicker(Prompts &prompts) const
{
    QStringList names = testNamesNewestFirst();
    // A non-empty lastError_ here means the list is partial or empty. The user is told, but the
    // names that were read are still returned.
    if (!lastError_.isEmpty())
        prompts.message(QStringLiteral("The list of saved tests could not be read completely: %1.\n\nThe tests that "
                                       "could be read are listed. \"Check Database\" in the File menu checks the "
                                       "database file.")
                            .arg(lastError_),
                        QStringLiteral("Database Error"), MsgButtons::Ok, MsgIcon::Critical);
    return names;
}

bool TestLibrary::isNameTaken(const QString &name) const
{
    lastError_.clear();
    return nameTakenIn(name);
}

// Leaves lastError_ untouched when the lookup succeeds. So inside a write, a true result with
// lastError_ empty means the name is really taken and not that the lookup failed.
bool TestLibrary::nameTakenIn(const QString &name) const
{
    QSqlError error;
    const bool taken = NameLookup::taken(db_, NameLookup::Table::Tests, name, &error);
    if (error.isValid())
        lastError_ = StoreError::describe(error);
    return taken;
}

int TestLibrary::nextTestId() const
{
    lastError_.clear();
    QSqlQuery q(db_);
    // Points left without their row (a program that went on recording a deleted test) keep their id from
    // being given to a new test, which would otherwise show them as its own.
    if (!q.exec(QStringLiteral("SELECT max(m) FROM (SELECT max(TestId) AS m FROM RelatedInfo "
                               "UNION ALL SELECT max(TestId) FROM TestResult) AS ids"))
        || !q.next()) {
        lastError_ = q.lastError().text();
        // On failure the result is 1 with lastError_ set; addTestInTransaction checks lastError_
        // before using the id.
        return 1;
    }
    // The new id is the largest id in use plus one, counting a claimed id too. For example,
    // RelatedInfo up to 7, orphan points of test 9 and a claim on 10 give 11. With empty tables
    // max() is NULL, toLongLong gives 0, and the first test gets 1 unless a claim is larger.
    const qint64 largest = std::max(q.value(0).toLongLong(), RecordingClaims::largestClaimed(db_));
    return int(largest + 1);
}

qint64 TestLibrary::readingCount(int testId) const
{
    // Does not clear lastError_. On failure it returns 0 with the error text set.
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("SELECT count(*) FROM TestResult WHERE TestId = ?"));
    q.addBindValue(testId);
    if (!q.exec() || !q.next()) {
        lastError_ = q.lastError().text();
        return 0;
    }
    return q.value(0).toLongLong();
}

std::optional<RelatedInfoRecord> TestLibrary::readOne(qint64 testId) const
{
    lastError_.clear();
    QSqlQuery q(db_);
    q.prepare(QStringLiteral(
        "SELECT TestId, TestName, MudId, SampleTime, CompanyName, \"Desc\" FROM RelatedInfo WHERE TestId = ?"));
    q.addBindValue(testId);
    if (!q.exec()) {
        lastError_ = q.lastError().text();
        return std::nullopt;
    }
    // A missing row is not an error. nullopt with an empty lastError_ means no such test.
    if (!q.next())
        return std::nullopt;
    RelatedInfoRecord r;
    r.testId = q.value(0).toInt();
    r.testName = q.value(1).toString();
    r.mudId = q.value(2).toString();
    // sampleTimeText is filled from the raw stored value on its own, so it does not depend on
    // sampleTime being parsed.
    r.sampleTime = SampleTime::fromStored(q.value(3)).value_or(QDateTime());
    r.sampleTimeText = SampleTime::displayStored(q.value(3));
    r.companyName = q.value(4).toString();
    r.desc = q.value(5).toString();
    return r;
}

std::optional<RelatedInfoRecord> TestLibrary::find(const QString &name) const
{
    lastError_.clear();
    QSqlError error;
    const std::optional<qint64> id = NameLookup::firstId(db_, NameLookup::Table::Tests, name, &error);
    if (error.isValid())
        lastError_ = StoreError::describe(error);
    // No id, because the name is absent or the lookup failed, gives nullopt; lastError_ tells
    // which.
    return id ? readOne(*id) : std::nullopt;
}

std::optional<RelatedInfoRecord> TestLibrary::findById(int testId) const
{
    return readOne(testId);
}

std::optional<int> TestLibrary::addTest(const RelatedInfoRecord &record, const QString &auditAction,
                                        const QString &auditDetail)
{
    lastError_.clear();
    WriteTransaction transaction(db_);
    if (!transaction.isOpen()) {
        lastError_ = StoreError::describe(transaction.error());
        return std::nullopt;
    }
    // addTestInTransaction sets lastError_ on each failure, and returning here skips the commit.
    const std::optional<int> id = addTestInTransaction(record, auditAction, auditDetail);
    if (!id)
        return std::nullopt;
    if (!transaction.commit()) {
        lastError_ = StoreError::describe(transaction.error());
        return std::nullopt;
    }
    return id;
}

std::optional<int> TestLibrary::addTestInTransaction(const RelatedInfoRecord &record, const QString &auditAction,
                                                     const QString &auditDetail)
{
    lastError_.clear();
    // The name is checked again under the write lock, since another program may have stored it
    // after the user chose it. A failed lookup keeps its own error text instead of the "stored
    // meanwhile" one.
    if (nameTakenIn(record.testName)) {
        if (lastError_.isEmpty())
            lastError_ = QStringLiteral("a test named %1 was stored meanwhile").arg(record.testName);
        return std::nullopt;
    }
    // nextTestId clears lastError_ and sets it only on failure, so the check after it covers
    // exactly that call.
    const int id = nextTestId();
    if (!lastError_.isEmpty())
        return std::nullopt;
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("INSERT INTO RelatedInfo (TestId, TestName, MudId, SampleTime, CompanyName, \"Desc\") "
                             "VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(record.testName);
    q.addBindValue(record.mudId);
    q.addBindValue(storedSampleTime(record.sampleTime));
    q.addBindValue(record.companyName);
    q.addBindValue(record.desc);
    if (!q.exec()) {
        lastError_ = StoreError::describe(q.lastError());
        return std::nullopt;
    }
    // Releases the insert's result before later statements use the same connection.
    q.finish();
    // The calibration check that preceded the test on this workstation goes with it, beside its row.
    const AuditActor actor = AuditActor::current();
    const QDateTime now = QDateTime::currentDateTime();
    CalibrationRecords calibration(db_);
    if (!calibration.linkTest(id, actor.workstation, now)) {
        lastError_ = calibration.lastError();
        return std::nullopt;
    }
    QSqlError error;
    if (!AuditLog::append(db_, auditAction, id, record.testName, auditDetail, &error, actor, now)) {
        lastError_ = StoreError::describe(error);
        return std::nullopt;
    }
    return id;
}

QString TestLibrary::freeName(const QString &name, bool marked) const
{
    // A marked name always gets a suffix; an unmarked name is used as it is when free. For
    // example, with "Mud A" and "Mud A (recovered)" both taken, the loop returns "Mud A (recovered
    // 2)". On a lookup error the current candidate is returned and lastError_ holds the reason.
    if (!marked && !isNameTaken(name))
        return name;
    for (int n = 1;; ++n) {
        QString candidate =
            n == 1 ? QStringLiteral("%1 (recovered)").arg(name) : QStringLiteral("%1 (recovered %2)").arg(name).arg(n);
        if (!isNameTaken(candidate) || !lastError_.isEmpty())
            return candidate;
    }
}

bool TestLibrary::updateTest(int testId, const RelatedInfoRecord &record)
{
    lastError_.clear();
    WriteTransaction transaction(db_);
    if (!transaction.isOpen()) {
        lastError_ = StoreError::describe(transaction.error());
        return false;
    }
    // Read under the lock, so the before values compared below are the ones this update replaces.
    // When no row is found the method returns false, with lastError_ empty if the test simply does
    // not exist.
    const std::optional<RelatedInfoRecord> before = readOne(testId);
    if (!before)
        return false;
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("UPDATE RelatedInfo SET TestName = ?, MudId = ?, SampleTime = ?, CompanyName = ?, "
                             "\"Desc\" = ? WHERE TestId = ?"));
    q.addBindValue(record.testName);
    q.addBindValue(record.mudId);
    q.addBindValue(storedSampleTime(record.sampleTime));
    q.addBindValue(record.companyName);
    q.addBindValue(record.desc);
    q.addBindValue(testId);
    if (!q.exec()) {
        lastError_ = q.lastError().text();
        return false;
    }
    q.finish();
    // Only changed fields are listed, and a name change records old and new, for example "name A
    // -> B, company". When nothing changed no audit entry is written, although the UPDATE still
    // ran.
    QStringList changed;
    if (before->testName != record.testName)
        changed << QStringLiteral("name %1 -> %2").arg(before->testName, record.testName);
    if (before->mudId != record.mudId)
        changed << QStringLiteral("fluid id");
    if (before->sampleTime != record.sampleTime)
        changed << QStringLiteral("sample time");
    if (before->companyName != record.companyName)
        changed << QStringLiteral("company");
    if (before->desc != record.desc)
        changed << QStringLiteral("description");
    QSqlError error;
    if (!changed.isEmpty()
        && !AuditLog::append(db_, AuditAction::testEdited(), testId, record.testName,
                             changed.join(QStringLiteral(", ")), &error)) {
        lastError_ = StoreError::describe(error);
        return false;
    }
    if (!transaction.commit()) {
        lastError_ = StoreError::describe(transaction.error());
        return false;
    }
    return true;
}

TestLibrary::RenameOutcome TestLibrary::renameTest(int testId, const QString &newName)
{
    lastError_.clear();
    // Trimmed before every check, so " A " renames to "A", and a blank name is refused before any
    // transaction opens.
    const QString name = newName.trimmed();
    if (name.isEmpty())
        return RenameOutcome::BlankName;
    WriteTransaction transaction(db_);
    if (!transaction.isOpen()) {
        lastError_ = StoreError::describe(transaction.error());
        return RenameOutcome::Failed;
    }
    const std::optional<RelatedInfoRecord> before = readOne(testId);
    if (!before)
        return lastError_.isEmpty() ? RenameOutcome::NotFound : RenameOutcome::Failed;
    // The exact same name needs no write and no audit entry, and is reported as Renamed.
    if (before->testName == name)
        return RenameOutcome::Renamed;
    // Another test may not have the name in any letter case; the test itself may change its case.
    if (!NameFold::same(before->testName, name) && nameTakenIn(name))
        return lastError_.isEmpty() ? RenameOutcome::NameTaken : RenameOutcome::Failed;
    // nameTakenIn can fail and still return false; this catches that case.
    if (!lastError_.isEmpty())
        return RenameOutcome::Failed;
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("UPDATE RelatedInfo SET TestName = ? WHERE TestId = ?"));
    q.addBindValue(name);
    q.addBindValue(testId);
    if (!q.exec()) {
        lastError_ = StoreError::describe(q.lastError());
        return RenameOutcome::Failed;
    }
    q.finish();
    QSqlError error;
    if (!AuditLog::append(db_, AuditAction::testRenamed(), testId, name,
                          QStringLiteral("%1 -> %2").arg(before->testName, name), &error)) {
        lastError_ = StoreError::describe(error);
        return RenameOutcome::Failed;
    }
    if (!transaction.commit()) {
        lastError_ = StoreError::describe(transaction.error());
        return RenameOutcome::Failed;
    }
    return RenameOutcome::Renamed;
}

TestLibrary::DeleteOutcome TestLibrary::deleteTest(const QString &name)
{
    lastError_.clear();
    WriteTransaction transaction(db_);
    if (!transaction.isOpen()) {
        lastError_ = StoreError::describe(transaction.error());
        return DeleteOutcome::Failed;
    }
    const std::optional<RelatedInfoRecord> test = find(name);
    if (!test)
        return lastError_.isEmpty() ? DeleteOutcome::NotFound : DeleteOutcome::Failed;
    QSqlError error;
    // A live claim by a running recorder blocks the delete. liveOwner can return no owner and
    // still report an error, which is checked next.
    if (RecordingClaims::liveOwner(db_, test->testId, RecordingClaims::now(), &error)) {
        lastError_ = RecordingClaims::beingRecordedText(test->testName);
        return DeleteOutcome::BeingRecorded;
    }
    if (error.isValid() && error.type() != QSqlError::NoError) {
        lastError_ = StoreError::describe(error);
        return DeleteOutcome::Failed;
    }
    // The points and the row move to the deleted tests as one change: an interrupted delete leaves the
    // whole test. A stale claim of a program that ended without releasing it goes with the test.
    DeletedTests deleted(db_);
    // The same actor and time describe who deleted the test and when, in the deleted copy.
    if (!deleted.moveIn(test->testId, test->testName, AuditActor::current(), QDateTime::currentDateTime())) {
        lastError_ = deleted.lastError();
        return DeleteOutcome::Failed;
    }
    if (!transaction.commit()) {
        lastError_ = StoreError::describe(transaction.error());
        return DeleteOutcome::Failed;
    }
    return DeleteOutcome::Deleted;
}
