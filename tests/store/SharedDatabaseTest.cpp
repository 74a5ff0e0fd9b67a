// Several programs on one database, on a file and on a server alike: new TestIds chosen inside the
// transaction that stores them, two runs recording at once, a test being recorded elsewhere kept from
// deletion, and a test stored by one program seen by another.
#include "realtime/RecordedPoint.h"
#include "realtime/TestResultWriter.h"
#include "store/Connection.h"
#include "store/RecordingClaims.h"
#include "store/StoredPoints.h"
#include "store/TestLibrary.h"
#include "store/WriteTransaction.h"
#include "tests/store/LibraryFixture.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <thread>

namespace {

class SharedDatabase : public EngineTest {
protected:
    // The fixture is built from the test's parameter, so each test body runs against the engine
    // that parameter names.
    LibraryFixture fx{GetParam()};
};
K7_ON_BOTH_ENGINES(SharedDatabase);

RelatedInfoRecord named(const QString &name)
{
    // Id 0 is left for addTest to replace with the id it chooses.
    return RelatedInfoRecord{0, name, "N/A", {}, {}, {}, {}};
}

// stepNo is 1 + n/100, so n=0..99 is step 1 and n=250 is step 3. time is n and shearStress is
// n*0.5, so stored rows can be checked against their index.
RecordedPoint reading(qint64 testId, int n)
{
    RecordedPoint p;
    p.testId = testId;
    p.stepNo = 1 + n / 100;
    p.time = n;
    p.temperature = 120;
    p.speed = 300;
    p.shearStress = n * 0.5;
    p.gel = 0;
    p.rbFactor = 1;
    return p;
}

} // namespace

TEST_P(SharedDatabase, ANewTestIdIsChosenInsideTheTransactionAndSkipsIdsThatStillHavePoints)
{
    TestLibrary library(fx.db());
    // Points left without their test (another program went on recording a deleted test).
    QSqlQuery q(fx.db());
    // An orphan point under TestId 12, while the highest stored test is 3.
    ASSERT_TRUE(q.exec("INSERT INTO TestResult (TestId, StepNo, Time) VALUES (12, 1, 10)"));
    fx.addTest(3, "three", 1);
    // The expected id is 13, not 4: the id 12 found only in TestResult still counts. The check at
    // the size test shows the new test does not take over the orphan's points.
    EXPECT_EQ(library.nextTestId(), 13);
    const auto id = library.addTest(named("new"));
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, 13);
    EXPECT_EQ(StoredPoints::read(fx.db(), *id).size(), 0);

    // Program B is storing a test of its own right now: A cannot take an id until B is done, and then
    // takes the next one.
    Connection programB;
    ASSERT_TRUE(programB.open(fx.location(), 100));
    TestLibrary libraryB(programB.db());
    // B holds an open write transaction and has an id for its test, but has not committed.
    WriteTransaction inB(programB.db());
    ASSERT_TRUE(inB.isOpen());
    const auto idB = libraryB.addTestInTransaction(named("from B"));
    ASSERT_TRUE(idB);
    Connection programA;
    ASSERT_TRUE(programA.open(fx.location(), 100));
    TestLibrary libraryA(programA.db());
    // A is refused while B's transaction is open, with a plain message rather than a second id.
    EXPECT_FALSE(libraryA.addTest(named("from A")));
    EXPECT_TRUE(libraryA.lastError().startsWith("the database is in use by another program"))
        << libraryA.lastError().toStdString();
    ASSERT_TRUE(inB.commit());
    const auto idA = libraryA.addTest(named("from A"));
    ASSERT_TRUE(idA);
    // Once B commits, A's transaction sees B's row and takes the next id.
    EXPECT_EQ(*idA, *idB + 1);
    // The same name from two programs: the second is refused inside its transaction.
    EXPECT_FALSE(libraryB.addTest(named("FROM A")));
}

