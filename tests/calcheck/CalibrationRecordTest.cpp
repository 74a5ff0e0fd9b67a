// Every check that was started is stored once it ends: judged when it ran to its end, "not completed"
// when it was stopped, left or lost its line; the progress it tells on the way.
#include "store/CalibrationRecords.h"
#include "store/Database.h"
#include "tests/calcheck/CalCheckFixture.h"

#include <QTimer>

using calcheck::reading;

namespace {

class CalibrationRecordTest : public CalCheckFixture {
protected:
    CalibrationRecordTest()
    {
        EXPECT_TRUE(database.open(dir.file(QStringLiteral("K7100.db"))));
        ctx.database = &database;
    }

    // Readings at second 28 of each step with the given stresses, then the end byte, and the ticks that
    // take them in.
    void runToEnd(const std::array<qint64, 5> &stresses)
    {
        QByteArray bytes;
        for (int step = 1; step <= 5; ++step)
            bytes += reading(step, 28, stresses[size_t(step - 1)]);
        port().feed(bytes + QByteArray(1, 8));
        session.tick();
        session.tick();
    }

    CalibrationCheckRecord stored()
    {
        const auto check = CalibrationRecords(database.connection()).find(session.storedCheckId());
        EXPECT_TRUE(check.has_value());
        return check.value_or(CalibrationCheckRecord());
    }

    Database database;
};

} // namespace

TEST_F(CalibrationRecordTest, ACompletedCheckIsStoredWithItsVerdictReadingsAndFluid)
{
    struct Case {
        std::array<qint64, 5> stresses;
        QString verdict;
    };
    // 100 cP: a reading 1.5 % off its target is 1.5 cP off, the lab's default tolerance.
    for (const Case &c : {Case{{3, 6, 10, 100, 800}, "passed"}, Case{{3, 6, 10, 101, 812}, "passed"},
                          Case{{3, 6, 10, 102, 800}, "failed"}, Case{{3, 6, 10, 100, 830}, "failed"}}) {
        session.load();
        session.start(QStringLiteral("100"), {QStringLiteral("S600 lot 42"), QStringLiteral("25.0 degC")});
        clock.runUntil([&] { return !session.isStarting(); });
        runToEnd(c.stresses);
        ASSERT_FALSE(session.isRunning());
        const CalibrationCheckRecord check = stored();
        EXPECT_EQ(check.verdict, c.verdict) << c.stresses[3] << " " << c.stresses[4];
        EXPECT_TRUE(check.completed);
        EXPECT_EQ(check.fluidName, "S600 lot 42");
        EXPECT_EQ(check.fluidTemperature, "25.0 degC");
        EXPECT_DOUBLE_EQ(check.fluidViscosity, 100);
        EXPECT_EQ(check.port, "Comm 1");
        ASSERT_EQ(check.readings.size(), 5);
        EXPECT_DOUBLE_EQ(check.readings[3].measured.value_or(-1), double(c.stresses[3]));
        EXPECT_EQ(check.readings[3].error, session.table().rows()[3].error);
        EXPECT_EQ(check.readings[3].percentError, session.table().rows()[3].percentError);
        EXPECT_DOUBLE_EQ(session.elapsedSeconds(), session.totalSeconds());
    }
    EXPECT_EQ(CalibrationRecords(database.connection()).list()->size(), 4);
}

TEST_F(CalibrationRecordTest, AStoppedOrLostCheckIsStoredAsNotCompletedNeverAsPassed)
{
    enum class Ending { Stop, Return, LineLost };
    for (Ending ending : {Ending::Stop, Ending::Return, Ending::LineLost}) {
        prompts.records.clear();
        startWith(QStringLiteral("100"));
        // Every reading so far is right on its target.
        port().feed(reading(1, 28, 3) + reading(2, 28, 6));
        session.tick();
        EXPECT_GT(session.elapsedSeconds(), 0);
        EXPECT_LT(session.elapsedSeconds(), session.totalSeconds());
        const QByteArray sentBefore = port().written();
        switch (ending) {
        case Ending::Stop:
            session.stop();
            EXPECT_EQ(session.statusText(), CalibrationSession::stoppedStatus());
            break;
        case Ending::Return: session.leave(); break;
        case Ending::LineLost:
            port().failNow();
            session.tick();
            break;
        }
        EXPECT_FALSE(session.isRunning());
        // Stop sends what Return sends: nothing.
        EXPECT_EQ(port().written(), sentBefore);
        const CalibrationCheckRecord check = stored();
        EXPECT_EQ(check.verdict, CalibrationCheckRecord::notCompleted());
        EXPECT_FALSE(check.completed);
        EXPECT_TRUE(check.readings[0].within);
        const qint64 id = session.storedCheckId();
        // Leaving afterwards stores nothing more.
        session.leave();
        EXPECT_EQ(session.storedCheckId(), id);
    }
    EXPECT_EQ(CalibrationRecords(database.connection()).list()->size(), 3);
}

TEST_F(CalibrationRecordTest, StopDuringTheDownloadEndsItAndStoresTheCheck)
{
    session.load();
    session.start(QStringLiteral("100"));
    clock.advance(1.0);
    ASSERT_TRUE(session.isStarting());
    session.stop();
    EXPECT_FALSE(session.isStarting());
    EXPECT_EQ(port().written(), QByteArray("\x06"));
    EXPECT_EQ(stored().verdict, CalibrationCheckRecord::notCompleted());
}
