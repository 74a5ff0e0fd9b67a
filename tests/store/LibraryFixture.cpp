/*
 * Provides the scratch library database for the store tests. The constructor picks a file in the
 * scratch folder for SQLite or a fresh server database for PostgreSQL, opens it, and points the
 * shared context at the fixture's own members. addTest writes one test and its readings. count and
 * value read the first column of the first row. Every failure is reported to gtest without
 * stopping the test.
 */
#include "tests/store/LibraryFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

LibraryFixture::LibraryFixture(SqlDialect::Engine engine, PostgresServer::Locale serverLocale)
{
    QString error;
    location_ = engine == SqlDialect::Engine::Sqlite ? dir.file(Database::defaultFileName())
                                                     : PostgresServer::newTestDatabase(serverLocale);
    // An empty location skips the open and adds no failure.
    if (!location_.isEmpty() && !database.open(location_, &error))
        ADD_FAILURE() << error.toStdString();
    // The context holds pointers into this fixture, so it is valid only while the fixture lives.
    context.state = &state;
    context.prompts = &prompts;
    context.clock = &clock;
    context.database = &database;
    context.workDir = dir.path();
}

void LibraryFixture::addTest(int id, const QVariant &name, int points, const QString &mudId, const QVariant &sampleTime,
                             const QVariant &company, const QString &desc)
{
    QSqlDatabase c = db();
    // The test row and its readings are committed together. A failed insert is still only
    // recorded, and the commit still runs.
    c.transaction();
    QSqlQuery q(c);
    q.prepare("INSERT INTO RelatedInfo VALUES (?, ?, ?, ?, ?, ?)");
    for (const QVariant &v : {QVariant(id), name, QVariant(mudId), sampleTime, company, QVariant(desc)})
        q.addBindValue(v);
    if (!q.exec())
        ADD_FAILURE() << q.lastError().text().toStdString();
    q.prepare("INSERT INTO TestResult VALUES (?, 1, ?, 100, 300, 150, 0, 1)");
    // Each reading row gets the test id and i * 10, so points = 3 gives 0, 10 and 20.
    for (int i = 0; i < points; ++i) {
        q.addBindValue(id);
        q.addBindValue(i * 10);
        if (!q.exec())
            ADD_FAILURE() << q.lastError().text().toStdString();
    }
    c.commit();
}

int LibraryFixture::count(const QString &sql) const
{
    // A failed query yields an invalid QVariant, which counts as 0.
    return value(sql).toInt();
}

QVariant LibraryFixture::value(const QString &sql) const
{
    QSqlQuery q(db());
    // A query that returns no row is a failure too, not an empty answer.
    if (!q.exec(sql) || !q.next()) {
        ADD_FAILURE() << "query failed: " << sql.toStdString();
        return {};
    }
    return q.value(0);
}
