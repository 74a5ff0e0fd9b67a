// The lab's records beside the tests, on a database file and on a server: the upgrade of an older
// database, deleted tests kept and restored, the audit trail, the calibration records and settings, and
// renaming a test.
#include "store/AuditLog.h"
#include "store/CalibrationRecords.h"
#include "store/CalibrationReminder.h"
#include "store/DatabaseCopy.h"
#include "store/DeletedTests.h"
#include "store/LabSettings.h"
#include "store/RecordTables.h"
#include "store/RecoveredTests.h"
#include "store/TestLibrary.h"
#include "store/WriteTransaction.h"
#include "tests/store/LibraryFixture.h"

#include "sequence/SequenceLibrary.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <array>
#include <gtest/gtest.h>

namespace {

class LabRecordsTest : public EngineTest {};

// Every row of a table as text, with SQLite's storage class of each value, in the order given.
QStringList dump(const QSqlDatabase &db, const QString &select)
{
    const bool lite = SqlDialect::of(db).isSqlite();
    QSqlQuery q(db);
    QString sql = select;
    if (lite) {
        // typeof() of each column beside its value: an integer that came back as a real would show.
        const QString columns = select.section(QStringLiteral("SELECT "), 1).section(QStringLiteral(" FROM"), 0, 0);
        // The column list is the text between "SELECT " and the first " FROM", split at every
        // comma, so each column must be a plain expression without commas. For "SELECT TestId,
        // Time FROM TestResult ORDER BY Time" it becomes "TestId, typeof(TestId), Time,
        // typeof(Time)".
        QStringList typed;
        for (const QString &c : columns.split(QLatin1Char(',')))
            typed << c.trimmed() << QStringLiteral("typeof(%1)").arg(c.trimmed());
        // Everything after the first " FROM" is kept as written, so WHERE and ORDER BY clauses
        // still apply to the widened select.
        sql = QStringLiteral("SELECT ") + typed.join(QStringLiteral(", ")) + QStringLiteral(" FROM")
            + select.section(QStringLiteral(" FROM"), 1);
    }
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void; a failed query then yields an empty list, and the caller's comparison fails as well.
    EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        // Cells of a row are joined with '|', so each row is one string and a whole table compares
        // as one QStringList.
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Each audit entry as "action: objectName", in the order AuditLog::read returns them. The expected
// lists in the tests below put the oldest change first.
QStringList actions(const QSqlDatabase &db)
{
    QStringList out;
    // A failed read gives an empty optional, which becomes an empty list here and then fails the
    // caller's comparison instead of crashing.
    for (const AuditEntry &e : AuditLog::read(db).value_or(QList<AuditEntry>()))
        out << e.action + QStringLiteral(": ") + e.objectName;
    return out;
}

// Adds four readings to testId with plain INSERTs, not through TestLibrary, so the values reach
// the table exactly as bound.
void insertReadings(LibraryFixture &fx, int testId)
{
    QSqlQuery q(fx.db());
    // Values of every kind a stored reading may hold: fractions, a negative, a large number, zero.
    const QList<QVariantList> rows = {{1, 0.5, 77.25, 3, 12.125, 0, 1},
                                      {1, 1.0, 77.5, 3, -0.001, 1.5, 1},
                                      {2, 60, 150.875, 600, 123456.789, 0, 1.0035},
                                      {3, 3600.25, 0, 0.1, 0, 0, 2}};
    // The rows mix integers and fractions in the same columns, for example StepNo 1 beside Time
    // 0.5. On SQLite the dump records each storage class, so a restore that turned 3 into 3.0
    // would show.
    for (const QVariantList &r : rows) {
        q.prepare("INSERT INTO TestResult (TestId, StepNo, Time, Temperature, Speed, Shearstress, Gel, Rbfactor) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // Bound by position: testId fills the first of the eight placeholders, and the seven
        // values of the row fill the rest in column order.
        q.addBindValue(testId);
        for (const QVariant &v : r)
            q.addBindValue(v);
        // An ASSERT failure here returns only from this helper; the calling test goes on and fails
        // at its own checks of the row count.
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
}

} // namespace

K7_ON_BOTH_ENGINES(LabRecordsTest);

TEST_P(LabRecordsTest, AnOlderDatabaseGetsTheRecordTablesAndKeepsItsRows)
{
    LibraryFixture fx(GetParam());
    fx.addTest(3, "old test", 4);
    // Ordered by Time, so the rows come back in the same order before and after the reopen on
    // either engine.
    const QStringList before = dump(fx.db(), "SELECT TestId, StepNo, Time, Shearstress FROM TestResult ORDER BY Time");
    // What an older program left: the tables of the tests only.
    QSqlQuery q(fx.db());
    // Dropping every table RecordTables::names lists leaves the file as an older program left it:
    // test tables only.
    for (const QString &t : RecordTables::names())
        ASSERT_TRUE(q.exec("DROP TABLE " + t)) << q.lastError().text().toStdString();
    // The query is finished before the database is closed, so no active statement is still
    // attached to the connection.
    q.finish();
    fx.database.close();
    ASSERT_FALSE(RecordTables::present(fx.db()));

    // Only this reopen through Database::open can have added the tables back; the rows compared
    // next were written before the drop.
    Database again;
    QString error;
    ASSERT_TRUE(again.open(fx.location(), &error)) << error.toStdString();
    EXPECT_TRUE(RecordTables::present(again.connection()));
    EXPECT_EQ(dump(again.connection(), "SELECT TestId, StepNo, Time, Shearstress FROM TestResult ORDER BY Time"),
              before);
    EXPECT_EQ(TestLibrary(again.connection()).testNamesNewestFirst(), QStringList{"old test"});
    // The new tables work at once.
    EXPECT_EQ(TestLibrary(again.connection()).deleteTest("old test"), TestLibrary::DeleteOutcome::Deleted);
    EXPECT_EQ(DeletedTests(again.connection()).list()->size(), 1);
}

TEST_P(LabRecordsTest, DeleteThenRestoreReturnsEveryReadingByteForByte)
{
    LibraryFixture fx(GetParam());
    // The test is added with no readings; insertReadings then supplies all four, so points must
    // hold exactly 4 rows.
    fx.addTest(5, "Mud 'A'", 0, "mud", "2024-01-05T10:00:00", "Acme", "desc");
    insertReadings(fx, 5);
    fx.addTest(6, "other", 2);
    // The dialect's storedOrder fixes the row order, so dumps taken before the delete and after
    // the restore can be compared line by line.
    const QString readings = "SELECT StepNo, Time, Temperature, Speed, Shearstress, Gel, Rbfactor FROM TestResult "
                             "WHERE TestId = %1 ORDER BY "
        + SqlDialect::of(fx.db()).storedOrder();
    const QString info = "SELECT TestName, MudId, SampleTime, CompanyName, \"Desc\" FROM RelatedInfo WHERE TestId = %1";
    const QStringList points = dump(fx.db(), readings.arg(5));
    const QStringList row = dump(fx.db(), info.arg(5));
    ASSERT_EQ(points.size(), 4);

    TestLibrary library(fx.db());
    // The name is given in another case and holds a quote; the test expects the lookup to ignore
    // case and to take the quote as part of the name.
    ASSERT_EQ(library.deleteTest("mud 'a'"), TestLibrary::DeleteOutcome::Deleted);
    // Gone from the tables of the tests, kept among the deleted ones.
    EXPECT_EQ(fx.count("SELECT count(*) FROM TestResult WHERE TestId = 5"), 0);
    EXPECT_EQ(fx.count("SELECT count(*) FROM RelatedInfo WHERE TestId = 5"), 0);
    EXPECT_EQ(library.testNamesNewestFirst(), QStringList{"other"});
    DeletedTests deleted(fx.db());
    const auto entry = deleted.find("MUD 'A'");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->testName, "Mud 'A'");
    EXPECT_EQ(entry->readings, 4);
    EXPECT_EQ(entry->userName, AuditActor::current().userName);

    // With no new name the restore keeps the original name and id 5, which is why the same
    // readings.arg(5) select is reused below.
    ASSERT_EQ(deleted.restore(entry->deletedId), DeletedTests::RestoreOutcome::Restored)
        << deleted.lastError().toStdString();
    // The whole dump matches, storage classes included on SQLite, so every reading comes back as
    // it was stored.
    EXPECT_EQ(dump(fx.db(), readings.arg(5)), points);
    EXPECT_EQ(dump(fx.db(), info.arg(5)), row);
    EXPECT_TRUE(deleted.list()->isEmpty());
    EXPECT_EQ(fx.count("SELECT count(*) FROM DeletedTestResult"), 0);
    // The other test's two readings are untouched by the delete and the restore.
    EXPECT_EQ(fx.count("SELECT count(*) FROM TestResult WHERE TestId = 6"), 2);
}

TEST_P(LabRecordsTest, ARestoreWhoseNameWasTakenIsRefusedOrGoesUnderTheNameGiven)
{
    LibraryFixture fx(GetParam());
    fx.addTest(1, "Shared", 3);
    TestLibrary library(fx.db());
    ASSERT_EQ(library.deleteTest("Shared"), TestLibrary::DeleteOutcome::Deleted);
    // A new test takes the name and the id meanwhile.
    fx.addTest(1, "SHARED", 1);
    DeletedTests deleted(fx.db());
    const qint64 id = deleted.find("shared")->deletedId;

    struct Case {
        QString newName;
        DeletedTests::RestoreOutcome outcome;
    };
    // The cases run in order on one deleted entry. An empty name means "keep the old name", which
    // is taken; "shared" is taken because names compare without case; blanks are refused as a
    // name; "Shared (2)" succeeds.
    for (const Case &c :
         {Case{"", DeletedTests::RestoreOutcome::NameTaken}, Case{"shared", DeletedTests::RestoreOutcome::NameTaken},
          Case{"   ", DeletedTests::RestoreOutcome::BadName},
          Case{"Shared (2)", DeletedTests::RestoreOutcome::Restored}}) {
        EXPECT_EQ(deleted.restore(id, c.newName), c.outcome) << c.newName.toStdString();
    }
    // A refused name is an outcome, not an error, so lastError stays empty after those cases.
    EXPECT_EQ(deleted.lastError(), QString());
    const auto restored = library.find("Shared (2)");
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->testId, 2); // its own id is taken
    // Id 2 holds the 3 restored readings, while id 1 keeps the 1 reading of the new test that took
    // the id.
    EXPECT_EQ(library.readingCount(2), 3);
    EXPECT_EQ(library.readingCount(1), 1);
    EXPECT_EQ(DeletedTests::nameTakenText("SHARED"),
              "A test named SHARED is stored now. Restore the deleted test under another name.");
}

TEST_P(LabRecordsTest, DeletedTestsArePurgedOnlyAfterTheLabsPeriod)
{
    LibraryFixture fx(GetParam());
    fx.addTest(1, "early", 2);
    fx.addTest(2, "late", 2);
    TestLibrary library(fx.db());
    DeletedTests deleted(fx.db());
    const AuditActor actor{"bench-1", "ann"};
    const QDateTime t0(QDate(2026, 3, 1), QTime(9, 0, 0));
    {
        // Both entries are moved in within one WriteTransaction and committed together, with
        // deletion times 10 days apart.
        WriteTransaction t(fx.db());
        ASSERT_TRUE(deleted.moveIn(1, "early", actor, t0));
        ASSERT_TRUE(deleted.moveIn(2, "late", actor, t0.addDays(10)));
        ASSERT_TRUE(t.commit());
    }
    LabSettings settings(fx.db());
    EXPECT_EQ(settings.deletedTestDays(), 30);
    // Lowering the period from the default 30 to 20 days changes which deletions the purges below
    // remove.
    ASSERT_TRUE(settings.setDeletedTestDays(20));
    // A fresh LabSettings reads 20, so the value is stored in the database and not only kept in
    // the first object.
    EXPECT_EQ(LabSettings(fx.db()).deletedTestDays(), 20);

    struct Step {
        int day;
        int purged;
        QStringList left;
    };
    // With a 20-day period: on day 19 "early" is 19 days old and stays; on day 20 it is exactly 20
    // days old and goes; "late", deleted on day 10, is 19 days old on day 29 and goes on day 30.
    // An entry is purged once its age reaches the period. The list shows the newest deletion
    // first.
    for (const Step &s :
         {Step{19, 0, {"late", "early"}}, Step{20, 1, {"late"}}, Step{29, 0, {"late"}}, Step{30, 1, {}}}) {
        EXPECT_EQ(deleted.purge(t0.addDays(s.day), settings.deletedTestDays(), actor), s.purged) << s.day;
        QStringList left;
        const QList<DeletedTestEntry> kept = deleted.list().value_or(QList<DeletedTestEntry>());
        for (const DeletedTestEntry &e : kept)
            left << e.testName;
        EXPECT_EQ(left, s.left) << s.day;
    }
    // Purging removes the kept readings too and leaves one audit row for each purged test.
    EXPECT_EQ(fx.count("SELECT count(*) FROM DeletedTestResult"), 0);
    EXPECT_EQ(fx.count("SELECT count(*) FROM AuditLog WHERE Action = 'deleted test purged'"), 2);
}

TEST_P(LabRecordsTest, EveryChangeAddsAnAuditRowInItsTransaction)
{
    LibraryFixture fx(GetParam());
    TestLibrary library(fx.db());
    RelatedInfoRecord r;
    r.testName = "T1";
    r.mudId = "m";
    // addTest returns an optional id; dereferencing it assumes the add succeeded.
    const int id = *library.addTest(r);
    r.desc = "edited";
    ASSERT_TRUE(library.updateTest(id, r));
    ASSERT_EQ(library.renameTest(id, "T1 renamed"), TestLibrary::RenameOutcome::Renamed);
    ASSERT_EQ(library.deleteTest("T1 renamed"), TestLibrary::DeleteOutcome::Deleted);
    DeletedTests deleted(fx.db());
    ASSERT_EQ(deleted.restore(deleted.list()->first().deletedId), DeletedTests::RestoreOutcome::Restored);
    SequenceLibrary sequences(fx.db());
    const int s = sequences.create("Seq", 1);
    // Each of the three step changes below writes its own "sequence edited" row, which is why that
    // action appears three times.
    sequences.updateStep(s, 1, {100, 200, 300, 10});
    sequences.insertStep(s, 1, {100, 200, 300, 10});
    sequences.deleteSteps(s, 1, 1);
    sequences.remove(s);
    CalibrationCheckRecord check;
    check.checkedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    check.fluidViscosity = 100;
    check.completed = true;
    // judge() runs before store, so the stored record carries its verdict.
    check.judge();
    ASSERT_TRUE(CalibrationRecords(fx.db()).store(check).has_value());
    ASSERT_TRUE(LabSettings(fx.db()).setCalibrationIntervalDays(14));

    // One row for each successful change, in the order the calls were made.
    EXPECT_EQ(
        actions(fx.db()),
        QStringList({"test recorded: T1", "related information edited: T1", "test renamed: T1 renamed",
                     "test deleted: T1 renamed", "test restored: T1 renamed", "sequence created: Seq",
                     "sequence edited: Seq", "sequence edited: Seq", "sequence edited: Seq", "sequence deleted: Seq",
                     "calibration check stored: calibration check 1", "setting changed: CalibrationIntervalDays"}));
    const auto rows = *AuditLog::read(fx.db());
    // rows[2] is the rename: its detail names the old and the new name, and it points at the
    // test's id.
    EXPECT_EQ(rows[2].detail, "T1 -> T1 renamed");
    EXPECT_EQ(rows[2].objectId, id);
    // The edit changed only the description, and the detail names that field.
    EXPECT_EQ(rows[1].detail, "description");
    EXPECT_EQ(rows.last().detail, "default -> 14");
    for (const AuditEntry &e : rows) {
        EXPECT_EQ(e.workstation, AuditActor::current().workstation);
        EXPECT_TRUE(e.at.isValid());
    }

    // A change that fails leaves no row: a rename to a taken name, a restore of nothing.
    fx.addTest(50, "taken");
    EXPECT_EQ(library.renameTest(id, "TAKEN"), TestLibrary::RenameOutcome::NameTaken);
    EXPECT_EQ(deleted.restore(999), DeletedTests::RestoreOutcome::NotFound);
    // Neither refused change added a row, so the count is unchanged.
    EXPECT_EQ(AuditLog::read(fx.db())->size(), rows.size());

    // The filters narrow by action, object, user and time.
    AuditFilter byAction;
    byAction.action = "sequence edited";
    EXPECT_EQ(AuditLog::read(fx.db(), byAction)->size(), 3);
    AuditFilter byObject;
    // The object filter matches part of a name: the rename, the delete and the restore all concern
    // "T1 renamed", giving 3 rows.
    byObject.object = "renamed";
    EXPECT_EQ(AuditLog::read(fx.db(), byObject)->size(), 3);
    AuditFilter byUser;
    byUser.userName = "nobody-here";
    EXPECT_TRUE(AuditLog::read(fx.db(), byUser)->isEmpty());
    AuditFilter future;
    // Every row was written before now, so a filter starting a day ahead finds none.
    future.since = QDateTime::currentDateTime().addDays(1);
    EXPECT_TRUE(AuditLog::read(fx.db(), future)->isEmpty());
}

TEST_P(LabRecordsTest, TwoProgramsOnOneDatabaseNumberTheirAuditRowsWithoutClash)
{
    LibraryFixture fx(GetParam());
    Database second;
    // A second Database on the same file stands for another program; both connections write audit
    // rows.
    ASSERT_TRUE(second.open(fx.location()));
    TestLibrary a(fx.db());
    TestLibrary b(second.connection());
    for (int i = 0; i < 5; ++i) {
        RelatedInfoRecord r;
        r.testName = QStringLiteral("a%1").arg(i);
        ASSERT_TRUE(a.addTest(r).has_value()) << a.lastError().toStdString();
        r.testName = QStringLiteral("b%1").arg(i);
        // The adds alternate between the two connections, so rows written by each are interleaved.
        ASSERT_TRUE(b.addTest(r).has_value()) << b.lastError().toStdString();
    }
    ASSERT_EQ(b.deleteTest("a0"), TestLibrary::DeleteOutcome::Deleted);
    const QStringList seen = actions(second.connection());
    // 10 recorded tests plus 1 delete give 11 rows, all visible through the second connection.
    EXPECT_EQ(seen.size(), 11);
    EXPECT_EQ(seen.first(), "test recorded: a0");
    EXPECT_EQ(seen.last(), "test deleted: a0");
    // 11 distinct EntryIds over 11 rows means no id was handed out twice across the two
    // connections.
    EXPECT_EQ(fx.count("SELECT count(DISTINCT EntryId) FROM AuditLog"), 11);
}

TEST_P(LabRecordsTest, RenameChecksTheNameLikeANewOne)
{
    LibraryFixture fx(GetParam());
    fx.addTest(1, "Alpha");
    fx.addTest(2, "Beta");
    TestLibrary library(fx.db());
    struct Case {
        QString name;
        TestLibrary::RenameOutcome outcome;
        QString stored;
    };
    // The cases run in order on test 1, so each expected stored name is what the earlier cases
    // left. Blanks are refused; "beta" clashes with Beta regardless of case; "ALPHA" is the test's
    // own name in another case and is allowed; the last name is stored with its outer spaces
    // trimmed.
    for (const Case &c : {Case{"  ", TestLibrary::RenameOutcome::BlankName, "Alpha"},
                          Case{"beta", TestLibrary::RenameOutcome::NameTaken, "Alpha"},
                          Case{"ALPHA", TestLibrary::RenameOutcome::Renamed, "ALPHA"},
                          Case{" Gamma 'g' ", TestLibrary::RenameOutcome::Renamed, "Gamma 'g'"}}) {
        EXPECT_EQ(library.renameTest(1, c.name), c.outcome) << c.name.toStdString();
        EXPECT_EQ(library.findById(1)->testName, c.stored) << c.name.toStdString();
    }
    // Renaming an id that has no test reports NotFound rather than failing silently.
    EXPECT_EQ(library.renameTest(99, "x"), TestLibrary::RenameOutcome::NotFound);
}

TEST_P(LabRecordsTest, CalibrationChecksAreStoredJudgedAndListedNewestFirst)
{
    LibraryFixture fx(GetParam());
    CalibrationRecords records(fx.db());
    static constexpr std::array<int, 5> targets{3, 6, 10, 100, 800};
    auto checkAt = [](const QDateTime &at, const QString &station, double measuredFirst, bool completed) {
        CalibrationCheckRecord c;
        c.checkedAt = at;
        c.workstation = station;
        c.operatorName = "ann";
        c.port = "Comm 1";
        c.rotorBob = "R1-B1";
        c.fluidName = "Batch 7";
        c.fluidViscosity = 100;
        c.fluidTemperature = "77 degF";
        c.completed = completed;
        for (int i = 0; i < 5; ++i)
            c.readings << CalibrationReadingRecord{i,
                                                   targets[size_t(i)],
                                                   1.0 + i,
                                                   i < 4,
                                                   i == 0 ? measuredFirst : double(targets[size_t(i)]),
                                                   "0.0",
                                                   "0.0",
                                                   {},
                                                   false};
        c.judge();
        return c;
    };
    const QDateTime day(QDate(2026, 6, 1), QTime(8, 0, 0));
    const auto first = records.store(checkAt(day, "bench-1", 3, true));
    // On a 100 cP fluid, 3.06 against a target of 3 is 2 % high, an error of 2 cP, beyond the
    // default ±1.5 cP, so this check fails.
    const auto high = records.store(checkAt(day.addDays(1), "bench-1", 3.06, true)); // 2 % high: 2 cP
    const auto stopped = records.store(checkAt(day.addDays(2), "bench-1", 3, false));
    const auto other = records.store(checkAt(day.addDays(3), "bench-2", 3, true));
    ASSERT_TRUE(first && high && stopped && other) << records.lastError().toStdString();

    QStringList verdicts;
    const QList<CalibrationCheckRecord> all = records.list().value_or(QList<CalibrationCheckRecord>());
    for (const CalibrationCheckRecord &c : all)
        verdicts << c.workstation + " " + c.verdict;
    // Listed by checkedAt, newest first: day 3, day 2, day 1, day 0.
    EXPECT_EQ(verdicts, QStringList({"bench-2 passed", "bench-1 not completed", "bench-1 failed", "bench-1 passed"}));
    CalibrationFilter onlyOne;
    // The upper-case filter still matches "bench-2", so the workstation filter ignores case.
    onlyOne.workstation = "BENCH-2";
    EXPECT_EQ(records.list(onlyOne)->size(), 1);

    const auto read = records.find(*high);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->fluidName, "Batch 7");
    EXPECT_EQ(read->fluidTemperature, "77 degF");
    EXPECT_EQ(read->checkedAt, day.addDays(1));
    ASSERT_EQ(read->readings.size(), 5);
    EXPECT_NEAR(*read->readings[0].errorCp, 2.0, 1e-9);
    EXPECT_FALSE(read->readings[0].within);
    EXPECT_TRUE(read->readings[1].within);
    EXPECT_FALSE(read->readings[4].run);
    EXPECT_EQ(read->tolerance.text(), "±1.5 cP");

