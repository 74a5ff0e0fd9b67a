// The acquisition engine on its own, on a fake port and a virtual clock: what its handlers hear, in which
// order, and that the run has stopped before it tells of an ending.
#include "realtime/AcquisitionRun.h"

#include "link/SerialLink.h"
#include "realtime/RealTimeReading.h"
#include "tests/realtime/ControlBytes.h"
#include "tests/realtime/RealTimeFixture.h"

#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Message with the given step second, valid unless `second` is 0.
QByteArray runMessage(int second)
{
    return "1," + QByteArray::number(second) + ",77,250,12,30000,1" + SUB;
}

// A run whose handlers write down what they hear, with the run's state at that moment.
class RunLog {
public:
    explicit RunLog(RealTimeFixture &fx) : run(fx.context, handlers()) {}

    AcquisitionRun::Handlers handlers()
    {
        AcquisitionRun::Handlers h;
        h.answered = [this] { note(QStringLiteral("answered")); };
        h.notAnswered = [this](StartHandshake::Result r) {
            note(r == StartHandshake::Result::TimedOut ? QStringLiteral("timed out") : QStringLiteral("port failed"));
        };
        h.reading = [this](const RealTimeReading &r, const QDateTime &) {
            note(QStringLiteral("reading %1%2").arg(r.secondsInStep()).arg(r.isValid() ? "" : " invalid"));
        };
        h.read = [this](int messages) { note(QStringLiteral("read %1").arg(messages)); };
        h.ticked = [this](bool dataCame) {
            note(dataCame ? QStringLiteral("ticked") : QStringLiteral("ticked, no data"));
        };
        h.endOfTest = [this] { note(QStringLiteral("end of test")); };
        h.lineLost = [this] { note(QStringLiteral("line lost")); };
        return h;
    }

    // Each event, with "[stopped]" when the run had stopped (timer off, port closed) by then.
    void note(const QString &what)
    {
        const bool stopped = !run.isRunning() && !run.isStarting() && !run.timer()->isActive() && !run.link().isOpen();
        events << (stopped ? what + QStringLiteral(" [stopped]") : what);
    }

    QStringList events;
    AcquisitionRun run;
};

} // namespace

TEST(AcquisitionRun, EachEndingIsToldOnceAfterTheRunHasStopped)
{
    struct Case {
        const char *name;
        std::function<void(FakeSerialPort &)> ending; // done to the line before the second tick
        QStringList secondTick;                       // what that tick and the next make heard
    };
    const Case cases[] = {
        {"end byte after the last message",
         [](FakeSerialPort &p) { p.feed(runMessage(3) + BS); },
         {"reading 3", "read 1", "ticked", "end of test [stopped]"}},
        {"line lost: the tick's read is passed on before it is told",
         [](FakeSerialPort &p) {
             p.feed(runMessage(3));
             p.failNow();
         },
         {"read 0", "line lost [stopped]"}},
        {"invalid message, then silence",
         [](FakeSerialPort &p) { p.feed(runMessage(0)); },
         {"reading 0 invalid", "read 1", "ticked, no data", "read 0", "ticked, no data"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RealTimeFixture fx;
        fx.onNewPort = [](FakeSerialPort &port) {
            port.responder = [&port](const QByteArray &bytes) {
                if (bytes == QByteArray(1, 5))
                    port.feed(runMessage(1));
            };
        };
        RunLog log(fx);
        ASSERT_TRUE(log.run.open());
        ASSERT_TRUE(log.run.sendStart());
        EXPECT_TRUE(log.events.isEmpty()) << "nothing is told inside sendStart()";
        ASSERT_TRUE(fx.clock.runUntil([&] { return !log.run.isStarting(); }));
        EXPECT_EQ(log.events, QStringList{QStringLiteral("answered")});
        EXPECT_TRUE(log.run.isRunning());
        EXPECT_TRUE(log.run.timer()->isActive());

        fx.clock.advance(1);
        log.run.tick();
        EXPECT_EQ(log.events.mid(1), (QStringList{"reading 1", "read 1", "ticked"}));
        log.events.clear();
        c.ending(*fx.port);
        fx.clock.advance(1);
        log.run.tick();
        fx.clock.advance(1);
        log.run.tick();
        EXPECT_EQ(log.events, c.secondTick);
    }
}

TEST(AcquisitionRun, TickLeavesItsTurnWhileAnotherCommandsExchangeRuns)
{
    RealTimeFixture fx;
    RunLog log(fx);
    ASSERT_TRUE(log.run.open());
    log.run.beginTicking(); // the start byte went out with a download, as the calibration check sends it
    fx.port->feed(runMessage(5));
    {
        const Clock::CommandWait exchange(fx.clock);
        log.run.tick();
        EXPECT_TRUE(log.events.isEmpty());
    }
    log.run.tick();
    EXPECT_EQ(log.events, (QStringList{"reading 5", "read 1", "ticked"}));
}

TEST(AcquisitionRun, SilenceIsToldAfterTenSecondsWithoutAValidMessage)
{
    RealTimeFixture fx;
    RunLog log(fx);
    ASSERT_TRUE(log.run.open());
    log.run.beginTicking();
    fx.port->feed(runMessage(5));
    log.run.tick();
    const QDateTime lastData = fx.clock.currentDateTime();
    for (int quiet = 1; quiet <= 11; ++quiet) {
        fx.port->feed(quiet % 2 ? runMessage(0) : QByteArray()); // invalid messages are no data either
        fx.clock.advance(1);
        log.run.tick();
        EXPECT_EQ(log.run.isSilent(), quiet >= 10) << quiet;
    }
    EXPECT_EQ(log.run.lastDataTime(), lastData);
    EXPECT_EQ(AcquisitionRun::noDataText(lastData),
              QStringLiteral("No data from the K7100 since ") + lastData.toString(QStringLiteral("hh:mm:ss")));
    fx.port->feed(runMessage(20));
    log.run.tick();
    EXPECT_FALSE(log.run.isSilent());
}

TEST(AcquisitionRun, StopDuringTheHandshakeEndsItSilentlyAndFreesTheClock)
{
    RealTimeFixture fx;
    fx.onNewPort = [](FakeSerialPort &port) { port.feed(runMessage(1)); };
    RunLog log(fx);
    ASSERT_TRUE(log.run.open());
    ASSERT_TRUE(log.run.sendStart());
    fx.clock.advance(1.5);
    ASSERT_TRUE(log.run.isStarting());
    EXPECT_TRUE(fx.clock.commandWaiting());
    log.run.stop();
    EXPECT_FALSE(log.run.isStarting());
    EXPECT_FALSE(fx.clock.commandWaiting());
    EXPECT_FALSE(fx.port->isOpen());
    fx.clock.advance(20);
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_FALSE(log.run.isRunning());
    EXPECT_EQ(fx.port->written(), QByteArray(1, 5));
}
