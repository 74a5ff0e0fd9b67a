// Sending a stored sequence: the bytes the instrument receives, their pacing on the clock, the progress
// shown, SequenceSent only after a whole stream, and the message on a missing or dying port.
#include "link/SequenceDownload.h"
#include "tests/link/SequenceFixture.h"

#include <QSqlQuery>

namespace {

// An empty subclass gives these tests their own fixture name on top of SequenceFixture.
class SequenceDownloadTest : public SequenceFixture {};

// Byte 3 opens the stream and "99" ends it. Each step is step number, five-digit seconds,
// temperature, five-digit rpm times 100, then rotor-bob followed by "11": 300 rpm is "30000", 3
// rpm is "00300", 600 s is "00600".
const QByteArray twoStepBytes("\x03"
                              "01,00060,120,30000,111"
                              "02,00600,150,00300,111"
                              "99");
// Fields are {step number, seconds, Fahrenheit, rpm}, matching the two step lines above.
const QList<Step> twoSteps = {{1, 60, 120, 300}, {2, 600, 150, 3}};

} // namespace

TEST_F(SequenceDownloadTest, TwoStepExample_SentWholeThenSequenceSent)
{
    addSequence(1, "Example", twoSteps);
    ASSERT_FALSE(state.SequenceSent);
    EXPECT_TRUE(send("Example"));
    EXPECT_EQ(port().written(), twoStepBytes);
    EXPECT_TRUE(state.SequenceSent);
    // The port is closed again once the stream is done, and only the device mapped to Comm 1 was
    // opened.
    EXPECT_FALSE(port().isOpen());
    EXPECT_EQ(port().openedDevices, QStringList{"/dev/k7-present"});
    EXPECT_EQ(messageCount(), 0);
}

TEST_F(SequenceDownloadTest, StoredStepsAreSent)
{
    struct Case {
        const char *name;
        QList<Step> steps;
        int unitSystem;
        int rotorBob;
        QByteArray sent;
    };
    // Worked encodings: 0.5 rpm becomes "00050" and 600 rpm "60000"; under SI the stored 212 F
    // goes out unchanged and 100.5 F goes out as "101"; rotor-bob 3 becomes the leading "3" of
    // "311"; rows inserted out of order still go out in step order.
    const Case cases[] = {
        {"no steps",
         {},
         UnitsEI,
         1,
         "\x03"
         "99"},
        {"half rpm and 600 rpm",
         {{1, 60, 120, 0.5}, {2, 60, 120, 600}},
         UnitsEI,
         1,
         "\x03"
         "01,00060,120,00050,111"
         "02,00060,120,60000,111"
         "99"},
        {"metric screen sends the stored Fahrenheit",
         {{1, 60, 212, 300}},
         UnitsSI,
         1,
         "\x03"
         "01,00060,212,30000,111"
         "99"},
        {"metric screen, a temperature that does not survive a round trip",
         {{1, 60, 100.5, 300}},
         UnitsSI,
         1,
         "\x03"
         "01,00060,101,30000,111"
         "99"},
        {"rotor-bob of the screen in every step", twoSteps, UnitsEI, 3,
         "\x03"
         "01,00060,120,30000,311"
         "02,00600,150,00300,311"
         "99"},
        {"steps in step order whatever the row order", {{2, 600, 150, 3}, {1, 60, 120, 300}}, UnitsEI, 1, twoStepBytes},
    };
    // Each case gets its own sequence id and name. port() is the most recently made fake, so each
    // comparison sees only this send's bytes.
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Seq %1").arg(id);
        addSequence(id++, name, c.steps);
        state.UnitSystem = c.unitSystem;
        // Cleared before each case so every send has to set SequenceSent again.
        state.SequenceSent = false;
        EXPECT_TRUE(send(name, c.rotorBob));
        EXPECT_EQ(port().written(), c.sent);
        EXPECT_TRUE(state.SequenceSent);
    }
}

TEST_F(SequenceDownloadTest, SequenceFoundByNameIgnoringCaseAndQuotes)
{
    // The name holds both an apostrophe and double quotes. Looking it up upper-cased must still
    // find sequence 2 and not "Other".
    const QString name = QStringLiteral("Mud's \"hot\" run");
    addSequence(1, "Other", {{1, 30, 80, 100}});
    addSequence(2, name, twoSteps);
    EXPECT_TRUE(send(name.toUpper()));
    EXPECT_EQ(port().written(), twoStepBytes);
}