    // The last passing check of a workstation, and when it is overdue.
    const auto passed = records.lastPassed("bench-1");
    ASSERT_TRUE(passed.has_value());
    EXPECT_EQ(passed->checkId, *first);
    // At exactly 30 days the check is not overdue; one second later it is. A workstation with no
    // passing check counts as overdue.
    EXPECT_FALSE(CalibrationRecords::isOverdue(passed, 30, day.addDays(30)));
    EXPECT_TRUE(CalibrationRecords::isOverdue(passed, 30, day.addDays(30).addSecs(1)));
    EXPECT_TRUE(CalibrationRecords::isOverdue(std::nullopt, 30, day));
    // A stopped check says nothing: a test after it is linked to the failed one before.
    EXPECT_EQ(records.lastBefore("bench-1", day.addDays(2).addSecs(60))->checkId, *high);
}

TEST(CalibrationJudgement, ToleranceOfCentipoiseOrPercentDecidesEachSpeed)
{
    struct Case {
        std::optional<double> cp;
        std::optional<double> percent;
        double measured; // of a 100 dyn/cm2 target, 50 cP fluid
        bool completed;
        QString verdict;
    };
    // Each case is one reading at target 100 on a 50 cP fluid, so 1 % off equals 0.5 cP. 103 is
    // 1.5 cP off and passes at exactly ±1.5 cP; 97.5 is 1.25 cP off, outside ±1.0 cP but inside 3
    // %, so meeting either tolerance is enough.
    for (const Case &c : {Case{1.5, {}, 103, true, "passed"},          // 3 % of 50 cP: 1.5 cP
                          Case{1.5, {}, 103.1, true, "failed"},        // 1.55 cP
                          Case{{}, 2.0, 97.5, true, "failed"},         // 2.5 %
                          Case{1.0, 3.0, 97.5, true, "passed"},        // 1.25 cP, but within 3 %
                          Case{{}, {}, 150, true, "passed"},           // no tolerance set
                          Case{1.5, {}, 100, false, "not completed"}}) // stopped: never passed
    {
        CalibrationCheckRecord check;
        check.fluidViscosity = 50;
        check.completed = c.completed;
        check.tolerance.cp = c.cp;
        check.tolerance.percent = c.percent;
        check.readings << CalibrationReadingRecord{0, 100, 10, true, c.measured, "", "", {}, false};
        check.judge();
        EXPECT_EQ(check.verdict, c.verdict) << c.measured;
    }
    // A completed check whose reading was never measured fails instead of being passed.
    CalibrationCheckRecord unmeasured;
    unmeasured.fluidViscosity = 50;
    unmeasured.completed = true;
    unmeasured.readings << CalibrationReadingRecord{0, 100, 10, true, std::nullopt, "N/A", "N/A", {}, false};
    unmeasured.judge();
    EXPECT_EQ(unmeasured.verdict, "failed");
}

