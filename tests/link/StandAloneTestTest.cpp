// Stand-alone start and stop (one control byte each on a port opened for the command), the failure
// message of every main-window and setup-screen port command on a port that does not exist, and the
// real-time guard.
#include "link/StandAloneTest.h"
#include "tests/link/SequenceFixture.h"

#include <functional>
#include <memory>

namespace {

using StandAloneCommand = StandAloneTest *(*)(AppContext &, QObject *);

// Adds a helper that runs one stand-alone command to completion on the fixture's virtual clock.
class StandAloneTestTest : public SequenceFixture {
protected:
    // Starts the command and runs it to its end on the virtual clock; true when it finished ok.
    bool run(StandAloneCommand command)
    {
        // The static command function creates the exchange and also starts it, as the next check
        // requires. The unique_ptr owns it because no QObject parent is given.
        const std::unique_ptr<StandAloneTest> exchange(command(ctx, nullptr));
        EXPECT_TRUE(exchange->isRunning()) << "started by the call";
        // runExchange returns nullopt when the exchange never ends. value_or(false) then counts
        // that as a failure, after the EXPECT has recorded it.
        const std::optional<bool> outcome = runExchange(*exchange, clock);
        EXPECT_TRUE(outcome.has_value()) << "the command never finished";
        return outcome.value_or(false);
    }
};

} // namespace

// Each command opens the port once, writes its single byte (0x05 to start, 0x06 to stop), closes
// it again, and leaves SequenceSent as it was.
TEST_F(StandAloneTestTest, StartAndStop_OneByteOnAPortOpenedForTheCommand)
{
    struct Case {
        const char *name;
        StandAloneCommand command;
        QByteArray byte;
        bool sequenceSent;
    };
    const Case cases[] = {
        {"start without a sequence sent", &StandAloneTest::startTest, "\x05", false},
        {"start after a sequence was sent", &StandAloneTest::startTest, "\x05", true},
        {"stop", &StandAloneTest::stopTest, "\x06", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // State persists across loop iterations, so each case sets SequenceSent itself before
        // running.
        state.SequenceSent = c.sequenceSent;
        EXPECT_TRUE(run(c.command));
        EXPECT_EQ(port().written(), c.byte);
        EXPECT_EQ(port().openedDevices, QStringList{"/dev/k7-present"});
        EXPECT_EQ(port().openCount, 1);
        EXPECT_EQ(port().closeCount, 1);
        EXPECT_FALSE(port().isOpen());
        EXPECT_EQ(state.SequenceSent, c.sequenceSent);
    }
    EXPECT_EQ(messageCount(), 0);
}

// prompts.clear() runs for every case, so messageCount sees only the current command's message.
// The titles differ in casing between sending, starting and stopping.
TEST_F(StandAloneTestTest, PortThatDoesNotExist_EachCommandShowsItsMessage)
{
    addSequence(1, "Example", {{1, 60, 120, 300}});
    struct Case {
        const char *name;
        std::function<bool()> command;
        const char *title;
    };
    const Case cases[] = {
        {"send sequence", [&] { return send("Example"); }, "Comm port Error"},
        {"start test", [&] { return run(&StandAloneTest::startTest); }, "Comm Port Error"},
        {"stop test", [&] { return run(&StandAloneTest::stopTest); }, "Comm port Error"},
    };
    state.CommPortNumber = missingComm;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        EXPECT_FALSE(c.command());
        ASSERT_EQ(messageCount(), 1);
        EXPECT_EQ(prompts.lastMessage()->title, QString::fromLatin1(c.title));
        EXPECT_EQ(prompts.lastMessage()->text, portNotAvailableText);
        EXPECT_EQ(prompts.lastMessage()->buttons, MsgButtons::Ok);
        EXPECT_TRUE(port().writes.isEmpty());
        EXPECT_FALSE(port().isOpen());
    }
    // A download that never reached the port leaves SequenceSent false.
    EXPECT_FALSE(state.SequenceSent);
}

TEST_F(StandAloneTestTest, LineLostWhileStopping_ReportedOnceAndClosed)
{
    // The fixture setting makes the line fail during the stop command's exchange. The failure must
    // produce one message and a closed port.
    dieAfterWrites = 0;
    EXPECT_FALSE(run(&StandAloneTest::stopTest));
    EXPECT_EQ(messageCount(), 1);
    EXPECT_EQ(prompts.lastMessage()->title, QStringLiteral("Comm port Error"));
    EXPECT_FALSE(port().isOpen());
}

// In these cases the guard depends only on SequenceSent. A refusal shows one "Operation Error"
// message with only an Ok button.
TEST_F(StandAloneTestTest, RealTimeGuard)
{
    const QString refused = QStringLiteral(
        "You must go to the Setup screen and send the sequence to the K7100 in order to run a real time test.");
    struct Case {
        const char *name;
        bool sequenceSent;
        bool allowed;
    };
    const Case cases[] = {
        {"sequence sent in this run", true, true},
        {"nothing sent yet", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        state.SequenceSent = c.sequenceSent;
        EXPECT_EQ(StandAloneTest::realTimeAllowed(ctx), c.allowed);
        if (c.allowed) {
            EXPECT_EQ(messageCount(), 0);
        } else {
            ASSERT_EQ(messageCount(), 1);
            EXPECT_EQ(prompts.lastMessage()->title, QStringLiteral("Operation Error"));
            EXPECT_EQ(prompts.lastMessage()->text, refused);
            EXPECT_EQ(prompts.lastMessage()->buttons, MsgButtons::Ok);
        }
    }
}

TEST_F(StandAloneTestTest, RealTimeGuardAfterAFailedDownload_Refuses)
{
    addSequence(1, "Example", {{1, 60, 120, 300}});
    // The download dies after three writes, so the sequence counts as not sent. The clear() drops
    // the download's own message, leaving only the guard's.
    dieAfterWrites = 3;
    ASSERT_FALSE(send("Example"));
    prompts.clear();
    EXPECT_FALSE(StandAloneTest::realTimeAllowed(ctx));
    ASSERT_EQ(messageCount(), 1);
    EXPECT_EQ(prompts.lastMessage()->title, QStringLiteral("Operation Error"));
}
