// The real-time screen's logic against a fake port and a virtual clock: Start's guards and handshake,
// the tick (storing, readouts, elapsed time, end byte), Stop, leaving the screen, and a database that
// stops accepting points mid-run.
#include "realtime/RealTimeSession.h"

#include "store/CalibrationReminder.h"
#include "tests/realtime/ControlBytes.h"
#include "tests/realtime/SessionFixture.h"

#include <QSqlQuery>
#include <QTimer>

namespace {

// Text that both cannot-open tests expect as the port error; it is kept in one place so those two
// checks can't drift apart.
const QString commFailure =
    QStringLiteral("Fail to open comm port, make sure comm port is available and working properly.");

// An empty subclass gives TEST_F a name of its own while keeping all of RealTimeSessionFixture's
// setup and helpers.
class SessionTest : public RealTimeSessionFixture {};

} // namespace

TEST_F(SessionTest, StartIsRefusedUntilNamedSentAndConfirmed)
{
    struct Case {
        const char *name;
        bool named;
        bool sent;
        bool cancelledAfter; // the dialog was opened again and cancelled
        const char *text;
        const char *title;
    };
    const char *notNamed = "Name this test by clicking the 'Save Result As' button.";
    // The third case confirms a name and then sets an empty answer, so a cancelled dialog counts
    // as not named even after an earlier confirmation.
    const Case cases[] = {
        {"not named", false, true, false, notNamed, "Communication Error"},
        {"no sequence sent", true, false, false,
         "You must go to the Setup Screen and send the sequence to the K7100 before performing a real time test.",
         "Operation Error"},
        {"naming dialog cancelled last", true, true, true, notNamed, "Communication Error"},
    };
    // Prompts and the port are reset on each pass, so a message or port from an earlier case can't
    // satisfy a later one.
    for (const Case &c : cases) {
        fx.prompts.clear();
        // Cleared so the later check can tell whether Start built a port; each refusal must come
        // before any port is made.
        fx.port = nullptr;
        fx.state.SequenceSent = c.sent;
        session->setNamed(c.named ? confirmedNaming(7, QStringLiteral("Run A")) : RealTimeNamingAnswer());
        if (c.cancelledAfter)
            session->setNamed(RealTimeNamingAnswer());
        start();
        EXPECT_FALSE(session->isRunning()) << c.name;
        EXPECT_EQ(fx.port, nullptr) << c.name << ": no port was made";
        // Every case in this table has text, so the else branch does not run for these rows.
        if (c.text) {
            ASSERT_EQ(fx.prompts.records.size(), 1) << c.name;
            EXPECT_EQ(fx.prompts.records[0].text, QString::fromLatin1(c.text)) << c.name;
            EXPECT_EQ(fx.prompts.records[0].title, QString::fromLatin1(c.title)) << c.name;
        } else {
            EXPECT_TRUE(fx.prompts.records.isEmpty()) << c.name;
        }
    }
}

TEST_F(SessionTest, StartWithTheInstrumentAnswering_SendsTheStartByteAndRunsAfterThreeSeconds)
{
    name(7);
    const double t0 = fx.clock.now();
    start();
    EXPECT_TRUE(session->isRunning());
    EXPECT_TRUE(session->timer()->isActive());
    // A 1000 ms interval makes the tick once a second, which the elapsed-time counts in later
    // tests rely on.
    EXPECT_EQ(session->timer()->interval(), 1000);
    EXPECT_EQ(fx.port->written(), QByteArray(1, 5));
    // The virtual clock must move forward by at least 3 seconds and less than 3.2 before Start
    // returns running.
    EXPECT_GE(fx.clock.now() - t0, 3.0);
    EXPECT_LT(fx.clock.now() - t0, 3.2);
    EXPECT_EQ(session->statusText(), QStringLiteral("Test in progress ..."));
    EXPECT_EQ(session->readouts()[0], QStringLiteral("Run A"));
    EXPECT_EQ(session->testId(), 7);
    EXPECT_TRUE(fx.prompts.records.isEmpty());
    // A second Start while running does nothing.
    start();
    // Still a single start byte: the second Start wrote nothing more.
    EXPECT_EQ(fx.port->written(), QByteArray(1, 5));
}

