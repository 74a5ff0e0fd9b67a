#include "store/NameLookup.h"

#include "store/NameFold.h"
#include "store/SqlDialect.h"

#include <QSqlQuery>
#include <QStringView>
#include <QVariant>

namespace NameLookup {

namespace {

// The name's length as the engines' length() counts it: characters (a pair of UTF-16 surrogates is one), up
// to the first NUL, where SQLite stops counting (a server stores no NUL at all). Folding keeps both, so a
// stored name of another length is never the same name.
qint64 storedLength(const QString &name)
{
    const qsizetype nul = name.indexOf(QChar(u'\0'));
    const QStringView counted = QStringView(name).left(nul < 0 ? name.size() : nul);
    qint64 characters = 0;
    for (qsizetype i = 0; i < counted.size(); ++i) {
        if (!(counted[i].isLowSurrogate() && i > 0 && counted[i - 1].isHighSurrogate()))
            ++characters;
    }
    return characters;
}

} // namespace

std::optional<qint64> firstId(const QSqlDatabase &db, Table table, const QString &name, QSqlError *error)
{
    if (error)
        *error = QSqlError();
    const bool tests = table == Table::Tests;
    const QString idColumn = tests ? QStringLiteral("TestId") : QStringLiteral("SequenceId");
    const QString nameColumn = tests ? QStringLiteral("TestName") : QStringLiteral("SequenceName");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %1")
                       .arg(idColumn, nameColumn,
                            tests ? QStringLiteral("RelatedInfo") : QStringLiteral("SequenceName"),
                            SqlDialect::of(db).lengthEquals(nameColumn)))) {
        if (error)
            *error = q.lastError();
        return std::nullopt;
    }
    q.addBindValue(storedLength(name));
    if (!q.exec()) {
        if (error)
            *error = q.lastError();
        return std::nullopt;
    }
    const QString wanted = NameFold::key(name);
    while (q.next()) {
        if (!q.value(1).isNull() && NameFold::key(q.value(1).toString()) == wanted)
            return q.value(0).toLongLong();
    }
    // A read error (a damaged page) also ends next(): the rows so far do not say the name is free.
    if (error && q.lastError().isValid())
        *error = q.lastError();
    return std::nullopt;
}

bool taken(const QSqlDatabase &db, Table table, const QString &name, QSqlError *error)
{
    return firstId(db, table, name, error).has_value();
}

} // namespace NameLookup
