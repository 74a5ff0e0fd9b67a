/*
 * Writes recovered points back, with one write transaction for each call. restore adds them to the
 * stored test they came from when its TestId still names a test whose folded name matches;
 * otherwise it makes a new test. storeAsNew always makes a new test under a marked name. The
 * helpers run inside the transaction that the public functions open, and commitOrFail commits only
 * a successful outcome. importedText turns the resulting Outcome into the operator's message.
 */
#include "store/RecoveredTests.h"

#include "store/AuditLog.h"

#include "store/NameFold.h"
#include "store/StoreError.h"
#include "store/StoredPoints.h"
#include "store/TestLibrary.h"
#include "store/WriteTransaction.h"

#include <QSet>

namespace RecoveredTests {

namespace {

// Builds a Failed outcome that carries only the error text; kind stays at its Failed default.
Outcome failed(const QString &error)
{
    Outcome o;
    o.error = error;
    return o;
}

// Inside the open transaction: a new test under a free name with all the points; a marked name says that
// the test is not the one recorded under its own name.
Outcome addAsNew(const QSqlDatabase &db, const RecoveredTest &test, bool marked, const QString &action)
{
    TestLibrary library(db);
    RelatedInfoRecord info = test.info;
    // The name as given when it is free, otherwise a free variant of it; a non-empty lastError
    // afterwards means the lookup itself failed.
    info.testName = library.freeName(test.info.testName, marked);
    if (!library.lastError().isEmpty())
        return failed(library.lastError());
    const std::optional<int> id =
        library.addTestInTransaction(info, action, QStringLiteral("%1 readings").arg(test.points.size()));
    if (!id)
        return failed(library.lastError());
    QSqlError error;
    if (!StoredPoints::insert(db, *id, test.points, &error))
        return failed(StoreError::describe(error));
    Outcome o;
    o.kind = Outcome::Kind::StoredAsNew;
    o.testName = info.testName;
    o.added = test.points.size();
    return o;
}

// Points are matched on step number and time only, so a reading already present with other values
// is still skipped. With 10 points in the file and 4 of them stored, 6 are inserted, added is 6
// and alreadyStored is 4.
Outcome addToStored(const QSqlDatabase &db, const RecoveredTest &test, const QString &storedName, const QString &action)
{
    QSqlError error;
    const TestPoints stored = StoredPoints::read(db, test.info.testId, &error);
    if (error.isValid() && error.type() != QSqlError::NoError)
        return failed(StoreError::describe(error));
    QSet<QPair<qint64, double>> present;
    for (const TestPoint &p : stored)
        present.insert({p.stepNo, p.time});
    TestPoints missing;
    for (const TestPoint &p : test.points) {
        if (!present.contains({p.stepNo, p.time}))
            missing << p;
    }
    if (!StoredPoints::insert(db, test.info.testId, missing, &error))
        return failed(StoreError::describe(error));
    // No audit row is written when every point was stored already, so importing a file twice
    // leaves the trail unchanged.
    if (!missing.isEmpty()
        && !AuditLog::append(db, action, test.info.testId, storedName,
                             QStringLiteral("%1 readings added to the stored test").arg(missing.size()), &error))
        return failed(StoreError::describe(error));
    Outcome o;
    o.kind = Outcome::Kind::AddedToTest;
    o.testName = storedName;
    o.added = missing.size();
    o.alreadyStored = test.points.size() - missing.size();
    return o;
}

// A failed outcome is returned without a commit; a failed commit replaces a good outcome with the
// commit's error.
Outcome commitOrFail(WriteTransaction &transaction, Outcome outcome)
{
    if (!outcome.ok())
        return outcome;
    if (!transaction.commit())
        return failed(StoreError::describe(transaction.error()));
    return outcome;
}

} // namespace

Outcome restore(const QSqlDatabase &db, const RecoveredTest &test, const QString &action)
{
    WriteTransaction transaction(db);
    if (!transaction.isOpen())
        return failed(StoreError::describe(transaction.error()));
    QSqlError error;
    // A TestId of zero or less never matches a stored test, so such a test is always stored as
    // new.
    const std::optional<QString> stored =
        test.info.testId > 0 ? StoredPoints::testName(db, test.info.testId, &error) : std::nullopt;
    if (error.isValid() && error.type() != QSqlError::NoError)
        return failed(StoreError::describe(error));
    if (stored && NameFold::same(*stored, test.info.testName))
        return commitOrFail(transaction, addToStored(db, test, *stored, action));
    return commitOrFail(transaction, addAsNew(db, test, false, action));
}

Outcome storeAsNew(const QSqlDatabase &db, const RecoveredTest &test, const QString &action)
{
    WriteTransaction transaction(db);
    if (!transaction.isOpen())
        return failed(StoreError::describe(transaction.error()));
    return commitOrFail(transaction, addAsNew(db, test, true, action));
}

QString importedText(const Outcome &o)
{
    switch (o.kind) {
    case Outcome::Kind::AddedToTest:
        return o.alreadyStored == 0
            ? QStringLiteral("%1 readings were added to the test %2.").arg(o.added).arg(o.testName)
            : QStringLiteral("%1 readings were added to the test %2; %3 were stored in it already.")
                  .arg(o.added)
                  .arg(o.testName)
                  .arg(o.alreadyStored);
    case Outcome::Kind::StoredAsNew:
        return QStringLiteral("The %1 readings were stored as the test %2.").arg(o.added).arg(o.testName);
    case Outcome::Kind::Failed: break;
    }
    return QStringLiteral("The readings could not be stored: %1").arg(o.error);
}

} // namespace RecoveredTests
