#pragma once
// Deleted tests kept so that a slip can be undone: a deleted test's RelatedInfo row and every one of its
// TestResult rows are moved, in the transaction of the delete, into DeletedTest and DeletedTestResult
// (values copied as the engine holds them, the readings in the order they were stored), and stay there for
// the lab's period (LabSettings::deletedTestDays) until a start-up purges them. A restore moves them back
// the same way, under the test's own TestId when no test has taken it meanwhile. The four tables of the
// tests hold no row of a deleted test.
#include "store/AuditLog.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

struct DeletedTestEntry {
    qint64 deletedId = 0;
    qint64 testId = 0;
    QString testName;
    QDateTime deletedAt;
    QString workstation;
    QString userName;
    qint64 readings = 0;
    QDateTime purgedAfter; // when a start-up may purge it
};

class DeletedTests {
public:
    explicit DeletedTests(const QSqlDatabase &db) : db_(db) {}

    // Inside the caller's write transaction: moves the test's rows (and its calibration link) into the
    // store and adds the "test deleted" audit row. False with lastError() on a database error.
    bool moveIn(qint64 testId, const QString &testName, const AuditActor &actor, const QDateTime &at);

    // Newest first.
    std::optional<QList<DeletedTestEntry>> list() const;
    // The newest deleted test with this name (letter case ignored).
    std::optional<DeletedTestEntry> find(const QString &name) const;

    enum class RestoreOutcome {
        Restored,
        NotFound,  // no deleted test has that name
        NameTaken, // a stored test has the name now (lastError() says so in the user's words)
        BadName,   // the new name is empty
        Failed     // database error, nothing changed
    };
    // Puts the deleted test back under `newName` (empty: its own name), with the "test restored" audit row,
    // in one transaction.
    RestoreOutcome restore(qint64 deletedId, const QString &newName = {},
                           const AuditActor &actor = AuditActor::current(),
                           const QDateTime &at = QDateTime::currentDateTime());
    // The name the restore would use, when it is taken: "A test named X is stored now. ..." (for the user).
    static QString nameTakenText(const QString &name);

    // Removes for good, with a "deleted test purged" audit row each, the deleted tests older than `days` at
    // `now`. The number purged, or nullopt on a database error.
    std::optional<int> purge(const QDateTime &now, int days, const AuditActor &actor = AuditActor::current());

    QString lastError() const { return lastError_; }

private:
    bool run(const QString &sql, const QVariantList &values);

    QSqlDatabase db_;
    mutable QString lastError_;
};