TEST_P(SharedDatabase, TwoWorkstationsAddingTestsAtOnceGetDistinctIds)
{
    constexpr int perWorkstation = 25;
    // Each workstation has a connection of its own inside its own thread. On an open failure the
    // error is left in *error.
    auto workstation = [&](const QString &prefix, QList<int> *ids, QString *error) {
        Connection connection;
        if (!connection.open(fx.location(), 20000, Connection::Mode::ReadWrite, error))
            return;
        TestLibrary library(connection.db());
        for (int i = 0; i < perWorkstation; ++i) {
            const auto id = library.addTest(named(QString("%1 %2").arg(prefix).arg(i)));
            // The first failure stops this workstation and keeps the library's message for the
            // checks below.
            if (!id) {
                *error = library.lastError();
                return;
            }
            *ids << *id;
        }
    };
    QList<int> idsA, idsB;
    QString errorA, errorB;
    std::thread a(workstation, QStringLiteral("A"), &idsA, &errorA);
    std::thread b(workstation, QStringLiteral("B"), &idsB, &errorB);
    a.join();
    b.join();
    EXPECT_TRUE(errorA.isEmpty()) << errorA.toStdString();
    EXPECT_TRUE(errorB.isEmpty()) << errorB.toStdString();
    QList<int> all = idsA + idsB;
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), 2 * perWorkstation);
    // On the sorted list, adjacent_find finds any id given twice.
    EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end()) << "an id was given twice";
    // Each of the 50 ids is stored as a separate test in RelatedInfo.
    EXPECT_EQ(fx.count("SELECT count(DISTINCT TestId) FROM RelatedInfo"), 2 * perWorkstation);
    // Each workstation's own tests are the ones it was given ids for.
    TestLibrary library(fx.db());
    for (int i = 0; i < perWorkstation; ++i) {
        // ids[i] was returned for the name with suffix i, so each name must map to the id its own
        // workstation got.
        EXPECT_EQ(library.find(QString("A %1").arg(i))->testId, idsA[i]);
        EXPECT_EQ(library.find(QString("B %1").arg(i))->testId, idsB[i]);
    }
}

TEST_P(SharedDatabase, TwoRunsRecordingAtOnceStoreEveryReadingUnderTheirOwnTest)
{
    TestLibrary library(fx.db());
    const auto first = library.addTest(named("run one"));
    const auto second = library.addTest(named("run two"));
    ASSERT_TRUE(first && second);
    constexpr int readings = 600;
    // Each run has its own TestResultWriter on its own thread.
    auto run = [&](qint64 testId, const QString &name, qint64 *written) {
        TestResultWriter writer(fx.location(), testId, name);
        writer.begin();
        for (int n = 0; n < readings; ++n) {
            writer.append(reading(testId, n));
            // A flush every seventh reading, at n = 6, 13, …, 594, gives 85 flushes. The last 5
            // readings (595..599) are left for the final attempts and end().
            if (n % 7 == 6)
                writer.flush(); // one tick
        }
        // The end of the run's tries, as its writer thread makes them.
        for (int tries = 0; tries < 20 && writer.finalAttempt() == TestResultWriter::State::Waiting; ++tries) {}
        writer.end();
        *written = writer.written();
    };
    qint64 writtenOne = 0, writtenTwo = 0;
    std::thread one(run, *first, QStringLiteral("run one"), &writtenOne);
    std::thread two(run, *second, QStringLiteral("run two"), &writtenTwo);
    one.join();
    two.join();
    EXPECT_EQ(writtenOne, readings);
    EXPECT_EQ(writtenTwo, readings);
    for (const int id : {*first, *second}) {
        SCOPED_TRACE(id);
        const TestPoints points = StoredPoints::read(fx.db(), id);
        ASSERT_EQ(points.size(), readings);
        for (int n = 0; n < readings; ++n) {
            // Each test's points come back in the order taken, with none of the other run's rows
            // among them.
            ASSERT_EQ(points[n].time, n) << "in the order taken";
            ASSERT_EQ(points[n].shearStress, n * 0.5);
        }
    }
    // 1200 rows in all: no reading is stored twice or under the other test.
    EXPECT_EQ(fx.count("SELECT count(*) FROM TestResult"), 2 * readings);
}