TEST_P(LabRecordsTest, SettingsAreSharedAndChangesAreAudited)
{
    LibraryFixture fx(GetParam());
    LabSettings settings(fx.db());
    // Defaults before any change: ±1.5 cP and a 30-day interval.
    EXPECT_EQ(settings.tolerance().text(), "±1.5 cP");
    EXPECT_EQ(settings.calibrationIntervalDays(), 30);
    CalibrationTolerance t;
    t.cp.reset();
    t.percent = 2.5;
    ASSERT_TRUE(settings.setTolerance(t)) << settings.lastError().toStdString();
    Database other;
    ASSERT_TRUE(other.open(fx.location()));
    // The tolerance is read through a second connection, so it is stored in the database rather
    // than held by one program.
    EXPECT_EQ(LabSettings(other.connection()).tolerance().text(), "±2.5 %");
    EXPECT_FALSE(settings.setCalibrationIntervalDays(0));
    EXPECT_FALSE(settings.setDeletedTestDays(-3));
    // Setting a tolerance wrote one row for each stored key; the refused interval 0 and period -3
    // wrote none.
    EXPECT_EQ(actions(fx.db()),
              QStringList({"setting changed: CalibrationToleranceCp", "setting changed: CalibrationTolerancePercent"}));
}

// The ways a test comes into the database other than a run: an import of a recovery file, a retrieve
// (the same storing, told as a retrieve), and a copy from another database; each leaves its audit row,
// and a copied sequence too.
TEST_P(LabRecordsTest, ImportsRetrievesAndCopiesAreAudited)
{
    LibraryFixture fx(GetParam());
    RecoveredTest recovered;
    recovered.info.testName = "From file";
    recovered.points = {TestPoint{1, 10, 77, 300, 50, 0, 1}, TestPoint{1, 20, 77, 300, 51, 0, 1}};
    // Without an action argument the restore is recorded as an import.
    ASSERT_TRUE(RecoveredTests::restore(fx.db(), recovered).ok());
    recovered.info.testName = "From instrument";
    ASSERT_TRUE(RecoveredTests::restore(fx.db(), recovered, AuditAction::testRetrieved()).ok());

    // The source is always SQLite, whatever engine the target uses.
    LibraryFixture source(SqlDialect::Engine::Sqlite);
    source.addTest(1, "Copied", 3);
    SequenceLibrary(source.db()).create("Copied sequence", 1);
    DatabaseCopy::Plan plan;
    QString error;
    ASSERT_TRUE(DatabaseCopy::copy(source.db(), fx.db(), &plan, &error)) << error.toStdString();

    QStringList seen = actions(fx.db());
    EXPECT_EQ(seen,
              QStringList({"test imported: From file", "test retrieved: From instrument", "test copied: Copied",
                           "sequence created: Copied sequence"}));
    const auto rows = *AuditLog::read(fx.db());
    EXPECT_EQ(rows[0].detail, "2 readings");
    // The copy's detail counts the 3 readings of the source test.
    EXPECT_EQ(rows[2].detail, "3 readings copied from another database");
}

