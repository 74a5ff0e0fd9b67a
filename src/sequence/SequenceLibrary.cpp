/*
 * Stores each sequence as one SequenceName row and its steps as SequenceSetup rows keyed by
 * SequenceId and StepNo. Every statement goes through run, which prepares the statement, binds its
 * values by position, executes it and throws SequenceStoreError on any failure. Methods that make
 * changes open a Transaction, run their statements, write their audit row and commit last, so a
 * throw before the commit leaves the database as it was. Step numbers stay 1-based and contiguous:
 * later steps shift up before an insert or paste and shift down after a delete.
 */
#include "sequence/SequenceLibrary.h"

#include "store/AuditLog.h"
#include "store/NameLookup.h"
#include "store/SqlDialect.h"
#include "store/WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Values are bound in list order to the ? placeholders, so each list must match its statement's
// placeholders one for one. The returned query sits before its first row.
QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw SequenceStoreError(q.lastError().text().toStdString());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw SequenceStoreError(q.lastError().text().toStdString());
    return q;
}

// After the last row: a read error (a damaged page) also ends next(); the rows so far are not the list.
void throwIfCut(const QSqlQuery &q)
{
    if (q.lastError().isValid())
        throw SequenceStoreError(q.lastError().text().toStdString());
}

// Expects columns 0, 1 and 2 to be SequenceId, SequenceName and Rbfactor, the order in which both
// list queries select them.
SequenceEntry entryOf(const QSqlQuery &q)
{
    return {q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()};
}

} // namespace

// Commits on commit(), rolls back when left early (a statement threw). It holds the write lock from the
// start, so that the next SequenceId read inside it is still free when the row goes in.
class SequenceLibrary::Transaction {
public:
    explicit Transaction(QSqlDatabase &db) : transaction_(db)
    {
        if (!transaction_.isOpen())
            throw SequenceStoreError(transaction_.error().text().toStdString());
    }
    void commit()
    {
        if (!transaction_.commit())
            throw SequenceStoreError(transaction_.error().text().toStdString());
    }

private:
    WriteTransaction transaction_;
};

// When no name is given, it is read from the sequence's row; a missing row gives a null name. A
// failed audit write throws, so the change around it is not committed.
void SequenceLibrary::audit(const QString &action, int sequenceId, const QString &detail, const QString &name)
{
    QString objectName = name;
    if (objectName.isNull()) {
        QSqlQuery q =
            run(db_, QStringLiteral("SELECT SequenceName FROM SequenceName WHERE SequenceId = ?"), {sequenceId});
        objectName = q.next() ? q.value(0).toString() : QString();
    }
    QSqlError error;
    if (!AuditLog::append(db_, action, sequenceId, objectName, detail, &error))
        throw SequenceStoreError(error.text().toStdString());
}

QList<SequenceEntry> SequenceLibrary::sequences() const
{
    QSqlQuery q = run(db_,
                      QStringLiteral("SELECT SequenceId, SequenceName, Rbfactor FROM SequenceName "
                                     "ORDER BY SequenceId"));
    QList<SequenceEntry> out;
    while (q.next())
        out << entryOf(q);
    throwIfCut(q);
    return out;
}

std::optional<SequenceEntry> SequenceLibrary::byName(const QString &name) const
{
    // Exact comparison: the column's own collation ignores case, the list shows names as stored.
    QSqlQuery q = run(db_,
                      QStringLiteral("SELECT SequenceId, SequenceName, Rbfactor FROM SequenceName "
                                     "WHERE ")
                          + SqlDialect::of(db_).exactlyEquals(QStringLiteral("SequenceName"))
                          + QStringLiteral(" ORDER BY SequenceId LIMIT 1"),
                      {name});
    if (q.next())
        return entryOf(q);
    return std::nullopt;
}

bool SequenceLibrary::nameTaken(const QString &name) const
{
    QSqlError error;
    // A lookup error throws instead of returning false, so a failure is never taken to mean the
    // name is free.
    const bool taken = NameLookup::taken(db_, NameLookup::Table::Sequences, name, &error);
    if (error.isValid())
        throw SequenceStoreError(error.text().toStdString());
    return taken;
}

int SequenceLibrary::nextSequenceId() const
{
    // Gaps are not filled: ids 1, 2 and 5 give 6, and an empty table gives 1.
    QSqlQuery q = run(db_, QStringLiteral("SELECT SequenceId FROM SequenceName ORDER BY SequenceId DESC LIMIT 1"));
    return q.next() ? q.value(0).toInt() + 1 : 1;
}

