/*
 * Copies tests and sequences from one database into another in two stages. plan() reads both
 * sides, gives each source item a target id and lists name clashes. copy() opens a write
 * transaction on the target and plans again inside it. It refuses when any clash is found, and
 * otherwise inserts each item with its rows and an audit entry. Any query failure inside is thrown
 * as ReadFailure, and plan and copy turn it into false with a message, copy also rolling back so
 * the target gets all items or none.
 */
#include "store/DatabaseCopy.h"

#include "store/AuditLog.h"

#include "store/NameFold.h"
#include "store/SampleTime.h"
#include "store/SqlDialect.h"
#include "store/StoreError.h"
#include "store/StoredPoints.h"
#include "store/WriteTransaction.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace DatabaseCopy {

namespace {

// The one exception used here; it carries the already described error text and never leaves this
// file, as plan and copy catch it.
class ReadFailure {
public:
    explicit ReadFailure(QString message) : message_(std::move(message)) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

// Returns an executed query or throws. It is forward-only, since every caller walks the rows once.
QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw ReadFailure(StoreError::describe(q.lastError()));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw ReadFailure(StoreError::describe(q.lastError()));
    return q;
}

// next() returns false both at the end and when reading breaks off; this tells the two apart after
// a loop, so a cut-off result is never taken as complete.
void throwIfCut(const QSqlQuery &q)
{
    if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError)
        throw ReadFailure(StoreError::describe(q.lastError()));
}

// Every id in use in the given tables' id column.
QSet<qint64> idsIn(const QSqlDatabase &db, const QStringList &tables, const QString &column)
{
    QSet<qint64> ids;
    for (const QString &table : tables) {
        // Table and column names are pasted into the SQL, not bound, so only the fixed names
        // chosen in planKind go in.
        QSqlQuery q = run(db, QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(column, table));
        while (q.next())
            ids.insert(q.value(0).toLongLong());
        throwIfCut(q);
    }
    return ids;
}

QSet<QString> namesIn(const QSqlDatabase &db, const QString &table, const QString &column)
{
    QSet<QString> names;
    // Names are stored as NameFold keys, the same form planKind compares, so two names with the
    // same key count as one.
    QSqlQuery q = run(db, QStringLiteral("SELECT %1 FROM %2").arg(column, table));
    while (q.next())
        names.insert(NameFold::key(q.value(0).toString()));
    throwIfCut(q);
    return names;
}

QString labelOf(bool isTest, const QString &name)
{
    // For example, a test named Mud A gives: test "Mud A".
    return QStringLiteral("%1 \"%2\"").arg(isTest ? QStringLiteral("test") : QStringLiteral("sequence"), name);
}

// The items of one kind in the source, with their target ids and the clashes they make.
void planKind(const QSqlDatabase &from, const QSqlDatabase &to, bool isTest, Plan *plan)
{
    const QString table = isTest ? QStringLiteral("RelatedInfo") : QStringLiteral("SequenceName");
    const QString idColumn = isTest ? QStringLiteral("TestId") : QStringLiteral("SequenceId");
    const QString nameColumn = isTest ? QStringLiteral("TestName") : QStringLiteral("SequenceName");
    const QString rowsTable = isTest ? QStringLiteral("TestResult") : QStringLiteral("SequenceSetup");

    const QSet<QString> taken = namesIn(to, table, nameColumn);
    // For tests, ids held in RecordingClaim also count as used, so a copied test never gets an id
    // a claim already has.
    QSet<qint64> usedIds = idsIn(
        to, isTest ? QStringList{table, rowsTable, QStringLiteral("RecordingClaim")} : QStringList{table, rowsTable},
        idColumn);

    QHash<qint64, qint64> rowCounts;
    QSqlQuery counts = run(from, QStringLiteral("SELECT %1, count(*) FROM %2 GROUP BY %1").arg(idColumn, rowsTable));
    // Rows per source id; an id with no rows gets 0 from value()'s default.
    while (counts.next())
        rowCounts.insert(counts.value(0).toLongLong(), counts.value(1).toLongLong());
    throwIfCut(counts);

    QSet<QString> seen;
    QList<Item> items;
    QSqlQuery q = run(from, QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(idColumn, nameColumn, table));
    while (q.next()) {
        Item item;
        item.isTest = isTest;
        item.fromId = q.value(0).toLongLong();
        item.name = q.value(1).toString();
        item.rows = rowCounts.value(item.fromId);
        const QString key = NameFold::key(item.name);
        // A clash is recorded but the item is still planned, so the plan lists every clash at
        // once.
        if (taken.contains(key))
            plan->clashes << labelOf(isTest, item.name);
        else if (seen.contains(key))
            plan->clashes << labelOf(isTest, item.name) + QStringLiteral(" (twice in the source)");
        seen.insert(key);
        // An id free in the target is kept (ids are unique in the source).
        if (item.fromId > 0 && !usedIds.contains(item.fromId))
            item.toId = item.fromId;
        items << item;
    }
    throwIfCut(q);
    // The others get ids beyond every id in use or kept.
    qint64 nextFree = 1;
    for (const qint64 id : std::as_const(usedIds))
        nextFree = std::max(nextFree, id + 1);
    for (const Item &item : std::as_const(items))
        nextFree = std::max(nextFree, item.toId + 1);
    for (Item &item : items) {
        if (item.toId == 0)
            item.toId = nextFree++;
    }
    // Tests are planned first, so in the full plan all tests come before all sequences, and copy()
    // inserts them in that order.
    plan->items << items;
}