// The notice that the calibration check is due: told once a program run, and only when this
// workstation's last passing check is older than the lab's interval at the clock's time (or there is none).
TEST_P(LabRecordsTest, TheCheckIsDueNoticeIsToldOnceAndOnlyWhenDue)
{
    LibraryFixture fx(GetParam());
    const QDateTime checked(QDate(2026, 3, 1), QTime(9, 0, 0));
    CalibrationCheckRecord check;
    check.checkedAt = checked;
    check.workstation = "bench-1";
    check.fluidViscosity = 100;
    check.completed = true;
    // A single reading that meets its target, so judge() gives a passing check for bench-1.
    check.readings << CalibrationReadingRecord{0, 100, 58.7, true, 100.0, "", "", {}, false};
    check.judge();
    ASSERT_TRUE(CalibrationRecords(fx.db()).store(check).has_value());
    ASSERT_TRUE(LabSettings(fx.db()).setCalibrationIntervalDays(10));

    struct Case {
        QString station;
        int daysLater;
        bool told;
    };
    fx.clock.setStartDateTime(checked.addMSecs(-qint64(fx.clock.now() * 1000.0))); // the clock reads `checked` now
    int day = 0;
    // bench-2 has no check, so it is due on day 1. bench-1 at exactly 10 days is not yet due; at
    // 11 days it is past the 10-day interval.
    for (const Case &c : {Case{"bench-2", 1, true}, Case{"bench-1", 10, false}, Case{"bench-1", 11, true}}) {
        SCOPED_TRACE(c.station.toStdString() + " " + std::to_string(c.daysLater));
        // The clock only moves forward, so it advances by the difference from the last case: 1,
        // then 9, then 1 day.
        fx.clock.advance(86400.0 * (c.daysLater - day));
        day = c.daysLater;
        fx.prompts.clear();
        // A new reminder stands for a new program run; only a second call on the same reminder
        // stays silent.
        CalibrationReminder reminder; // a new program run
        EXPECT_EQ(reminder.tellIfDue(fx.prompts, fx.db(), c.station, fx.clock.currentDateTime()), c.told);
        // Never twice in one run.
        EXPECT_FALSE(reminder.tellIfDue(fx.prompts, fx.db(), c.station, fx.clock.currentDateTime()));
        ASSERT_EQ(fx.prompts.records.size(), c.told ? 1 : 0);
        if (c.told) {
            EXPECT_EQ(fx.prompts.records[0].kind, PromptRecord::Notice);
            EXPECT_EQ(fx.prompts.records[0].title, "Calibration Check Due");
        }
    }
    // Only the first 93 characters are compared: the date, time and interval the text begins with.
    EXPECT_EQ(CalibrationReminder::text(checked, 10).left(93),
              "The last passing calibration check of this workstation was on 2026-03-01 09:00, more than 10 ");
    EXPECT_TRUE(CalibrationReminder::text(QDateTime(), 10).startsWith("No calibration check of this workstation"));
}
