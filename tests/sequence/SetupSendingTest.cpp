// The setup screen while it sends: Send returns at once, and mid-download the screen answers clicks and
// assistive technology (the status panel reads the in-progress text over the accessibility interface)
// while what must not be used then is disabled; the end shows the final text and gives the commands back.
#include "tests/sequence/SetupScreenFixture.h"
#include "tests/support/AccessibleTree.h"

#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

namespace {

class SetupSendingTest : public SetupScreenFixture {
protected:
    QString statusRead()
    {
        QAccessibleInterface *status =
            AccessibleTree::find(screen.get(), QAccessible::StaticText, QString(), QStringLiteral("Status"));
        EXPECT_NE(status, nullptr);
        return status ? AccessibleTree::name(status) : QString();
    }
    QAccessibleInterface *sendButton()
    {
        QAccessibleInterface *send =
            AccessibleTree::find(screen.get(), QAccessible::Button, QStringLiteral("Send to K7100"));
        EXPECT_NE(send, nullptr);
        return send;
    }

    const QByteArray wholeStream{"\x03"
                                 "01,00060,120,30000,111"
                                 "02,00600,150,00300,111"
                                 "99"};
};

} // namespace

TEST_F(SetupSendingTest, MidDownloadTheScreenAnswersAndReadsSendingThenFinishes)
{
    library().create(QStringLiteral("Two"), 1, {{1, 60, 120, 300, 10}, {2, 600, 150, 3, 10}});
    open();
    ASSERT_TRUE(screen->isVisible());
    QSignalSpy finished(screen.get(), &frmSetup::sendFinished);

    // Pressed the way assistive technology presses it: the press returns with nothing sent yet.
    ASSERT_TRUE(AccessibleTree::act(sendButton(), QAccessibleActionInterface::pressAction()));
    ASSERT_TRUE(screen->isSending());
    EXPECT_TRUE(port.written().isEmpty());

    // Half-way through the first step: byte 3 and five pieces out, one piece every 0.1 s.
    clock.advance(0.55);
    ASSERT_TRUE(screen->isSending());
    EXPECT_EQ(port.written(), wholeStream.left(1 + 2 + 1 + 5 + 1 + 3));
    EXPECT_EQ(statusRead(), QStringLiteral("Sending Setup Steps ..."));
    auto *bar = child<QProgressBar>("ProgressBar1");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 1);

    // What would change what is sent, send again or leave is disabled, for the mouse and for AT alike.
    for (const char *name : {"cmdSend", "cmdReturn", "cmdNew", "cmdDelete", "cmdEditStep", "cmdDeleteStep"})
        EXPECT_FALSE(child<QWidget>(name)->isEnabled()) << name;
    for (const char *name : {"List1", "cmbRbselect", "cmbComm"})
        EXPECT_FALSE(child<QWidget>(name)->isEnabled()) << name;
    for (const char *name : {"MenuSend", "MenuReturn", "MenuFilenew", "MenuAddStep"})
        EXPECT_FALSE(menu(name)->isEnabled()) << name;
    EXPECT_TRUE(sendButton()->state().disabled);
    screen->send(); // the menu's and the button's slot: ignored while a download runs (one port open, below)

    // The rest answers: the plotting option takes a click at once.
    QSignalSpy plotting(screen.get(), &frmSetup::plottingMethodChanged);
    auto *spline = child<QRadioButton>("radSpline");
    ASSERT_FALSE(spline->isChecked());
    spline->click();
    ASSERT_EQ(plotting.count(), 1);
    EXPECT_EQ(plotting.first().at(0).toInt(), 1); // spline
    EXPECT_TRUE(screen->isSending()) << "the click did not stop or finish the download";

    // Closing the screen mid-stream is refused, so the stream is not cut short.
    screen->close();
    EXPECT_TRUE(screen->isVisible());

    ASSERT_TRUE(clock.runUntil([&] { return !screen->isSending(); }));
    EXPECT_EQ(port.written(), wholeStream);
    EXPECT_EQ(statusRead(), QStringLiteral("Finished sending test steps."));
    EXPECT_FALSE(bar->isVisible());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_TRUE(state.SequenceSent);
    EXPECT_FALSE(sendButton()->state().disabled);
    for (const char *name : {"cmdSend", "cmdReturn", "List1", "cmbRbselect", "cmbComm"})
        EXPECT_TRUE(child<QWidget>(name)->isEnabled()) << name;
    EXPECT_EQ(port.openCount, 1);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(SetupSendingTest, AFailedSendGivesTheCommandsBackAndLeavesSequenceSentAlone)
{
    library().create(QStringLiteral("Two"), 1, {{1, 60, 120, 300, 10}});
    port.existingDevices = {QStringLiteral("/dev/none-such")};
    open();
    QSignalSpy finished(screen.get(), &frmSetup::sendFinished);
    child<QPushButton>("cmdSend")->click();
    ASSERT_TRUE(clock.runUntil([&] { return !screen->isSending(); }));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.first().first().toBool());
    ASSERT_EQ(prompts.messageTexts().size(), 1);
    EXPECT_EQ(prompts.lastMessage()->title, QStringLiteral("Comm port Error"));
    EXPECT_FALSE(state.SequenceSent);
    EXPECT_TRUE(child<QWidget>("cmdSend")->isEnabled());
    EXPECT_TRUE(child<QWidget>("cmdReturn")->isEnabled());
}