TEST_F(SessionTest, StartWithoutAnAnswer_TimesOutAfterAboutElevenSecondsAndClosesThePort)
{
    // With no hook, the fake port gets no responder, so the start byte never gets a reading back.
    // The session is rebuilt and loaded because the fixture's session was made before this change.
    fx.onNewPort = nullptr; // an instrument that never answers
    session = std::make_unique<RealTimeSession>(fx.context, chart);
    session->load();
    name();
    const double t0 = fx.clock.now();
    start();
    EXPECT_FALSE(session->isRunning());
    // Without an answer, the clock advances from 11.0 up to just under 11.2 seconds before Start
    // gives up.
    EXPECT_GE(fx.clock.now() - t0, 11.0);
    EXPECT_LT(fx.clock.now() - t0, 11.2);
    EXPECT_FALSE(fx.port->isOpen());
    ASSERT_NE(fx.prompts.lastMessage(), nullptr);
    EXPECT_EQ(fx.prompts.lastMessage()->text, QStringLiteral("No response from K7100, please check connection."));
    EXPECT_EQ(fx.prompts.lastMessage()->title, QStringLiteral("Communication Error"));
    EXPECT_NE(session->statusText(), QStringLiteral("Test in progress ..."));
}

// Until the instrument answers, the screen may not be left, and Stop gives the start up: byte 6 goes out,
// the port closes and the run never begins.
TEST_F(SessionTest, StopBeforeTheInstrumentAnswered_GivesTheStartUp)
{
    name(7);
    // Called directly and followed by only one second of clock, so the three-second wait is still
    // under way when isStarting is checked.
    session->start();
    EXPECT_TRUE(fx.prompts.records.isEmpty());
    fx.clock.advance(1.0);
    ASSERT_TRUE(session->isStarting());
    EXPECT_EQ(session->statusText(), QStringLiteral("Test in progress ..."));
    EXPECT_FALSE(session->mayLeave());
    // The refused leave is the only prompt; stopping below adds none (the count is still 1
    // afterwards).
    EXPECT_EQ(fx.prompts.messageTexts(), QStringList{QStringLiteral("Please close the running test.")});

    session->stop();
    EXPECT_FALSE(session->isStarting());
    EXPECT_FALSE(session->isRunning());
    // The start byte 5 followed by the stop byte 6.
    EXPECT_EQ(fx.port->written(), QByteArray("\x05\x06"));
    EXPECT_FALSE(fx.port->isOpen());
    EXPECT_EQ(session->statusText(), QStringLiteral("Status"));
    EXPECT_FALSE(fx.clock.commandWaiting());
    // Twenty seconds is past both the 3 s and 11 s windows, which shows that the cancelled start
    // does not resume later.
    fx.clock.advance(20);
    EXPECT_FALSE(session->isRunning());
    EXPECT_FALSE(session->timer()->isActive());
    EXPECT_EQ(fx.prompts.records.size(), 1);
    EXPECT_TRUE(session->mayLeave());
}

TEST_F(SessionTest, StartOnAPortThatCannotOpen_ShowsThePortMessageAndStaysIdle)
{
    // The fake lists only /dev/none as existing, and the test expects Start to fail opening with
    // the port message.
    fx.onNewPort = [](FakeSerialPort &port) { port.existingDevices = {QStringLiteral("/dev/none")}; };
    session = std::make_unique<RealTimeSession>(fx.context, chart);
    session->load();
    name();
    start();
    EXPECT_FALSE(session->isRunning());
    ASSERT_EQ(fx.prompts.records.size(), 1);
    EXPECT_EQ(fx.prompts.records[0].text, commFailure);
    EXPECT_EQ(fx.prompts.records[0].title, QStringLiteral("Comm port Error"));
}