void SequenceLibrary::insertRow(int sequenceId, const SequenceStep &s)
{
    run(db_,
        QStringLiteral("INSERT INTO SequenceSetup (SequenceId, StepNo, Time, Temperature, Speed, RecordRate) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {sequenceId, s.stepNo, s.time, s.temperature, s.speed, s.recordRate});
}

void SequenceLibrary::shiftSteps(int sequenceId, int fromStep, int by)
{
    run(db_, QStringLiteral("UPDATE SequenceSetup SET StepNo = StepNo + ? WHERE SequenceId = ? AND StepNo >= ?"),
        {by, sequenceId, fromStep});
}

int SequenceLibrary::create(const QString &name, int rotorBob)
{
    return create(name, rotorBob, {defaultFirstStep()});
}

int SequenceLibrary::create(const QString &name, int rotorBob, const QList<SequenceStep> &steps)
{
    Transaction t(db_);
    const int id = nextSequenceId();
    run(db_, QStringLiteral("INSERT INTO SequenceName (SequenceId, SequenceName, Rbfactor) VALUES (?, ?, ?)"),
        {id, name, rotorBob});
    for (const SequenceStep &s : steps)
        insertRow(id, s);
    // The audit detail counts the steps, for example "3 steps".
    audit(AuditAction::sequenceCreated(), id, QStringLiteral("%1 steps").arg(steps.size()), name);
    t.commit();
    return id;
}

int SequenceLibrary::copy(int sourceId, const QString &name, int rotorBob, std::optional<double> temperature)
{
    // The stored (Fahrenheit) values are copied, so a copy made on a Celsius screen does not drift.
    const QList<SequenceStep> source = steps(sourceId);
    // The source steps are read before the transaction opens, and the new rows keep the source's
    // step numbers.
    Transaction t(db_);
    const int id = nextSequenceId();
    run(db_, QStringLiteral("INSERT INTO SequenceName (SequenceId, SequenceName, Rbfactor) VALUES (?, ?, ?)"),
        {id, name, rotorBob});
    // Each step is taken by value, so overriding its temperature leaves the source list as read.
    for (SequenceStep s : source) {
        if (temperature)
            s.temperature = *temperature;
        insertRow(id, s);
    }
    audit(AuditAction::sequenceCreated(), id, QStringLiteral("copied from sequence %1").arg(sourceId), name);
    t.commit();
    return id;
}

void SequenceLibrary::remove(int sequenceId)
{
    Transaction t(db_);
    // The audit comes first because it reads the sequence's name and step count from rows that are
    // deleted just below.
    audit(AuditAction::sequenceDeleted(), sequenceId, QStringLiteral("%1 steps").arg(stepCount(sequenceId)));
    run(db_, QStringLiteral("DELETE FROM SequenceSetup WHERE SequenceId = ?"), {sequenceId});
    run(db_, QStringLiteral("DELETE FROM SequenceName WHERE SequenceId = ?"), {sequenceId});
    t.commit();
}

QList<SequenceStep> SequenceLibrary::steps(int sequenceId) const
{
    QSqlQuery q = run(db_,
                      QStringLiteral("SELECT StepNo, Time, Temperature, Speed, RecordRate FROM SequenceSetup "
                                     "WHERE SequenceId = ? ORDER BY StepNo"),
                      {sequenceId});
    QList<SequenceStep> out;
    while (q.next())
        out << SequenceStep{q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                            q.value(4).toDouble()};
    throwIfCut(q);
    return out;
}

int SequenceLibrary::stepCount(int sequenceId) const
{
    // count(*) always yields one row; the 0 fallback covers a query that returns none.
    QSqlQuery q = run(db_, QStringLiteral("SELECT count(*) FROM SequenceSetup WHERE SequenceId = ?"), {sequenceId});
    return q.next() ? q.value(0).toInt() : 0;
}

void SequenceLibrary::updateStep(int sequenceId, int stepNo, const StepValues &v)
{
    Transaction t(db_);
    run(db_,
        QStringLiteral("UPDATE SequenceSetup SET Temperature = ?, Speed = ?, Time = ?, RecordRate = ? "
                       "WHERE SequenceId = ? AND StepNo = ?"),
        {v.temperature, v.speed, v.time, v.recordRate, sequenceId, stepNo});
    audit(AuditAction::sequenceEdited(), sequenceId, QStringLiteral("step %1 changed").arg(stepNo));
    t.commit();
}

void SequenceLibrary::insertStep(int sequenceId, int position, const StepValues &v)
{
    Transaction t(db_);
    // Steps at position and after move up first to free the number. Inserting at 3 in a five-step
    // sequence turns steps 3 to 5 into 4 to 6, and the new step becomes 3.
    shiftSteps(sequenceId, position, 1);
    insertRow(sequenceId, {position, v.time, v.temperature, v.speed, v.recordRate});
    audit(AuditAction::sequenceEdited(), sequenceId, QStringLiteral("step %1 inserted").arg(position));
    t.commit();
}

void SequenceLibrary::pasteSteps(int sequenceId, int first, int last, int position, double temperature)
{
    // Taken before the renumbering, so a target inside the source range still copies the original steps.
    QList<SequenceStep> copied;
    for (const SequenceStep &s : steps(sequenceId))
        if (s.stepNo >= first && s.stepNo <= last)
            copied << s;
    Transaction t(db_);
    // The gap is the number of steps actually found in first..last. Copying steps 2 to 3 to
    // position 5 moves steps 5 and up by two and stores the copies as steps 5 and 6.
    shiftSteps(sequenceId, position, int(copied.size()));
    int stepNo = position;
    for (SequenceStep s : copied) {
        s.stepNo = stepNo++;
        // Every pasted step takes the given temperature, whatever it had in the source.
        s.temperature = temperature;
        insertRow(sequenceId, s);
    }
    audit(AuditAction::sequenceEdited(), sequenceId,
          QStringLiteral("steps %1 to %2 pasted at step %3").arg(first).arg(last).arg(position));
    t.commit();
}

void SequenceLibrary::deleteSteps(int sequenceId, int first, int last)
{
    Transaction t(db_);
    run(db_, QStringLiteral("DELETE FROM SequenceSetup WHERE SequenceId = ? AND StepNo >= ? AND StepNo <= ?"),
        {sequenceId, first, last});
    // Closes the gap by the length of the range: deleting steps 3 to 5 of eight turns steps 6, 7
    // and 8 into 3, 4 and 5.
    run(db_, QStringLiteral("UPDATE SequenceSetup SET StepNo = StepNo - ? WHERE SequenceId = ? AND StepNo > ?"),
        {last - first + 1, sequenceId, last});
    audit(AuditAction::sequenceEdited(), sequenceId, QStringLiteral("steps %1 to %2 deleted").arg(first).arg(last));
    t.commit();
}
