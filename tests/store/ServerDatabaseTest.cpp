// The database on a PostgreSQL server of the test run's own: the tables made on first use, what an
// existing server database must hold, and a server that cannot be reached.
#include "store/Connection.h"
#include "store/Database.h"
#include "store/DatabaseCopy.h"
#include "store/TestLibrary.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/TempDir.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Column names and types of a table as the server describes them, in column order.
QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    // The name is lowered before the lookup because PostgreSQL folds unquoted identifiers to lower
    // case, so information_schema lists "relatedinfo" rather than "RelatedInfo".
    QSqlQuery q(db);
    q.prepare("SELECT column_name, data_type FROM information_schema.columns WHERE table_name = ? "
              "ORDER BY ordinal_position");
    q.addBindValue(table.toLower());
    // EXPECT rather than ASSERT because gtest's ASSERT macros need a function returning void. A
    // failed query leaves the list empty, and the caller's comparison then fails.
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    QStringList out;
    while (q.next())
        out << q.value(0).toString() + ' ' + q.value(1).toString();
    return out;
}

} // namespace

TEST(ServerDatabase, EmptyDatabaseGetsTheTablesWith64BitIdsAndCaseBlindUniqueNames)
{
    // An empty address means no test database was made, and the test stops before trying to open
    // it.
    const QString uri = PostgresServer::newTestDatabase();
    ASSERT_FALSE(uri.isEmpty());
    Database db;
    QString error;
    ASSERT_TRUE(db.open(uri, &error)) << error.toStdString();
    // The fresh database had none of the tables, so opening it had to make them.
    EXPECT_TRUE(db.wasCreated());
    EXPECT_TRUE(db.isServer());
    // Only "Desc" keeps capitals because PostgreSQL keeps the case of a quoted identifier. DESC is
    // an SQL keyword and can only be used as a column name when quoted.
    EXPECT_EQ(columnsOf(db.connection(), "RelatedInfo"),
              QStringList({"testid bigint", "testname text", "mudid text", "sampletime timestamp without time zone",
                           "companyname text", "Desc text"}));
    // TestId, StepNo and RowNo are bigint, which is what lets the 64-bit id inserted below fit.
    EXPECT_EQ(columnsOf(db.connection(), "TestResult"),
              QStringList({"testid bigint", "stepno bigint", "time double precision", "temperature double precision",
                           "speed double precision", "shearstress double precision", "gel double precision",
                           "rbfactor double precision", "rowno bigint"}));
    EXPECT_EQ(columnsOf(db.connection(), "SequenceName"),
              QStringList({"sequenceid bigint", "sequencename text", "rbfactor bigint"}));
    EXPECT_EQ(columnsOf(db.connection(), "SequenceSetup"),
              QStringList({"sequenceid bigint", "stepno bigint", "time double precision",
                           "temperature double precision", "speed double precision", "recordrate double precision"}));

    QSqlQuery q(db.connection());
    // The indexes are checked with contains, so any other index the server lists for these tables
    // does not fail the test.
    ASSERT_TRUE(q.exec("SELECT indexname FROM pg_indexes WHERE schemaname = 'public' ORDER BY indexname"));
    QStringList indexes;
    while (q.next())
        indexes << q.value(0).toString();
    for (const char *wanted : {"testresult_test", "relatedinfo_name", "sequencesetup_step", "sequencename_name"})
        EXPECT_TRUE(indexes.contains(wanted)) << wanted << " in " << indexes.join(' ').toStdString();

    // An id beyond 32 bits, and a second name that differs only in letter case, which the server refuses.
    ASSERT_TRUE(q.exec("INSERT INTO RelatedInfo (TestId, TestName) VALUES (5000000000, 'Mud Ä')"));
    // The case folding has to cover the non-ASCII pair Ä/ä as well, not only ASCII letters, for
    // this insert to be refused.
    EXPECT_FALSE(q.exec("INSERT INTO RelatedInfo (TestId, TestName) VALUES (2, 'MUD ä')"));
    TestLibrary library(db.connection());
    // The library's own lookup agrees with the index: the lower-case form finds the row stored as
    // "Mud Ä".
    EXPECT_TRUE(library.isNameTaken("mud ä"));
    ASSERT_TRUE(q.exec("SELECT TestId FROM RelatedInfo"));
    ASSERT_TRUE(q.next());
    // 5000000000 is above 4294967296 (2^32), so a 32-bit column would have refused or changed it.
    // Reading it back unchanged proves the column is 64-bit.
    EXPECT_EQ(q.value(0).toLongLong(), 5000000000LL);
}

