/*
 * Checks a database's tables and columns against the fixed list from required, matching every
 * table and column name without regard to case, and maps stored column names back to the program's
 * spelling. missing, storedColumns and isEmpty each read only the catalogue that the driver
 * reports.
 */
#include "store/SchemaCheck.h"

#include <QSqlField>
#include <QSqlRecord>

namespace SchemaCheck {

QList<Table> required()
{
    return {
        {QStringLiteral("RelatedInfo"),
         {QStringLiteral("TestId"), QStringLiteral("TestName"), QStringLiteral("MudId"), QStringLiteral("SampleTime"),
          QStringLiteral("CompanyName"), QStringLiteral("Desc")}},
        {QStringLiteral("TestResult"),
         {QStringLiteral("TestId"), QStringLiteral("StepNo"), QStringLiteral("Time"), QStringLiteral("Temperature"),
          QStringLiteral("Speed"), QStringLiteral("Shearstress"), QStringLiteral("Gel"), QStringLiteral("Rbfactor")}},
        {QStringLiteral("SequenceName"),
         {QStringLiteral("SequenceId"), QStringLiteral("SequenceName"), QStringLiteral("Rbfactor")}},
        {QStringLiteral("SequenceSetup"),
         {QStringLiteral("SequenceId"), QStringLiteral("StepNo"), QStringLiteral("Time"), QStringLiteral("Temperature"),
          QStringLiteral("Speed"), QStringLiteral("RecordRate")}},
    };
}

namespace {

QString storedName(const QStringList &tables, const QString &wanted)
{
    for (const QString &t : tables) {
        // Returns the name as the database lists it, so later record lookups use the stored
        // spelling; the first case-insensitive match wins.
        if (t.compare(wanted, Qt::CaseInsensitive) == 0)
            return t;
    }
    return {};
}

bool hasColumn(const QSqlRecord &record, const QString &wanted)
{
    for (int i = 0; i < record.count(); ++i) {
        if (record.fieldName(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QStringList missing(const QSqlDatabase &db)
{
    const QStringList tables = db.tables(QSql::Tables);
    QStringList out;
    for (const Table &t : required()) {
        // A missing table is reported once, and its columns are not checked.
        const QString name = storedName(tables, t.name);
        if (name.isEmpty()) {
            out << QStringLiteral("table %1").arg(t.name);
            continue;
        }
        const QSqlRecord record = db.record(name);
        for (const QString &c : t.columns) {
            if (!hasColumn(record, c))
                out << QStringLiteral("column %1 of table %2").arg(c, t.name);
        }
    }
    return out;
}

QStringList storedColumns(const QSqlDatabase &db, const QString &table)
{
    QStringList known;
    for (const Table &t : required()) {
        if (t.name.compare(table, Qt::CaseInsensitive) == 0)
            known = t.columns;
    }
    const QString name = storedName(db.tables(QSql::Tables), table);
    // A table outside required is still listed, with every column under its stored name.
    if (name.isEmpty())
        return {};
    const QSqlRecord record = db.record(name);
    QStringList out;
    for (int i = 0; i < record.count(); ++i) {
        QString column = record.fieldName(i);
        // A column the program knows takes the program's spelling, for example "stepno" becomes
        // "StepNo"; any other column keeps its stored name and position.
        for (const QString &k : known) {
            if (k.compare(column, Qt::CaseInsensitive) == 0)
                column = k;
        }
        out << column;
    }
    return out;
}

bool isEmpty(const QSqlDatabase &db)
{
    // Views count as contents too, so a file holding only a view is not treated as empty.
    return db.tables(QSql::Tables).isEmpty() && db.tables(QSql::Views).isEmpty();
}

} // namespace SchemaCheck
