// A test read as it grows while another program records it, on one SQLite file: only the new readings at
// each read, in stored order and the test's own units; nothing new costs one pragma; the recording's state
// from its claim.
#include "results/FollowedTest.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/RecordingClaims.h"
#include "tests/support/TempDir.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The recording program: its own connection, its claim and its readings.
class Recorder {
public:
    explicit Recorder(const QString &path) { EXPECT_TRUE(connection.open(path, 1000)); }

    void store(int second, double temperature, double speed, double dial, int rbfactor = 1)
    {
        QSqlQuery q(connection.db());
        q.prepare(QStringLiteral("INSERT INTO TestResult (TestId, StepNo, Time, Temperature, Speed, Shearstress, "
                                 "Gel, Rbfactor) VALUES (3, 1, ?, ?, ?, ?, 0, ?)"));
        q.addBindValue(second);
        q.addBindValue(temperature);
        q.addBindValue(speed);
        q.addBindValue(dial * 5.11);
        q.addBindValue(rbfactor);
        ASSERT_TRUE(q.exec());
    }
    void claim(qint64 at) { ASSERT_TRUE(RecordingClaims::renew(connection.db(), 3, owner, at)); }
    void release() { ASSERT_TRUE(RecordingClaims::release(connection.db(), 3, owner)); }

    Connection connection;
    const QString owner = QStringLiteral("bench-2:4711:ab");
};

QList<double> column(const ResultTable &rows, int c)
{
    QList<double> out;
    for (const ResultRow &r : rows)
        out << r[c];
    return out;
}

} // namespace

TEST(FollowedTest, EachReadTakesOnlyTheNewReadingsAndTheClaimTellsHowTheRecordingGoes)
{
    TempDir dir;
    Database db;
    ASSERT_TRUE(db.open(dir.file(Database::defaultFileName())));
    ASSERT_TRUE(QSqlQuery(db.connection()).exec("INSERT INTO RelatedInfo (TestId, TestName) VALUES (3, 'Live')"));
    Recorder recorder(db.path());
    const qint64 t0 = 1'800'000'000;
    recorder.claim(t0);
    recorder.store(10, 120, 600, 60);
    recorder.store(20, 120, 300, 40);

    FollowedTest followed(db.connection(), 3, /*si=*/true);
    QString owner;
    EXPECT_EQ(followed.recording(t0 + 5, &owner), FollowedTest::Recording::Recorded);
    EXPECT_EQ(owner, recorder.owner);
    auto first = followed.readNew();
    ASSERT_TRUE(first);
    EXPECT_EQ(column(*first, ResultRow::Time), QList<double>({10, 20}));
    // In the unit system asked for: 120 degF is 48.9 degC, a dial degree 5.11 dyn/cm2.
    EXPECT_NEAR((*first)[0][ResultRow::Temperature], (120 - 32) * 5.0 / 9.0, 1e-9);
    EXPECT_NEAR((*first)[0][ResultRow::ShearStress], 60 * 5.11, 1e-9);
    EXPECT_FALSE(followed.mayHaveChanged()) << "nothing was written since the read";

    recorder.store(30, 121, 200, 32);
    recorder.store(40, 121, 100, std::nan(""));
    EXPECT_TRUE(followed.mayHaveChanged());
    auto next = followed.readNew();
    ASSERT_TRUE(next);
    EXPECT_EQ(column(*next, ResultRow::Time), QList<double>({30, 40})) << "only the new ones, in stored order";
    EXPECT_TRUE(std::isnan((*next)[1][ResultRow::ShearStress])) << "a null stays a null";
    EXPECT_EQ(followed.heldRows(), 4);
    auto none = followed.readNew();
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    // The end of the run gives up the claim: ended. A claim whose heartbeat stopped has lapsed, and stays
    // lapsed when a cleaner removes it.
    recorder.release();
    EXPECT_EQ(followed.recording(t0 + 10), FollowedTest::Recording::Ended);
    recorder.claim(t0 + 20);
    EXPECT_EQ(followed.recording(t0 + 20 + RecordingClaims::StaleSeconds - 1), FollowedTest::Recording::Recorded);
    EXPECT_EQ(followed.recording(t0 + 20 + RecordingClaims::StaleSeconds + 1), FollowedTest::Recording::Lapsed);
    recorder.release();
    EXPECT_EQ(followed.recording(t0 + 400), FollowedTest::Recording::Lapsed);
}