TEST_F(SessionTest, TickStoresTheReadingsOnTheRecordRateAndShowsEveryValidOne)
{
    startRunning();
    struct Case {
        const char *name;
        QList<qint64> fields;
        bool stored;
        bool shown;
    };
    // Each field list is: step, seconds, temperature, shear stress, gel, speed times 100,
    // rotor-bob code. Step 1 stores every 10 s and step 2 every 5 s, so 30 s and 15 s are stored
    // and 31 s is not.
    const Case cases[] = {
        {"rate 10 at 30 s", {1, 30, 77, 250, 12, 30000, 1}, true, true},
        {"rate 10 at 31 s", {1, 31, 78, 251, 12, 30000, 1}, false, true},
        {"rotor-bob code 0", {1, 40, 79, 252, 12, 30000, 0}, false, true},
        {"rotor-bob code 7", {1, 50, 80, 253, 12, 30000, 7}, false, true},
        {"step 2 rate 5 at 15 s", {2, 15, 81, 254, 13, 60000, 2}, true, true},
        {"step without a rate", {3, 20, 82, 255, 13, 60000, 2}, false, true},
        {"stress 60001 is ignored", {2, 20, 83, 60001, 13, 60000, 2}, false, false},
        {"seconds 0 is ignored", {2, 0, 84, 256, 13, 60000, 2}, false, false},
    };
    int stored = 0;
    // The count starts at 1 because the reading that answered the start byte was already counted.
    qint64 elapsed = 1; // the first reading, which answered the start byte
    for (const Case &c : cases) {
        const QString before = session->readouts()[3];
        deliver(message(c.fields));
        // The elapsed count rises on every delivered message, including those that are neither
        // stored nor shown.
        ++elapsed;
        stored += c.stored;
        EXPECT_EQ(rows().size(), stored) << c.name;
        // A reading counts as shown when the temperature readout (index 3) now holds its
        // temperature field.
        EXPECT_EQ(session->readouts()[3] == QString::number(c.fields[2]), c.shown) << c.name;
        if (!c.shown) {
            EXPECT_EQ(session->readouts()[3], before) << c.name;
        }
        EXPECT_EQ(session->elapsedCount(), elapsed) << c.name;
    }
    // The speed column is the sixth field divided by 100, for example 30000 gives 300 and 60000
    // gives 600. The rotor-bob code lands last.
    const QList<QList<double>> expected = {{1, 30, 77, 300, 250, 12, 1}, {2, 15, 81, 600, 254, 13, 2}};
    EXPECT_EQ(rows(), expected);
    // Nine counts (the first reading plus the eight messages) read as nine seconds.
    EXPECT_EQ(session->elapsedText(), QStringLiteral("Elapsed Time: 00:00:09"));
    // Seven chart points fits the six shown readings of the table plus the first reading; the two
    // ignored ones add none.
    EXPECT_EQ(chart.writtenCount(0), 7);
}

TEST_F(SessionTest, TwoAndAHalfMessagesInOneTick_AreProcessedInOrderAndTheHalfCompletesNext)
{
    startRunning();
    const QByteArray a = message({1, 10, 77, 250, 12, 30000, 1});
    const QByteArray b = message({1, 20, 78, 260, 12, 30000, 1});
    const QByteArray c = message({1, 30, 79, 270, 12, 30000, 1});
    // The first five bytes of c stay in the framer until the rest arrives on the next delivery.
    deliver(a + b + c.left(5));
    EXPECT_EQ(rows().size(), 2);
    EXPECT_EQ(session->readouts()[2], QStringLiteral("20"));
    // Three is the start reply plus a and b; the partial c is not counted yet.
    EXPECT_EQ(session->elapsedCount(), 3);
    deliver(c.mid(5));
    EXPECT_EQ(rows().size(), 3);
    EXPECT_EQ(session->readouts()[2], QStringLiteral("30"));
    EXPECT_EQ(rows().at(2).at(1), 30.0);
}