TEST_P(SharedDatabase, ATestBeingRecordedElsewhereCannotBeDeletedUntilItsRunEnds)
{
    TestLibrary library(fx.db());
    const auto id = library.addTest(named("Recording"));
    ASSERT_TRUE(id);
    {
        // The run of another program, on a connection of its own.
        TestResultWriter writer(fx.location(), *id, "Recording");
        ASSERT_EQ(writer.begin(), TestResultWriter::State::Written);
        writer.append(reading(*id, 0));
        ASSERT_EQ(writer.flush(), TestResultWriter::State::Written);
        // While the other connection's run holds its claim, the delete is refused and the point
        // stays stored.
        EXPECT_EQ(library.deleteTest("recording"), TestLibrary::DeleteOutcome::BeingRecorded);
        EXPECT_TRUE(library.lastError().contains("is being recorded right now"));
        EXPECT_EQ(fx.count("SELECT count(*) FROM TestResult"), 1);
        EXPECT_EQ(writer.finalAttempt(), TestResultWriter::State::Written);
        writer.end();
    }
    // Once end() has run, the same delete succeeds and removes the points.
    EXPECT_EQ(library.deleteTest("recording"), TestLibrary::DeleteOutcome::Deleted);
    EXPECT_EQ(fx.count("SELECT count(*) FROM TestResult"), 0);
}

TEST_P(SharedDatabase, AClaimBlocksDeletingOnlyWhileItsProgramIsAlive)
{
    struct Case {
        const char *name;
        qint64 heartbeatAge;
        TestLibrary::DeleteOutcome outcome;
    };
    // heartbeatAge is seconds before now. Only a claim older than StaleSeconds stops blocking the
    // delete.
    const Case cases[] = {
        {"renewed just now", 0, TestLibrary::DeleteOutcome::BeingRecorded},
        {"renewed a minute ago", 60, TestLibrary::DeleteOutcome::BeingRecorded},
        {"program killed long ago", RecordingClaims::StaleSeconds + 1, TestLibrary::DeleteOutcome::Deleted},
    };
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fx.addTest(id, QString("t%1").arg(id), 4);
        // The claim is renewed with a back-dated time under a holder string that is not this
        // program's.
        ASSERT_TRUE(RecordingClaims::renew(fx.db(), id, "other-pc/99/x", RecordingClaims::now() - c.heartbeatAge));
        TestLibrary library(fx.db());
        EXPECT_EQ(library.deleteTest(QString("t%1").arg(id)), c.outcome);
        const bool deleted = c.outcome == TestLibrary::DeleteOutcome::Deleted;
        // A delete removes the test's 4 points and its claim together. A refused one leaves both.
        EXPECT_EQ(fx.count(QString("SELECT count(*) FROM TestResult WHERE TestId = %1").arg(id)), deleted ? 0 : 4);
        EXPECT_EQ(fx.count(QString("SELECT count(*) FROM RecordingClaim WHERE TestId = %1").arg(id)), deleted ? 0 : 1);
        // Each case uses a test of its own, so an earlier case's rows do not affect the next.
        ++id;
    }
}

TEST_P(SharedDatabase, ATestStoredByOneProgramIsListedByAnotherAlreadyConnected)
{
    Connection other;
    // The other connection is opened before the test is stored.
    ASSERT_TRUE(other.open(fx.location(), 1000));
    TestLibrary otherLibrary(other.db());
    EXPECT_TRUE(otherLibrary.testNamesNewestFirst().isEmpty());
    TestLibrary library(fx.db());
    ASSERT_TRUE(library.addTest(named("Stored here")));
    // The other connection sees the new test without reopening, and finds it case-blind.
    EXPECT_EQ(otherLibrary.testNamesNewestFirst(), QStringList{"Stored here"});
    EXPECT_TRUE(otherLibrary.find("STORED HERE").has_value());
}
