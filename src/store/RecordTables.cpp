/*
 * Checks for and creates the seven record tables kept beside the tests. present() needs every name
 * from names(); ensure() returns at once when all are there, else runs the dialect's creation
 * statements in one write transaction and stops at the first failure.
 */
#include "store/RecordTables.h"

#include "store/SqlDialect.h"
#include "store/StoreError.h"
#include "store/WriteTransaction.h"

#include <QSqlQuery>

namespace RecordTables {

QStringList names()
{
    return {QStringLiteral("LabSetting"),         QStringLiteral("CalibrationCheck"),
            QStringLiteral("CalibrationReading"), QStringLiteral("TestCalibration"),
            QStringLiteral("AuditLog"),           QStringLiteral("DeletedTest"),
            QStringLiteral("DeletedTestResult")};
}

bool present(const QSqlDatabase &db)
{
    const QStringList tables = db.tables(QSql::Tables);
    for (const QString &wanted : names()) {
        bool found = false;
        for (const QString &t : tables)
            found = found || t.compare(wanted, Qt::CaseInsensitive) == 0;
        if (!found)
            return false;
    }
    return true;
}

QString ensure(const QSqlDatabase &db)
{
    // Asked first: a server user who may only read must not be refused for a CREATE of a table that is
    // there already.
    if (present(db))
        return {};
    WriteTransaction transaction(db);
    if (!transaction.isOpen())
        return StoreError::describe(transaction.error());
    QSqlQuery q(db);
    for (const QString &statement : SqlDialect::of(db).recordStatements()) {
        if (!q.exec(statement)) {
            // Marks the transaction failed and ends the loop; that error becomes the returned
            // reason.
            transaction.fail(q);
            return StoreError::describe(transaction.error());
        }
    }
    q.finish();
    if (!transaction.commit())
        return StoreError::describe(transaction.error());
    return {};
}

} // namespace RecordTables