// Before a run the operator is told, once in a program run, that the calibration check is due (this
// database has none); the run starts all the same.
TEST_F(SessionTest, ADueCalibrationCheckIsNoticedOnceBeforeARunAndTheRunStarts)
{
    CalibrationReminder reminder;
    // The reminder is a local, so the pointer is cleared at the end of the test before the
    // reminder goes out of scope.
    fx.context.calibrationReminder = &reminder;
    name();
    start();
    EXPECT_TRUE(session->isRunning());
    // Only Notice records are collected, so the ordinary messages don't affect the once-only
    // check.
    const auto notices = [this] {
        QStringList titles;
        for (const PromptRecord &r : fx.prompts.records)
            if (r.kind == PromptRecord::Notice)
                titles << r.title;
        return titles;
    };
    EXPECT_EQ(notices(), QStringList{CalibrationReminder::title()});
    session->stop();
    // Stop is not taken as done at once; the clock runs until the session reports that it is no
    // longer running.
    fx.clock.runUntil([this] { return !session->isRunning(); });
    fx.prompts.clear();
    name(8, QStringLiteral("Run B"));
    start();
    EXPECT_TRUE(session->isRunning());
    EXPECT_TRUE(notices().isEmpty()) << "told once per program run";
    fx.context.calibrationReminder = nullptr;
}

TEST_F(SessionTest, ReadoutsAndRowsInCustomMode_UseTheFactorsTakenAtStart)
{
    RealTimeNamingAnswer custom = confirmedNaming(7, QStringLiteral("Run A"));
    custom.CustomRB = true;
    custom.CustomStressFactor = 1.5;
    custom.CustomRateFactor = 1.2345;
    // The named test must exist as a row before its readings can be stored.
    fx.storeTestRow(7, custom.testName);
    session->setNamed(custom);
    // setNamed copies the custom choice into the shared program state as well as into the session.
    EXPECT_TRUE(fx.state.CustomRB) << "live values elsewhere are computed with the named test's rotor-bob";
    EXPECT_DOUBLE_EQ(fx.state.CustomStressFactor, 1.5);
    EXPECT_DOUBLE_EQ(fx.state.CustomRateFactor, 1.2345);
    start();
    ASSERT_TRUE(session->isRunning());
    deliver(message({1, 30, 77, 250, 12, 30000, 1}));
    // The factors are taken at Start: a later change of the kept choice does not reach the running test.
    fx.state.CustomRB = false;
    deliver(message({1, 40, 77, 250, 12, 30000, 1}));
    // With stress factor 1.5, shear 250 becomes 375 and gel 12 becomes 18. The rotor-bob column
    // holds 1234 instead of the code 1, and speed stays 300.
    const QList<QList<double>> expected = {{1, 30, 77, 300, 375, 18, 1234}, {1, 40, 77, 300, 375, 18, 1234}};
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(session->readouts()[5], QStringLiteral("375"));
    EXPECT_EQ(session->readouts()[8], QStringLiteral("101.26"));
}

