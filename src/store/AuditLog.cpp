/*
 * Writes and reads rows of the AuditLog table. append gives each row the number one past the
 * highest EntryId, then binds the actor, time, action, object and detail into one INSERT. read
 * turns the filter's non-empty fields into AND-joined conditions, binds their values in the same
 * order, and maps the rows back to AuditEntry by EntryId. Both skip the database when
 * RecordTables::present is false: append reports success and read returns an empty list. Time
 * comparisons take their form from SqlDialect, with datetime() on SQLite and a TIMESTAMP cast on
 * other engines.
 */
#include "store/AuditLog.h"

#include "store/RecordTables.h"
#include "store/SampleTime.h"
#include "store/SqlDialect.h"
#include "store/StoreError.h"

#include <QSqlQuery>
#include <QSysInfo>
#include <QVariant>

AuditActor AuditActor::current()
{
    // The first non-empty of USER, USERNAME and LOGNAME wins; if all three are empty the actor has
    // an empty user name rather than an error.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME"); // Windows
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    return {QSysInfo::machineHostName(), user};
}

bool AuditLog::append(const QSqlDatabase &db, const QString &action, std::optional<qint64> objectId,
                      const QString &objectName, const QString &detail, QSqlError *error, const AuditActor &actor,
                      const QDateTime &at)
{
    // Returning true lets the caller commit its change with no audit row on such a database.
    if (!RecordTables::present(db))
        return true;
    QSqlQuery q(db);
    // Under the caller's write lock: no other program takes the same number meanwhile.
    if (!q.exec(QStringLiteral("SELECT coalesce(max(EntryId), 0) + 1 FROM AuditLog")) || !q.next()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    // coalesce makes an empty table start at 1; with a highest EntryId of 41 the new row gets 42.
    const qint64 id = q.value(0).toLongLong();
    // Releases the SELECT's result before the same query object is prepared for the INSERT.
    q.finish();
    q.prepare(QStringLiteral("INSERT INTO AuditLog (EntryId, At, Workstation, UserName, Action, ObjectId, "
                             "ObjectName, Detail) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(SampleTime::toStored(at));
    q.addBindValue(actor.workstation);
    q.addBindValue(actor.userName);
    q.addBindValue(action);
    // A missing objectId is bound as a typed null, so the column is NULL rather than 0; read maps
    // NULL back to an empty optional.
    q.addBindValue(objectId ? QVariant(*objectId) : QVariant(QMetaType(QMetaType::LongLong)));
    q.addBindValue(objectName);
    q.addBindValue(detail);
    if (!q.exec()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    return true;
}

std::optional<QList<AuditEntry>> AuditLog::read(const QSqlDatabase &db, const AuditFilter &filter, QString *error)
{
    if (!RecordTables::present(db))
        return QList<AuditEntry>();
    const SqlDialect dialect = SqlDialect::of(db);
    // On SQLite both the column and the bound value pass through datetime(), so the two sides are
    // compared in the same form; other engines cast the bound text to TIMESTAMP.
    const QString at = dialect.isSqlite() ? QStringLiteral("datetime(At)") : QStringLiteral("At");
    const QString bound = dialect.isSqlite() ? QStringLiteral("datetime(?)") : QStringLiteral("CAST(? AS TIMESTAMP)");
    QStringList where;
    QVariantList values;
    // since is inclusive and until exclusive, so two ranges that meet at one moment never both
    // return the same row.
    if (filter.since.isValid()) {
        where << at + QStringLiteral(" >= ") + bound;
        values << SampleTime::toStored(filter.since);
    }
    if (filter.until.isValid()) {
        where << at + QStringLiteral(" < ") + bound;
        values << SampleTime::toStored(filter.until);
    }
    if (!filter.action.isEmpty()) {
        where << QStringLiteral("Action = ?");
        values << filter.action;
    }
    if (!filter.userName.isEmpty()) {
        where << dialect.textCompare(QStringLiteral("UserName"), QStringLiteral("="));
        values << filter.userName;
    }
    if (!filter.object.isEmpty()) {
        where << dialect.like(QStringLiteral("ObjectName"));
        QString pattern = filter.object;
        // Backslashes are doubled first, so the backslashes then added before % and _ are not
        // doubled again; "5%_a" becomes "5\%\_a" and is wrapped as "%5\%\_a%", matching the text
        // itself anywhere in the name.
        pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        values << QLatin1Char('%') + pattern + QLatin1Char('%');
    }
    QString sql = QStringLiteral("SELECT EntryId, At, Workstation, UserName, Action, ObjectId, ObjectName, Detail "
                                 "FROM AuditLog");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY EntryId");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    // Values are bound by position, so they must stay in the order their conditions were appended
    // to where.
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = StoreError::describe(q.lastError());
        return std::nullopt;
    }
    QList<AuditEntry> out;
    while (q.next()) {
        AuditEntry e;
        e.entryId = q.value(0).toLongLong();
        // A stored time that cannot be read gives an invalid QDateTime; the row is still returned.
        e.at = SampleTime::fromStored(q.value(1)).value_or(QDateTime());
        e.workstation = q.value(2).toString();
        e.userName = q.value(3).toString();
        e.action = q.value(4).toString();
        if (!q.value(5).isNull())
            e.objectId = q.value(5).toLongLong();
        e.objectName = q.value(6).toString();
        e.detail = q.value(7).toString();
        out << e;
    }
    // next() returns false both at the end and on a failure while reading; this check keeps a
    // half-read list from being returned as complete.
    if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError) {
        if (error)
            *error = StoreError::describe(q.lastError());
        return std::nullopt;
    }
    return out;
}