// The sample time as the target stores it; a text that is no date-time stays text in a file, and is left
// empty on a server (whose column holds date-times only).
QVariant sampleTimeFor(const QVariant &stored, const SqlDialect &target, const QString &testName, Plan *plan)
{
    // A null of string type, returned for a missing or blank time.
    QVariant null{QMetaType(QMetaType::QString)};
    if (stored.isNull() || stored.toString().trimmed().isEmpty())
        return null;
    // A recognised date-time is written back in SampleTime's stored form, whatever form the source
    // used.
    if (const auto time = SampleTime::fromStored(stored))
        return SampleTime::toStored(*time);
    if (target.isSqlite())
        return stored.toString();
    plan->notes << QStringLiteral("test \"%1\": its sample time \"%2\" is no date-time and is left empty")
                       .arg(testName, stored.toString());
    return null;
}

void insert(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw ReadFailure(StoreError::describe(q.lastError()));
}

void copyTest(const QSqlDatabase &from, const QSqlDatabase &to, const Item &item, Plan *plan)
{
    QSqlQuery row = run(from,
                        QStringLiteral("SELECT TestName, MudId, SampleTime, CompanyName, \"Desc\" FROM RelatedInfo "
                                       "WHERE TestId = ?"),
                        {item.fromId});
    // The item was planned but its row has gone since then; the copy stops.
    if (!row.next())
        throw ReadFailure(QStringLiteral("the test \"%1\" went from the source during the copy").arg(item.name));
    // The new row gets the planned id, and its sample time is converted for the target's engine.
    insert(to,
           QStringLiteral("INSERT INTO RelatedInfo (TestId, TestName, MudId, SampleTime, CompanyName, \"Desc\") "
                          "VALUES (?, ?, ?, ?, ?, ?)"),
           {item.toId, row.value(0), row.value(1), sampleTimeFor(row.value(2), SqlDialect::of(to), item.name, plan),
            row.value(3), row.value(4)});
    QSqlError error;
    const TestPoints points = StoredPoints::read(from, item.fromId, &error);
    // The read reports failure only through error; an invalid error or NoError means the points
    // were read.
    if (error.isValid() && error.type() != QSqlError::NoError)
        throw ReadFailure(StoreError::describe(error));
    if (!StoredPoints::insert(to, item.toId, points, &error))
        throw ReadFailure(StoreError::describe(error));
    // The audit entry is written inside the same transaction, so it is undone along with the rows
    // if a later item fails.
    if (!AuditLog::append(to, AuditAction::testCopied(), item.toId, item.name,
                          QStringLiteral("%1 readings copied from another database").arg(points.size()), &error))
        throw ReadFailure(StoreError::describe(error));
}