TEST_F(SessionTest, EndByte_EndsTheRunOnlyWhenNothingFollowsIt)
{
    struct Case {
        const char *name;
        QByteArray tail;
        bool ends;
    };
    const Case cases[] = {
        {"alone", QByteArray(1, BS), true},
        {"followed by bytes", QByteArray(1, BS) + "1,", false},
    };
    for (const Case &c : cases) {
        // SetUp is run again so that each case starts with a fresh fixture, session and port.
        SetUp();
        startRunning();
        const qsizetype rowsBefore = rows().size();
        deliver(message({1, 10, 77, 250, 12, 30000, 1}) + c.tail);
        EXPECT_TRUE(session->isRunning()) << c.name << ": the end byte is looked at on the next tick";
        // The tick is driven by hand after one second of clock, because the end byte only counts
        // on the tick after it arrives.
        fx.clock.advance(1.0);
        session->tick();
        settled();
        EXPECT_EQ(!session->isRunning(), c.ends) << c.name;
        if (c.ends) {
            EXPECT_FALSE(session->timer()->isActive());
            EXPECT_FALSE(fx.port->isOpen());
            EXPECT_FALSE(session->isNamed());
            EXPECT_EQ(session->statusText(), QStringLiteral("Test is finished."));
            ASSERT_EQ(fx.prompts.records.size(), 1);
            EXPECT_EQ(fx.prompts.records[0].text, QStringLiteral("Test is finished."));
            EXPECT_EQ(fx.prompts.records[0].title, QStringLiteral("Message"));
            EXPECT_EQ(fx.port->written(), QByteArray(1, 5)) << "nothing is sent at the end";
        } else {
            EXPECT_TRUE(fx.prompts.records.isEmpty());
        }
        // In both cases the message before the end byte is stored.
        EXPECT_EQ(rows().size(), rowsBefore + 1) << c.name;
    }
}

TEST_F(SessionTest, StopDuringARun_SendsTheStopByteClosesThePortAndKeepsTheRows)
{
    startRunning();
    // The trailing partial reading stays pending in the framer until Stop empties it.
    deliver(message({1, 10, 77, 250, 12, 30000, 1}) + "1,20,7");
    // Kept before Stop so the port's written bytes and open state can still be checked.
    FakeSerialPort *port = fx.port;
    session->stop();
    EXPECT_FALSE(session->isRunning());
    EXPECT_FALSE(session->isNamed());
    EXPECT_FALSE(session->timer()->isActive());
    EXPECT_EQ(port->written(), QByteArray(1, 5) + QByteArray(1, 6));
    EXPECT_FALSE(port->isOpen());
    EXPECT_TRUE(session->framer().pending().isEmpty());
    EXPECT_EQ(session->statusText(), QStringLiteral("Test stop"));
    EXPECT_EQ(rows().size(), 1);
    EXPECT_TRUE(fx.prompts.records.isEmpty());
}

TEST_F(SessionTest, StopWithoutARun_SendsTheStopByteAndLeavesThePortOpen)
{
    const QString statusBefore = session->statusText();
    session->stop();
    // Even with no run, Stop makes a port to send the stop byte through.
    ASSERT_NE(fx.port, nullptr);
    EXPECT_EQ(fx.port->written(), QByteArray(1, 6));
    EXPECT_TRUE(fx.port->isOpen());
    EXPECT_EQ(session->statusText(), statusBefore);
    EXPECT_TRUE(fx.prompts.records.isEmpty());
}

TEST_F(SessionTest, StopOnAPortThatCannotOpen_ShowsThePortMessage)
{
    fx.onNewPort = [](FakeSerialPort &port) { port.existingDevices = {QStringLiteral("/dev/none")}; };
    session = std::make_unique<RealTimeSession>(fx.context, chart);
    session->load();
    session->stop();
    ASSERT_EQ(fx.prompts.records.size(), 1);
    EXPECT_EQ(fx.prompts.records[0].text, commFailure);
    EXPECT_EQ(fx.prompts.records[0].title, QStringLiteral("Comm port Error"));
}

TEST_F(SessionTest, LeavingIsRefusedOnlyWhileRunning)
{
    EXPECT_TRUE(session->mayLeave());
    EXPECT_TRUE(fx.prompts.records.isEmpty());
    startRunning();
    EXPECT_FALSE(session->mayLeave());
    ASSERT_EQ(fx.prompts.records.size(), 1);
    EXPECT_EQ(fx.prompts.records[0].text, QStringLiteral("Please close the running test."));
    EXPECT_EQ(fx.prompts.records[0].title, QStringLiteral("Communication Error"));
    EXPECT_TRUE(session->isRunning());
}

