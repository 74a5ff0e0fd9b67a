// The serial helper every instrument window uses: port selection, paced writes and their timing on the
// clock, reading until the line is quiet, failure on a missing or dying port, and the failure messages.
#include "link/SerialLink.h"
#include "link/LinkFailure.h"
#include "tests/link/LinkFixture.h"

namespace {

// Adds nothing to LinkFixture; the tests below use the fixture's context, program state, recorded
// prompts, port and virtual clock through it.
class SerialLinkTest : public LinkFixture {};

} // namespace

// Titles are compared exactly, so each row pins its own spelling and casing: "Comm port Error",
// "Comm Port Error" or "Comport Error", depending on the command. Only StoredTestUpload has a text
// other than portNotAvailableText.
TEST(LinkFailure, EachCommandHasItsTitleAndText)
{
    struct Case {
        LinkCommand command;
        const char *title;
        QString text;
    };
    const Case cases[] = {
        {LinkCommand::SequenceDownload, "Comm port Error", portNotAvailableText},
        {LinkCommand::StopTest, "Comm port Error", portNotAvailableText},
        {LinkCommand::RealTimeStartStop, "Comm port Error", portNotAvailableText},
        {LinkCommand::StartTest, "Comm Port Error", portNotAvailableText},
        {LinkCommand::CalibrationStart, "Comm Port Error", portNotAvailableText},
        {LinkCommand::DirectLogRun, "Comm Port Error", portNotAvailableText},
        {LinkCommand::DirectLogSpeedOrStop, "Comport Error", portNotAvailableText},
        {LinkCommand::StoredTestUpload, "Comm Port Error",
         QStringLiteral("Fail to open comm port, please specify a correct comm port number.")},
    };
    for (const Case &c : cases) {
        const LinkFailure f = LinkFailure::forCommand(c.command);
        // Streaming the enum value as an int names the failing row, since the loop itself gives no
        // case name.
        EXPECT_EQ(f.title, QString::fromLatin1(c.title)) << int(c.command);
        EXPECT_EQ(f.text, c.text) << int(c.command);
    }
}