TEST_F(SequenceDownloadTest, EveryPieceFollowedByATenthOfASecond)
{
    addSequence(1, "Example", twoSteps);
    const double t0 = clock.now();
    ASSERT_TRUE(send("Example"));
    const auto &writes = port().writes;
    // 22 writes: byte 3, ten pieces for each of the two steps, then "99".
    ASSERT_EQ(writes.size(), 1 + 2 * 10 + 1);
    EXPECT_EQ(writes.first().bytes, QByteArray("\x03"));
    EXPECT_NEAR(writes.first().at, t0, 1e-9);
    // After byte 3 one pause, then each piece one pause after the one before.
    for (int i = 1; i < writes.size(); ++i)
        EXPECT_NEAR(writes[i].at, t0 + 0.1 * i, 1e-9) << i;
    // With write i at t0 + 0.1·i, the last write (i = 21) lands at t0 + 2.1, and the clock stops
    // there.
    EXPECT_EQ(writes.last().bytes, QByteArray("99"));
    // No wait after "99": one step takes a second, the whole stream n seconds plus 0.1.
    EXPECT_NEAR(clock.now(), t0 + 2.1, 1e-9);
    // Every pause is a timer of the clock: the start on the next turn, then a tenth of a second after each
    // write but the last. Nothing waits inside a call.
    ASSERT_EQ(clock.timersStarted.size(), 1 + writes.size() - 1);
    EXPECT_DOUBLE_EQ(clock.timersStarted.first().seconds, 0.0);
    // Timer i starts at the moment of write i-1, so each 0.1 s pause is measured from the write
    // before it.
    for (qsizetype i = 1; i < clock.timersStarted.size(); ++i) {
        EXPECT_DOUBLE_EQ(clock.timersStarted[i].seconds, 0.1) << i;
        EXPECT_NEAR(clock.timersStarted[i].at, writes[i - 1].at, 1e-9) << i;
    }
}

TEST_F(SequenceDownloadTest, ProgressAndStatusTexts)
{
    addSequence(1, "Example", twoSteps);
    const double t0 = clock.now();
    ASSERT_TRUE(send("Example"));
    // ProgressEvent equality ignores the time, so this list checks order and values only; the
    // times are checked just below.
    const QList<ProgressEvent> expected = {
        {"status", "Sending Setup Steps ..."},      {"show", {}, 2}, {"set", {}, 1}, {"set", {}, 2}, {"hide", {}},
        {"status", "Finished sending test steps."},
    };
    EXPECT_EQ(progress.events, expected);
    // Each step's bar position shows before that step's first piece goes out.
    ASSERT_EQ(progress.events.size(), expected.size());
    // Step 1's bar position comes at t0 + 0.1, after byte 3's pause, and step 2's at t0 + 1.1, the
    // time of write 11, which is step 2's first piece.
    EXPECT_NEAR(progress.events[2].at, t0 + 0.1, 1e-9);
    EXPECT_NEAR(progress.events[3].at, t0 + 1.1, 1e-9);
}

TEST_F(SequenceDownloadTest, MissingPort_MessageAndSequenceSentStaysFalse)
{
    addSequence(1, "Example", twoSteps);
    // Comm 7 maps to /dev/k7-missing, which the fake ports do not list as existing, so open fails.
    state.CommPortNumber = missingComm;
    EXPECT_FALSE(send("Example"));
    ASSERT_EQ(messageCount(), 1);
    EXPECT_EQ(prompts.lastMessage()->title, QStringLiteral("Comm port Error"));
    EXPECT_EQ(prompts.lastMessage()->text,
              QStringLiteral("Fail to open comm port, make sure comm port is available and working properly."));
    EXPECT_EQ(prompts.lastMessage()->buttons, MsgButtons::Ok);
    EXPECT_FALSE(state.SequenceSent);
    // port() still finds a fake, so a port was made even though nothing was written through it.
    EXPECT_TRUE(port().writes.isEmpty());
    EXPECT_TRUE(progress.events.isEmpty());
}

TEST_F(SequenceDownloadTest, LineLostMidStream_ReportedOnceClosedAndNotMarkedSent)
{
    addSequence(1, "Example", twoSteps);
    // Writes 1 to 6 succeed and the seventh fails and closes the port. The bytes kept are byte 3
    // plus "01", ",", "00060", ",", "120".
    dieAfterWrites = 6; // byte 3 and the first five pieces of step 1
    EXPECT_FALSE(send("Example"));
    EXPECT_EQ(messageCount(), 1);
    EXPECT_EQ(prompts.lastMessage()->title, QStringLiteral("Comm port Error"));
    EXPECT_FALSE(state.SequenceSent);
    EXPECT_FALSE(port().isOpen());
    EXPECT_EQ(port().written(),
              QByteArray("\x03"
                         "01,00060,120"));
    EXPECT_FALSE(progress.events.contains(ProgressEvent{"status", "Finished sending test steps."}));
    // The bar is still hidden after the loss, but the finished status never appears.
    EXPECT_EQ(progress.events.last(), (ProgressEvent{"hide", {}}));
}

TEST_F(SequenceDownloadTest, FailureLeavesAnEarlierSendStanding)
{
    addSequence(1, "Example", twoSteps);
    // A failed send must not clear a SequenceSent left by an earlier good one.
    state.SequenceSent = true;
    state.CommPortNumber = missingComm;
    EXPECT_FALSE(send("Example"));
    EXPECT_TRUE(state.SequenceSent);
}

TEST_F(SequenceDownloadTest, UnreadableSteps_MessageAndNothingSent)
{
    addSequence(1, "Example", twoSteps);
    QSqlQuery q(db.connection());
    // With the steps table gone the steps cannot be read. The port is then made but never opened,
    // so the steps are read before any open.
    ASSERT_TRUE(q.exec("DROP TABLE SequenceSetup"));
    EXPECT_FALSE(send("Example"));
    EXPECT_EQ(messageCount(), 1);
    EXPECT_EQ(prompts.lastMessage()->title, QStringLiteral("Comm port Error"));
    EXPECT_EQ(port().openCount, 0);
    EXPECT_FALSE(state.SequenceSent);
}