TEST(ServerDatabase, ReopenedDatabaseKeepsItsRowsAndOneLackingAColumnIsRefusedUnchanged)
{
    const QString uri = PostgresServer::newTestDatabase();
    ASSERT_FALSE(uri.isEmpty());
    {
        Database db;
        ASSERT_TRUE(db.open(uri));
        TestLibrary library(db.connection());
        // The record carries id 0. The library chooses the id itself, as the shared-database tests
        // show.
        ASSERT_TRUE(library.addTest({0, "Kept", "mud", {}, {}, {}, {}}));
    }
    {
        Database db;
        QString error;
        ASSERT_TRUE(db.open(uri, &error)) << error.toStdString();
        // The tables already exist, so this open finds the database rather than making it.
        EXPECT_FALSE(db.wasCreated());
        // The lookup is case-blind: "kept" finds "Kept" after reopening.
        EXPECT_TRUE(TestLibrary(db.connection()).find("kept").has_value());
        QSqlQuery q(db.connection());
        // Dropping Gel leaves TestResult incomplete. The block ends first, so this connection is
        // closed before the third open.
        ASSERT_TRUE(q.exec("ALTER TABLE TestResult DROP COLUMN Gel"));
    }
    Database db;
    QString error;
    // Open refuses the incomplete schema and names the missing column and its table. isOpen stays
    // false, and the missing column is not made.
    EXPECT_FALSE(db.open(uri, &error));
    EXPECT_TRUE(error.contains("column Gel of table TestResult")) << error.toStdString();
    EXPECT_FALSE(db.isOpen());
}

TEST(ServerDatabase, ServerThatCannotBeReachedIsRefusedWithTheClientLibrarysReason)
{
    // A server of the test's own rather than the shared one, so stopping it leaves the other
    // tests' server running.
    PostgresServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    // The address is taken while the server runs and used after it stops, so it points at a port
    // nothing answers on.
    const QString uri = server.uri("postgres");
    ASSERT_TRUE(server.stop(&error)) << error.toStdString();
    Database db;
    EXPECT_FALSE(db.open(uri, &error));
    // The host in the message comes from the client library's own connection failure text, passed
    // on unchanged.
    EXPECT_TRUE(error.contains("127.0.0.1")) << error.toStdString();
    EXPECT_FALSE(db.isOpen());
}

TEST(ServerDatabase, AChangeTheServerRefusesThisUserIsToldInPlainWords)
{
    const QString uri = PostgresServer::newTestDatabase();
    ASSERT_FALSE(uri.isEmpty());
    {
        Database db;
        ASSERT_TRUE(db.open(uri));
    }
    // A user who may read the tests but not add any.
    QString error;
    PostgresServer *server = PostgresServer::shared(&error);
    ASSERT_NE(server, nullptr) << error.toStdString();
    const QString database = uri.section('/', 3).section('?', 0, 0);
    // The role gets SELECT on every table, RecordingClaim included. Reading works, and any insert
    // is refused by the server.
    ASSERT_TRUE(server->run(database,
                            {"CREATE ROLE reader LOGIN",
                             "GRANT SELECT ON RelatedInfo, TestResult, SequenceName, SequenceSetup, RecordingClaim "
                             "TO reader"},
                            &error))
        << error.toStdString();
    Database db;
    QString readerUri = uri;
    // The same address with only the user changed, so the reader connects to the same database.
    readerUri.replace("://k7test@", "://reader@");
    ASSERT_TRUE(db.open(readerUri, &error)) << error.toStdString();
    TestLibrary library(db.connection());
    // Reading is allowed, and the fresh database holds no tests.
    EXPECT_TRUE(library.testNamesNewestFirst().isEmpty());
    EXPECT_FALSE(library.addTest({0, "Not allowed", "mud", {}, {}, {}, {}}));
    // The plain sentence is followed by the server's own text in parentheses.
    EXPECT_TRUE(library.lastError().startsWith("the database server does not allow this user to make the change ("))
        << library.lastError().toStdString();
}