// The rows show that only a refused device gets the remedy, that a reason already ending in a
// period gets no second one ("Device or resource busy."), and that an empty reason becomes "the
// port could not be used."
TEST(LinkFailure, DetailsNameTheDeviceTheReasonAndForARefusedDeviceTheRemedy)
{
    struct Case {
        QString device;
        QString reason;
        bool denied;
        QString expected;
    };
    // The remedy begins with a space so that it follows the sentence's period directly, and it
    // names the user passed to details() both in the explanation and in the usermod command.
    const QString remedy = QStringLiteral(" The user alice may not use it: add the user to the dialout group "
                                          "(as root: usermod -aG dialout alice), then log out and log in again.");
    const Case cases[] = {
        {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("Permission denied"), true,
         QStringLiteral("Serial device /dev/ttyUSB0: Permission denied.") + remedy},
        {QStringLiteral("/dev/ttyS2"), QStringLiteral("No such file or directory"), false,
         QStringLiteral("Serial device /dev/ttyS2: No such file or directory.")},
        {QStringLiteral("/dev/ttyUSB1"), QStringLiteral("Device or resource busy."), false,
         QStringLiteral("Serial device /dev/ttyUSB1: Device or resource busy.")},
        {QStringLiteral("/dev/ttyUSB1"), QString(), false,
         QStringLiteral("Serial device /dev/ttyUSB1: the port could not be used.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LinkFailure::details(c.device, c.reason, c.denied, QStringLiteral("alice")), c.expected);
}

// A refused device keeps the command's ordinary title and text; the added details and a trace note
// carry the device, the reason and the remedy.
TEST_F(SerialLinkTest, RefusedDevice_MessageKeepsItsTextAndGainsDetailsAlsoInTheTrace)
{
    SerialLink link(ctx);
    // Set before open(), so the port refuses that device as it opens and the link records why.
    port().deniedDevices = {QStringLiteral("/dev/k7-present")};
    link.initialCommport();
    ASSERT_FALSE(link.open());
    link.reportFailure(LinkCommand::DirectLogRun);
    ASSERT_EQ(messageCount(), 1);
    const PromptRecord *m = prompts.lastMessage();
    EXPECT_EQ(m->title, QStringLiteral("Comm Port Error"));
    EXPECT_EQ(m->text, portNotAvailableText);
    // The expected details come from the same formatter, with the running user's name. This test
    // therefore checks that the link passes the right device, reason and denied flag. The
    // "dialout" check below makes sure the remedy really appears.
    const QString details = LinkFailure::details(QStringLiteral("/dev/k7-present"), QStringLiteral("Permission denied"),
                                                 true, SerialLink::userName());
    EXPECT_EQ(m->details, details);
    EXPECT_TRUE(m->details.contains(QStringLiteral("dialout"))) << m->details.toStdString();
    // Exactly one note is written: the device path, a tab, then the same details text the message
    // shows.
    EXPECT_EQ(port().notes, QStringList{QStringLiteral("/dev/k7-present\t") + details});
}

// A missing device gets its path and system reason in the details, but no group remedy.
TEST_F(SerialLinkTest, MissingDevice_DetailsGiveThePathAndTheReasonWithoutARemedy)
{
    state.CommPortNumber = missingComm;
    SerialLink link(ctx);
    link.initialCommport();
    ASSERT_FALSE(link.open());
    link.reportFailure(LinkCommand::SequenceDownload);
    const PromptRecord *m = prompts.lastMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, portNotAvailableText);
    // Built from link.device(), so the expectation holds whatever path missingComm selects.
    EXPECT_EQ(m->details, QStringLiteral("Serial device %1: No such file or directory.").arg(link.device()));
}

// One link is reused, so each initialCommport call must reselect from the current CommPortNumber.
// Ports 1 and 7 give the fixture's devices; port 3 falls back to PortMap::defaultDevice(3).
TEST_F(SerialLinkTest, InitialCommport_SelectsDeviceOfCommPortNumber)
{
    struct Case {
        int comm;
        QString device;
    };
    const Case cases[] = {
        {1, QStringLiteral("/dev/k7-present")},
        {7, QStringLiteral("/dev/k7-missing")},
        {3, PortMap::defaultDevice(3)},
    };
    SerialLink link(ctx);
    for (const Case &c : cases) {
        state.CommPortNumber = c.comm;
        link.initialCommport();
        EXPECT_EQ(link.device(), c.device) << c.comm;
    }
    EXPECT_EQ(port().openCount, 0); // selecting never opens
}

// initialCommport on a closed link closes nothing; on an open link it closes it once. Only the one
// open is recorded.
TEST_F(SerialLinkTest, InitialCommport_ClosesAnOpenPortOnly)
{
    SerialLink link(ctx);
    link.initialCommport();
    EXPECT_EQ(port().closeCount, 0);
    ASSERT_TRUE(link.open());
    link.initialCommport();
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(port().closeCount, 1);
    EXPECT_EQ(port().openedDevices, QStringList{QStringLiteral("/dev/k7-present")});
}

// open() selects the device from CommPortNumber itself when initialCommport was never called.
TEST_F(SerialLinkTest, OpenWithoutInitialCommport_UsesCommPortNumber)
{
    SerialLink link(ctx);
    ASSERT_TRUE(link.open());
    EXPECT_EQ(port().openedDevices, QStringList{QStringLiteral("/dev/k7-present")});
}

// A second open() on the same link returns false but leaves the first connection open.
TEST_F(SerialLinkTest, SecondOpenOfTheSameLink_Fails)
{
    SerialLink link(ctx);
    link.initialCommport();
    ASSERT_TRUE(link.open());
    EXPECT_FALSE(link.open());
    EXPECT_TRUE(link.isOpen());
}

// Both write paths return false on a link whose open failed, and no bytes reach the port.
TEST_F(SerialLinkTest, MissingPort_OpenFailsAndNothingIsWritten)
{
    state.CommPortNumber = missingComm;
    SerialLink link(ctx);
    link.initialCommport();
    EXPECT_FALSE(link.open());
    EXPECT_FALSE(link.write("\x05"));
    EXPECT_FALSE(link.writeByte('\x06'));
    EXPECT_TRUE(port().writes.isEmpty());
}

// The message is shown with only an Ok button and the link closes, even though this open had
// succeeded.
TEST_F(SerialLinkTest, ReportFailure_ShowsTheCommandsMessageOnceAndClosesThePort)
{
    SerialLink link(ctx);
    ASSERT_TRUE(link.open());
    link.reportFailure(LinkCommand::StoredTestUpload);
    ASSERT_EQ(messageCount(), 1);
    const PromptRecord *m = prompts.lastMessage();
    EXPECT_EQ(m->title, QStringLiteral("Comm Port Error"));
    EXPECT_EQ(m->text, QStringLiteral("Fail to open comm port, please specify a correct comm port number."));
    EXPECT_EQ(m->buttons, MsgButtons::Ok);
    EXPECT_FALSE(link.isOpen());
}

// The partial "1,30," already buffered is dropped rather than returned. The failure closes the
// port once.
TEST_F(SerialLinkTest, LineLostDuringRead_NoReplyPortClosedAndQuietAfterwards)
{
    SerialLink link(ctx);
    ASSERT_TRUE(link.open());
    port().feed("1,30,");
    port().failNow();
    EXPECT_TRUE(link.readAvailable().isEmpty());
    EXPECT_TRUE(link.hasFailed());
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(port().closeCount, 1);
    // Later ticks see a closed, failed line and do nothing.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(link.readAvailable().isEmpty());
    EXPECT_FALSE(link.write("\x06"));
    // closeCount stays 1: a failed, closed link is not closed again by later reads or writes.
    EXPECT_EQ(port().closeCount, 1);
}

// Bytes carry arrival times on the virtual clock: 23 bytes at t0+0.5 and 5 more at t0+1.5. A read
// returns only bytes whose time has come: nothing at t0, the first chunk after 1 s, the second
// after 2 s.
TEST_F(SerialLinkTest, TickRead_TakesWhatHasArrivedSoFar)
{
    SerialLink link(ctx);
    ASSERT_TRUE(link.open());
    const double t0 = clock.now();
    port().feed("1,30,77,250,12,30000,1\x1a", t0 + 0.5);
    port().feed("1,31,", t0 + 1.5);
    EXPECT_TRUE(link.readAvailable().isEmpty());
    clock.advance(1.0);
    EXPECT_EQ(link.bytesAvailable(), 23);
    EXPECT_EQ(link.readAvailable(), QByteArray("1,30,77,250,12,30000,1\x1a"));
    clock.advance(1.0);
    EXPECT_EQ(link.readAvailable(), QByteArray("1,31,"));
    EXPECT_FALSE(link.hasFailed());
}

// Without a port factory the link never gets a port. open fails, and writes and byte counts stay
// at false and 0 without a crash.
TEST_F(SerialLinkTest, NoPortFactory_NothingOpens)
{
    ctx.makePort = nullptr;
    SerialLink link(ctx);
    link.initialCommport();
    EXPECT_FALSE(link.open());
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(link.write("x"));
    EXPECT_EQ(link.bytesAvailable(), 0);
}
