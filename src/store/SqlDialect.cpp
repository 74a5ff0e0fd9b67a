/*
 * Turns one choice of engine, taken from a connection's driver name, into the SQL text that
 * differs between SQLite and a PostgreSQL server. Each method branches on isSqlite() and returns
 * either whole statements or fragments. The schema and record lists are CREATE ... IF NOT EXISTS
 * statements a caller runs in order, so running them again on an existing database changes
 * nothing. The fragment methods return pieces with ? placeholders that the caller splices into a
 * WHERE clause and then binds in the same order.
 */
#include "store/SqlDialect.h"

#include <QSqlDriver>

namespace {
// The advisory lock key every K7100DAQ program on a server takes for its writes.
constexpr qint64 WriteLockKey = 71000001;
} // namespace

// Any driver name other than QPSQL is taken as SQLite, so a connection with any other driver gets
// SQLite text.
SqlDialect SqlDialect::of(const QSqlDatabase &db)
{
    return SqlDialect(db.driverName() == QLatin1String("QPSQL") ? Engine::Postgres : Engine::Sqlite);
}

QStringList SqlDialect::schemaStatements() const
{
    // On SQLite, name columns declared COLLATE NOCASE compare without regard to letter case. The
    // name index here is not unique, so the file itself does not refuse two names that differ only
    // in case.
    if (isSqlite())
        return {
            QStringLiteral("CREATE TABLE IF NOT EXISTS RelatedInfo ("
                           "TestId INTEGER PRIMARY KEY, TestName TEXT COLLATE NOCASE, MudId TEXT, "
                           "SampleTime DATETIME, CompanyName TEXT, \"Desc\" TEXT)"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS TestResult ("
                           "TestId INTEGER, StepNo INTEGER, Time REAL, Temperature REAL, Speed REAL, "
                           "Shearstress REAL, Gel REAL, Rbfactor REAL)"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS SequenceName ("
                           "SequenceId INTEGER PRIMARY KEY, SequenceName TEXT COLLATE NOCASE, Rbfactor INTEGER)"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS SequenceSetup ("
                           "SequenceId INTEGER, StepNo INTEGER, Time REAL, Temperature REAL, Speed REAL, "
                           "RecordRate INTEGER)"),
            // Which tests are being recorded, by which running program, and when it last said it still runs.
            QStringLiteral("CREATE TABLE IF NOT EXISTS RecordingClaim ("
                           "TestId INTEGER PRIMARY KEY, Owner TEXT NOT NULL, Heartbeat INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS TestResult_Test ON TestResult(TestId, StepNo, Time)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS RelatedInfo_Name ON RelatedInfo(TestName)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS SequenceSetup_Step ON SequenceSetup(SequenceId, StepNo)"),
        };
    // On the server, unique indexes on upper(name) reject a second name that differs only in case.
    // The five tables come before the indexes so each index finds its table. RowNo is GENERATED
    // ALWAYS, so an INSERT that lists the other columns gets the next number from the identity.
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS RelatedInfo ("
                       "TestId BIGINT PRIMARY KEY, TestName TEXT, MudId TEXT, SampleTime TIMESTAMP(0), "
                       "CompanyName TEXT, \"Desc\" TEXT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS TestResult ("
                       "TestId BIGINT, StepNo BIGINT, Time DOUBLE PRECISION, Temperature DOUBLE PRECISION, "
                       "Speed DOUBLE PRECISION, Shearstress DOUBLE PRECISION, Gel DOUBLE PRECISION, "
                       "Rbfactor DOUBLE PRECISION, RowNo BIGINT GENERATED ALWAYS AS IDENTITY)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS SequenceName ("
                       "SequenceId BIGINT PRIMARY KEY, SequenceName TEXT, Rbfactor BIGINT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS SequenceSetup ("
                       "SequenceId BIGINT, StepNo BIGINT, Time DOUBLE PRECISION, Temperature DOUBLE PRECISION, "
                       "Speed DOUBLE PRECISION, RecordRate DOUBLE PRECISION)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS RecordingClaim ("
                       "TestId BIGINT PRIMARY KEY, Owner TEXT NOT NULL, Heartbeat BIGINT NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS TestResult_Test ON TestResult(TestId, StepNo, Time)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS RelatedInfo_Name ON RelatedInfo(upper(TestName))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS SequenceSetup_Step ON SequenceSetup(SequenceId, StepNo)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS SequenceName_Name ON SequenceName(upper(SequenceName))"),
    };
}

QStringList SqlDialect::recordStatements() const
{
    // SQLite: the copies of a deleted test's rows have no declared type, so that each value is kept exactly
    // as it was stored (an old file may hold text where a number belongs) and goes back unchanged.
    const bool lite = isSqlite();
    // In each .arg below, %1 is the id type, %2 the time type and %3 the number type, except where
    // a statement lists its own. The time is TEXT on SQLite, where dates are held as text.
    const QString id = lite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    const QString real = lite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    const QString time = lite ? QStringLiteral("TEXT") : QStringLiteral("TIMESTAMP(0)");
    // On SQLite kept() gives an empty type, so "TestId %3" becomes "TestId ", a column with no
    // declared type. On the server it becomes "TestId BIGINT".
    const auto kept = [&](const QString &serverType) { return lite ? QString() : serverType; };
    // CalibrationReading binds only %1 and %2, so its real columns take the real type through %2.
    // DeletedTest's %3 to %5 and DeletedTestResult's %2 and %3 are the kept() types.
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS LabSetting (Name TEXT PRIMARY KEY, Value TEXT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS CalibrationCheck ("
                       "CheckId %1 PRIMARY KEY, CheckedAt %2, Workstation TEXT, Operator TEXT, Port TEXT, "
                       "RotorBob TEXT, FluidName TEXT, FluidViscosity %3, FluidTemperature TEXT, "
                       "Completed %1, Verdict TEXT, ToleranceCp %3, TolerancePercent %3)")
            .arg(id, time, real),
        QStringLiteral("CREATE TABLE IF NOT EXISTS CalibrationReading ("
                       "CheckId %1, RowNo %1, TargetStress %1, SpeedRpm %2, Measured %2, Error TEXT, "
                       "PercentError TEXT, ErrorCp %2, Within %1)")
            .arg(id, real),
        QStringLiteral("CREATE TABLE IF NOT EXISTS TestCalibration (TestId %1 PRIMARY KEY, CheckId %1, RecordedAt %2)")
            .arg(id, time),
        QStringLiteral("CREATE TABLE IF NOT EXISTS AuditLog ("
                       "EntryId %1 PRIMARY KEY, At %2, Workstation TEXT, UserName TEXT, Action TEXT, "
                       "ObjectId %1, ObjectName TEXT, Detail TEXT)")
            .arg(id, time),
        QStringLiteral("CREATE TABLE IF NOT EXISTS DeletedTest ("
                       "DeletedId %1 PRIMARY KEY, DeletedAt %2, Workstation TEXT, UserName TEXT, "
                       "TestId %3, TestName %4, MudId %4, SampleTime %5, CompanyName %4, \"Desc\" %4, "
                       "CheckId %1, CheckRecordedAt %2)")
            .arg(id, time, kept(QStringLiteral("BIGINT")), kept(QStringLiteral("TEXT")),
                 kept(QStringLiteral("TIMESTAMP(0)"))),
        QStringLiteral("CREATE TABLE IF NOT EXISTS DeletedTestResult ("
                       "DeletedId %1, Seq %1, TestId %2, StepNo %2, Time %3, Temperature %3, Speed %3, "
                       "Shearstress %3, Gel %3, Rbfactor %3)")
            .arg(id, kept(QStringLiteral("BIGINT")), kept(QStringLiteral("DOUBLE PRECISION"))),
        QStringLiteral("CREATE INDEX IF NOT EXISTS CalibrationReading_Check ON CalibrationReading(CheckId, RowNo)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS DeletedTestResult_Row ON DeletedTestResult(DeletedId, Seq)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS AuditLog_At ON AuditLog(At)"),
    };
}

// On the server the lock must be taken after BEGIN. The _xact form holds it until commit or
// rollback, while in autocommit it would be released as soon as its statement ended. Every writer
// using the same key waits for the others, which matches SQLite's single file write lock.
QStringList SqlDialect::beginWrite() const
{
    if (isSqlite())
        return {QStringLiteral("BEGIN IMMEDIATE")};
    return {QStringLiteral("BEGIN"), QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(WriteLockKey)};
}

QString SqlDialect::busyTimeout(int ms) const
{
    return isSqlite() ? QStringLiteral("PRAGMA busy_timeout = %1").arg(ms)
                      : QStringLiteral("SET lock_timeout = %1").arg(ms);
}

// The fragment has one ? for the length. On a server whose encoding is not UTF8 the OR makes the
// condition true for every row, so the fragment only narrows a lookup and never decides a match by
// itself.
QString SqlDialect::lengthEquals(const QString &column) const
{
    // A SQL_ASCII database (what initdb makes under the C locale) counts bytes, and a few other encodings
    // hold characters that are two in Unicode: there the length is not compared.
    return isSqlite()
        ? QStringLiteral("length(%1) = ?").arg(column)
        : QStringLiteral("(char_length(%1) = ? OR current_setting('server_encoding') <> 'UTF8')").arg(column);
}

// On SQLite a column declared COLLATE NOCASE would otherwise compare without case; COLLATE BINARY
// forces a byte-exact match. On the server, = already counts case.
QString SqlDialect::exactlyEquals(const QString &column) const
{
    return isSqlite() ? column + QStringLiteral(" = ? COLLATE BINARY") : column + QStringLiteral(" = ?");
}

// For example, textCompare("TestName", "<") gives "TestName < ? COLLATE NOCASE" on SQLite and
// "upper(TestName) < upper(?)" on the server. column() adds the quotes only for Desc.
QString SqlDialect::textCompare(const QString &name, const QString &op) const
{
    return isSqlite() ? QStringLiteral("%1 %2 ? COLLATE NOCASE").arg(column(name), op)
                      : QStringLiteral("upper(%1) %2 upper(?)").arg(column(name), op);
}

// The CAST fixes the bound value's type as DOUBLE PRECISION instead of letting the server take it
// from the column, so a fraction can be compared with a BIGINT column.
QString SqlDialect::numberCompare(const QString &name, const QString &op) const
{
    return isSqlite() ? QStringLiteral("%1 %2 ?").arg(column(name), op)
                      : QStringLiteral("%1 %2 CAST(? AS DOUBLE PRECISION)").arg(column(name), op);
}

// In the SQL text the escape character is a single backslash, so a caller escapes a literal % in
// the bound pattern as \%. SQLite's LIKE ignores case for ASCII letters; the server needs ILIKE
// for the same effect.
QString SqlDialect::like(const QString &expression) const
{
    return expression + (isSqlite() ? QStringLiteral(" LIKE ? ESCAPE '\\'") : QStringLiteral(" ILIKE ? ESCAPE '\\'"));
}

// A stored SQLite time written with a T between date and time becomes space-separated, the same
// form to_char produces on the server, so one LIKE pattern serves both engines.
QString SqlDialect::sampleTimeText() const
{
    return isSqlite() ? QStringLiteral("replace(SampleTime, 'T', ' ')")
                      : QStringLiteral("to_char(SampleTime, 'YYYY-MM-DD HH24:MI:SS')");
}

// On SQLite, datetime() on both sides turns each text into one normalized form, so a stored value
// with a T and a bound value with a space still compare as times.
QString SqlDialect::sampleTimeCompare(const QString &op) const
{
    return isSqlite() ? QStringLiteral("datetime(SampleTime) %1 datetime(?)").arg(op)
                      : QStringLiteral("SampleTime %1 CAST(? AS TIMESTAMP)").arg(op);
}

// Both columns grow with each inserted reading, so ordering by either one gives the storing order.
QString SqlDialect::storedOrder() const
{
    return isSqlite() ? QStringLiteral("rowid") : QStringLiteral("RowNo");
}

// Only Desc is quoted, the same way the CREATE statements write it; any other name is returned
// exactly as given.
QString SqlDialect::column(const QString &name)
{
    return name == QLatin1String("Desc") ? QStringLiteral("\"Desc\"") : name;
}