void copySequence(const QSqlDatabase &from, const QSqlDatabase &to, const Item &item)
{
    QSqlQuery row = run(from, QStringLiteral("SELECT SequenceName, Rbfactor FROM SequenceName WHERE SequenceId = ?"),
                        {item.fromId});
    if (!row.next())
        throw ReadFailure(QStringLiteral("the sequence \"%1\" went from the source during the copy").arg(item.name));
    insert(to, QStringLiteral("INSERT INTO SequenceName (SequenceId, SequenceName, Rbfactor) VALUES (?, ?, ?)"),
           {item.toId, row.value(0), row.value(1)});
    // Steps are copied in StepNo order, each under the sequence's new id.
    QSqlQuery steps = run(from,
                          QStringLiteral("SELECT StepNo, Time, Temperature, Speed, RecordRate FROM SequenceSetup "
                                         "WHERE SequenceId = ? ORDER BY StepNo"),
                          {item.fromId});
    while (steps.next())
        insert(to,
               QStringLiteral("INSERT INTO SequenceSetup (SequenceId, StepNo, Time, Temperature, Speed, RecordRate) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {item.toId, steps.value(0), steps.value(1), steps.value(2), steps.value(3), steps.value(4)});
    throwIfCut(steps);
    QSqlError error;
    if (!AuditLog::append(to, AuditAction::sequenceCreated(), item.toId, item.name,
                          QStringLiteral("copied from another database"), &error))
        throw ReadFailure(StoreError::describe(error));
}

} // namespace

qint64 Plan::tests() const
{
    // The number of items that are tests.
    return std::count_if(items.begin(), items.end(), [](const Item &i) { return i.isTest; });
}

qint64 Plan::readings() const
{
    // Only tests' rows are readings; a sequence's rows are its steps.
    qint64 n = 0;
    for (const Item &i : items)
        n += i.isTest ? i.rows : 0;
    return n;
}

qint64 Plan::sequences() const
{
    // Every item is either a test or a sequence, so the sequences are the items that are not
    // tests.
    return items.size() - tests();
}

bool plan(const QSqlDatabase &from, const QSqlDatabase &to, Plan *out, QString *error)
{
    *out = Plan();
    try {
        planKind(from, to, true, out);
        planKind(from, to, false, out);
    } catch (const ReadFailure &failure) {
        if (error)
            *error = failure.message();
        return false;
    }
    return true;
}

bool copy(const QSqlDatabase &from, const QSqlDatabase &to, Plan *out, QString *error)
{
    // The transaction is opened before planning, so the ids and clashes are worked out under the
    // target's write lock and stay valid for the inserts.
    WriteTransaction transaction(to);
    if (!transaction.isOpen()) {
        if (error)
            *error = StoreError::describe(transaction.error());
        return false;
    }
    // With clashes the result is false but *error is not set; the caller finds the reason in
    // out->clashes.
    if (!plan(from, to, out, error) || !out->clashes.isEmpty())
        return false;
    try {
        for (const Item &item : out->items) {
            if (item.isTest)
                copyTest(from, to, item, out);
            else
                copySequence(from, to, item);
        }
    } catch (const ReadFailure &failure) {
        // Undoes the rows of every item already copied, leaving the target as it was before the
        // copy.
        transaction.rollback();
        if (error)
            *error = failure.message();
        return false;
    }
    if (!transaction.commit()) {
        if (error)
            *error = StoreError::describe(transaction.error());
        return false;
    }
    return true;
}

QString describe(const Item &item)
{
    const QString rows = item.isTest ? (item.rows == 1 ? QStringLiteral("reading") : QStringLiteral("readings"))
                                     : (item.rows == 1 ? QStringLiteral("step") : QStringLiteral("steps"));
    // For example, a test "A" with source id 4, target id 9 and one row gives: test "A" (id 4 ->
    // 9, 1 reading).
    return QStringLiteral("%1 (id %2 -> %3, %4 %5)")
        .arg(labelOf(item.isTest, item.name))
        .arg(item.fromId)
        .arg(item.toId)
        .arg(item.rows)
        .arg(rows);
}

} // namespace DatabaseCopy