TEST_F(SessionTest, LostLine_StopsTheRunWithOneMessage)
{
    startRunning();
    deliver(message({1, 10, 77, 250, 12, 30000, 1}));
    // After the line fails, an empty delivery only drives a tick, and that tick meets the failure.
    fx.port->failNow();
    deliver(QByteArray());
    settled();
    EXPECT_FALSE(session->isRunning());
    // The reading stored before the failure stays.
    EXPECT_EQ(rows().size(), 1);
    ASSERT_EQ(fx.prompts.records.size(), 1);
    EXPECT_EQ(fx.prompts.records[0].title, QStringLiteral("Comm port Error"));
}

TEST_F(SessionTest, EndlessInputWithoutEndByte_IsCappedAndCountedForTheStatusBar)
{
    startRunning();
    EXPECT_TRUE(session->discardedText().isEmpty());
    deliver(QByteArray(3000, '1'));
    deliver(QByteArray(3000, '2'));
    // Two deliveries of 3000 bytes with no end byte give 6000 bytes. The framer keeps 4096, so
    // 6000 − 4096 = 1904 bytes are counted as discarded.
    EXPECT_EQ(session->framer().pending().size(), 4096);
    EXPECT_EQ(session->discardedText(), QStringLiteral("Unreadable input discarded: 1904 bytes"));
}

TEST_F(SessionTest, LoadSetsCaptionsAndStepsOnAnEmptyDatabase)
{
    ASSERT_EQ(fx.count(QStringLiteral("SELECT COUNT(*) FROM TestResult")), 0);
    const std::array<QString, 9> captions = {
        QStringLiteral("Test Name"),   QStringLiteral("StepNo"),       QStringLiteral("Curr.Step Time"),
        QStringLiteral("Temperature"), QStringLiteral("Speed"),        QStringLiteral("Shearstress"),
        QStringLiteral("Gel"),         QStringLiteral("Dial Reading"), QStringLiteral("Viscosity")};
    EXPECT_EQ(session->captions(), captions);
    EXPECT_EQ(session->steps().size(), 2);
    // The rates per step come from the loaded sequence: step 1 stores every 10 s, step 2 every 5
    // s.
    EXPECT_EQ(session->recordRates().rateFor(1), 10);
    EXPECT_EQ(session->recordRates().rateFor(2), 5);
    EXPECT_EQ(session->sequenceName(), QStringLiteral("Demo"));
    EXPECT_FALSE(session->isNamed());
}

// A real-time tick that comes while another command's exchange runs on the clock stores nothing then; the
// readings that arrived meanwhile are stored by the next tick, in order.
TEST_F(SessionTest, TickInsideAnotherCommandsWaitLeavesItsTurnAndTheNextStoresEverything)
{
    startRunning();
    // Both readings go into the port together, then the clock is advanced.
    fx.port->feed(message({1, 10, 70, 100, 0, 30000, 1}) + message({1, 20, 71, 110, 0, 30000, 1}));
    bool timerFires = true;
    // The hook ticks the session on each clock advance, in place of the real timer.
    fx.clock.onAdvance([&](double) {
        if (timerFires)
            session->tick();
    });
    {
        // While this wait object lives, ticks store nothing. Its scope ends before the next
        // advance.
        const Clock::CommandWait exchange(fx.clock); // a download's pacing, say
        fx.clock.advance(0.4);
        fx.clock.advance(0.4);
    }
    EXPECT_TRUE(rows().isEmpty());

    fx.clock.advance(1.0);
    // Turned off after the one free tick, so that later clock use in this test doesn't tick again.
    timerFires = false;
    const QList<QList<double>> stored = rows();
    ASSERT_EQ(stored.size(), 2);
    // The second column is the reading's seconds: 10 and then 20, in the order they arrived.
    EXPECT_EQ(stored[0][1], 10);
    EXPECT_EQ(stored[1][1], 20);
}