TEST(ServerDatabase, CopyKeepsSampleTimesAndLeavesATextThatIsNoDateTimeEmptyOnTheServerWithANote)
{
    TempDir dir;
    Database file;
    // A file database is the source, holding three kinds of sample time: a date-time, NULL and
    // text that is no date-time.
    ASSERT_TRUE(file.open(dir.file("K7100.db")));
    QSqlQuery q(file.connection());
    ASSERT_TRUE(q.exec("INSERT INTO RelatedInfo (TestId, TestName, SampleTime) VALUES (1, 'timed', "
                       "'2024-05-06T07:08:09'), (2, 'untimed', NULL), (3, 'odd', 'next Tuesday')"));
    const QString uri = PostgresServer::newTestDatabase();
    ASSERT_FALSE(uri.isEmpty());
    Database server;
    ASSERT_TRUE(server.open(uri));
    DatabaseCopy::Plan plan;
    QString error;
    // Copying to the server gives exactly one note, for "odd". "untimed" is NULL and needs none.
    ASSERT_TRUE(DatabaseCopy::copy(file.connection(), server.connection(), &plan, &error)) << error.toStdString();
    EXPECT_EQ(plan.notes,
              QStringList{"test \"odd\": its sample time \"next Tuesday\" is no date-time and is left empty"});

    // Back into a new file: what the server holds comes back as it is.
    Database back;
    ASSERT_TRUE(back.open(dir.file("back.db")));
    // Copying back gives no notes because the server holds only real timestamps or NULL.
    ASSERT_TRUE(DatabaseCopy::copy(server.connection(), back.connection(), &plan, &error)) << error.toStdString();
    EXPECT_TRUE(plan.notes.isEmpty());
    struct Expected {
        const char *name;
        const char *onServer; // as the dialogs show it
    };
    // "timed" shows with a space instead of the 'T'. "odd" is empty on the server and in the copy
    // back.
    for (const Expected &e : {Expected{"timed", "2024-05-06 07:08:09"}, Expected{"untimed", ""}, Expected{"odd", ""}}) {
        SCOPED_TRACE(e.name);
        for (const Database *db : {&server, &back}) {
            const auto found = TestLibrary(db->connection()).find(e.name);
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->sampleTimeText, e.onServer);
        }
    }
    // q still runs on the source file. Only "untimed" is NULL there, so the count of 1 shows "next
    // Tuesday" was not changed in the source.
    ASSERT_TRUE(q.exec("SELECT count(*) FROM RelatedInfo WHERE SampleTime IS NULL") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1) << "the source keeps its text";
}

// A server that stops answering without closing the connection (a network fault) is noticed within seconds:
// keepalives and a user time-out go with every connection unless the address chooses its own.
TEST(ServerDatabase, ConnectionsAskForKeepalivesAndAUserTimeoutUnlessTheAddressSetsThem)
{
    const QString uri = PostgresServer::newTestDatabase();
    ASSERT_FALSE(uri.isEmpty());
    struct Case {
        const char *name;
        QString query;
        QStringList expected;
    };
    // The second case leaves connect_timeout out of its expected list, so it is checked only in
    // the defaults case.
    const Case cases[] = {
        {"defaults",
         {},
         {"keepalives=1", "keepalives_idle=5", "keepalives_interval=2", "keepalives_count=3", "tcp_user_timeout=10000",
          "connect_timeout=5"}},
        {"the address's own",
         "&keepalives_idle=30&tcp_user_timeout=0",
         {"keepalives=1", "keepalives_idle=30", "keepalives_interval=2", "keepalives_count=3", "tcp_user_timeout=0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Connection connection;
        QString error;
        ASSERT_TRUE(connection.open(uri + c.query, 1000, Connection::Mode::ReadWrite, &error)) << error.toStdString();
        // Each option is one "key=value" entry of the semicolon-separated option string.
        const QStringList options = connection.db().connectOptions().split(QLatin1Char(';'));
        for (const QString &option : c.expected) {
            const QString key = option.section(QLatin1Char('='), 0, 0);
            // The key is anchored with "^" and followed by "=", so "keepalives" does not also
            // match "keepalives_idle=5".
            const QStringList withKey = options.filter(QRegularExpression(QStringLiteral("^%1=").arg(key)));
            // Exactly one entry per key: a value from the address replaces the default rather than
            // being added beside it. For example keepalives_idle=30 appears alone, not together
            // with 5.
            EXPECT_EQ(withKey, QStringList{option}) << options.join(QLatin1Char(';')).toStdString();
        }
        // The client library took every option: the connection answers.
        QSqlQuery q(connection.db());
        // SELECT 1 answering shows the client library accepted every option passed.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT 1")) && q.next()) << q.lastError().text().toStdString();
    }
}
