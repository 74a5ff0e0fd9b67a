// The direct-logging window offscreen: its controls and texts, the entry checks through the lists, the
// button states through a run, Print Chart, Exit, and a single window per main window.
#include "directlog/frmDirectLog.h"
#include "directlog/DirectLogSession.h"
#include "platform/ChartModel.h"
#include "platform/ChartView.h"
#include "tests/directlog/DirectLogFixture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

using directlog::reading;

namespace {

const QByteArray runSpeed300 = QByteArray(1, 8) + "1,60000,35,30000,1";

class frmDirectLogTest : public DirectLogFixture {
protected:
    template <class W> W *control(QWidget &parent, const char *name)
    {
        auto *w = parent.findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Gives the enabled state of Run, Stop, Start Recording and Stop Recording, in that order.
    // Every button-state expectation below lists four booleans in this order.
    QList<bool> enabled(QWidget &w)
    {
        QList<bool> out;
        for (const char *name : {"cmdRun", "cmdStop", "cmdStartRecord", "cmdStopRecord"})
            out << control<QPushButton>(w, name)->isEnabled();
        return out;
    }
    // Collects the list texts in index order, so the order of entries is checked as well as their
    // content.
    static QStringList items(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
};

} // namespace

TEST_F(frmDirectLogTest, ShowsItsControlsAndSendsTheSpeedAtLoad)
{
    frmDirectLog w(ctx);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Direct Data Logging"));
    EXPECT_FALSE(w.isModal());
    // Building the window alone sends the default speed command, before anything is clicked.
    EXPECT_EQ(port().written(), runSpeed300);

    auto *speed = control<QComboBox>(w, "cmbSpeed");
    auto *rate = control<QComboBox>(w, "cmbRate");
    EXPECT_EQ(items(speed), (QStringList{"300", "600", "3", "6", "100", "200"}));
    EXPECT_EQ(items(rate), (QStringList{"1", "2", "5", "10", "30", "60"}));
    EXPECT_EQ(speed->currentText(), QStringLiteral("300"));
    EXPECT_EQ(rate->currentText(), QStringLiteral("1"));
    EXPECT_EQ(speed->accessibleName(), QStringLiteral("Select Run Speed"));
    EXPECT_EQ(rate->accessibleName(), QStringLiteral("Select Data Recording Rate"));
    EXPECT_EQ(control<QLineEdit>(w, "txtFileName")->accessibleName(), QStringLiteral("Input Data File Name"));

    struct Button {
        const char *name;
        const char *caption;
        const char *tip;
    };
    const Button buttons[] = {
        {"cmdRun", "&Run", "Push this button to start to updating display only"},
        {"cmdStop", "Stop", ""},
        {"cmdStartRecord", "&Start Recording", "Click here to start recording data to data.txt file"},
        {"cmdStopRecord", "S&top Recording", "Stop recording data to data.txt file"},
        {"Command1", "Print Chart", ""},
        {"cmdExit", "&Exit", "Click here to exit this porgram"},
    };
    for (const Button &b : buttons) {
        auto *button = control<QPushButton>(w, b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromLatin1(b.caption));
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(b.tip));
        EXPECT_FALSE(button->accessibleName().isEmpty());
    }
    // In the idle state only Run is enabled; recording can't begin before a run has started.
    EXPECT_EQ(enabled(w), (QList<bool>{true, false, false, false}));
    EXPECT_TRUE(control<QLabel>(w, "lblDataDir")->text().contains(QDir::toNativeSeparators(dir.path())));
    EXPECT_FALSE(control<ChartView>(w, "Pesgo1")->accessibleName().isEmpty());
}

TEST_F(frmDirectLogTest, ListEntriesAreCheckedAndPutBack)
{
    frmDirectLog w(ctx);
    auto *speed = control<QComboBox>(w, "cmbSpeed");
    auto *rate = control<QComboBox>(w, "cmbRate");

    // "0.5" is not in the list, so the entry is put back to the default "1" with one message. The
    // later "5" is taken as the rate 5.0 and adds no message, which is why exactly one text is
    // expected.
    rate->setEditText(QStringLiteral("0.5"));
    EXPECT_EQ(rate->currentText(), QStringLiteral("1"));
    rate->setEditText(QStringLiteral("5"));
    EXPECT_EQ(w.session().rate(), 5.0);
    EXPECT_EQ(prompts.messageTexts(), QStringList{QStringLiteral("Invalid Record Rate Entry! Please Try Again.")});

    // Clears the prompts and writes so the checks below see only what the speed entry causes.
    prompts.clear();
    port().writes.clear();
    // An invalid speed left by Tab goes back to 300, and 300 is sent again, so the instrument gets
    // a speed that matches the list.
    speed->setEditText(QStringLiteral("650"));
    QFocusEvent tabbedAway(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(speed, &tabbedAway);
    EXPECT_EQ(speed->currentText(), QStringLiteral("300"));
    EXPECT_EQ(prompts.messageTexts(), QStringList{QStringLiteral("Invalid Speed Entry! Please Try Again.")});
    EXPECT_EQ(port().written(), runSpeed300);

    // Opening the list or switching windows is not leaving the entry.
    port().writes.clear();
    speed->setEditText(QStringLiteral("100"));
    // Focus lost to the list's popup or to another window does not count as leaving the entry, so
    // no command is sent yet.
    for (Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        QFocusEvent e(QEvent::FocusOut, reason);
        QApplication::sendEvent(speed, &e);
    }
    EXPECT_TRUE(port().writes.isEmpty());
    // Focus taken by a mouse click does count, and the pending "100" is sent with 10000 in the
    // fourth field.
    QFocusEvent clickedAway(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(speed, &clickedAway);
    EXPECT_EQ(port().written(), QByteArray(1, 8) + "1,60000,35,10000,1");
}

TEST_F(frmDirectLogTest, ButtonsFollowTheRunAndExitStopsTheInstrument)
{
    QPointer<frmDirectLog> w = new frmDirectLog(ctx);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    control<QLineEdit>(*w, "txtFileName")->setText(QStringLiteral("log.txt"));
    control<QPushButton>(*w, "cmdRun")->click();
    // Until the instrument answers the start byte nothing more is offered.
    ASSERT_TRUE(w->session().isStarting());
    // While the session is starting, all four buttons are disabled, Stop included.
    EXPECT_EQ(enabled(*w), (QList<bool>{false, false, false, false}));
    clock.runUntil([&] { return !w->session().isStarting(); });
    EXPECT_EQ(enabled(*w), (QList<bool>{false, true, true, false}));
    control<QPushButton>(*w, "cmdStartRecord")->click();
    EXPECT_EQ(enabled(*w), (QList<bool>{false, true, false, true}));
    // One reading fed and one tick with recording on leaves two lines in the file.
    port().feed(reading(2));
    w->session().tick();
    ASSERT_TRUE(directlog::writerAnswered(w->session()));
    EXPECT_EQ(fileLines(QStringLiteral("log.txt")).size(), 2);
    control<QPushButton>(*w, "cmdStopRecord")->click();
    EXPECT_EQ(enabled(*w), (QList<bool>{false, true, true, false}));

    prompts.messageAnswers = {MsgAnswer::Yes}; // "Are you sure you want to exit?"
    control<QPushButton>(*w, "cmdExit")->click();
    // Deletion on close is deferred, so posted deletes must be processed before the QPointer can
    // read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    // The last byte written on exit is 6, the same byte checked after each way of leaving a run
    // and after the main window goes. The port is closed as well.
    EXPECT_EQ(port().written().right(1), QByteArray(1, 6));
    EXPECT_FALSE(port().isOpen());
    EXPECT_EQ(prompts.messageTexts(), QStringList{DirectLogSession::leaveRunText()});
}

// No single key (nor the close box) ends a run without a question, and No, the default, keeps it going.
TEST_F(frmDirectLogTest, LeavingDuringARunAsksFirstAndNoKeepsTheRun)
{
    // Each way returns whether the window went.
    const QList<std::pair<const char *, std::function<bool(frmDirectLog &)>>> ways = {
        {"Escape in the file name",
         [](frmDirectLog &w) {
             // Each way first answers No on a running window and must keep it; the same window
             // then answers Yes and must go.
             QTest::keyClick(w.findChild<QWidget *>("txtFileName"), Qt::Key_Escape);
             return !w.isVisible();
         }},
        {"Escape on the window",
         [](frmDirectLog &w) {
             QTest::keyClick(&w, Qt::Key_Escape);
             return !w.isVisible();
         }},
        {"Enter on Exit",
         [](frmDirectLog &w) {
             auto *exit = w.findChild<QWidget *>("cmdExit");
             exit->setFocus(Qt::TabFocusReason);
             QTest::keyClick(exit, Qt::Key_Return);
             return !w.isVisible();
         }},
        {"the close box",
         [](frmDirectLog &w) {
             QCloseEvent byUser;
             QSpontaneKeyEvent::setSpontaneous(&byUser);
             // The spontaneous flag makes the window treat the event as the user's close box
             // rather than a programmatic close.
             QCoreApplication::instance()->notify(&w, &byUser); // sendEvent would clear the flag
             // Sending a close event directly does not hide the widget, so acceptance is what
             // shows whether the window agreed to go.
             return byUser.isAccepted();
         }},
    };
    // Each way gets a fresh window and a fresh run, so one way's outcome can't carry over to the
    // next.
    for (const auto &[what, leave] : ways) {
        SCOPED_TRACE(what);
        frmDirectLog w(ctx);
        w.show();
        // Makes the window active so the synthesized key clicks reach its focus widget.
        QApplication::setActiveWindow(&w);
        runAnswered(w.session(), QStringLiteral("log.txt"));
        ASSERT_TRUE(w.session().isRunning());
        prompts.clear();
        port().writes.clear();
        prompts.messageAnswers = {MsgAnswer::No};
        EXPECT_FALSE(leave(w));
        ASSERT_EQ(prompts.messageTexts(), QStringList{DirectLogSession::leaveRunText()});
        EXPECT_EQ(prompts.records[0].title, QStringLiteral("Exit Check"));
        EXPECT_EQ(prompts.records[0].buttons, MsgButtons::YesNoDefaultNo);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.session().isRunning());
        EXPECT_TRUE(port().isOpen());
        EXPECT_TRUE(port().writes.isEmpty());

        prompts.messageAnswers = {MsgAnswer::Yes};
        EXPECT_TRUE(leave(w));
        EXPECT_FALSE(w.session().isRunning());
        EXPECT_EQ(port().written().right(1), QByteArray(1, 6));
    }
}

// Run started from the keyboard: wherever the focus went when Run was disabled, Enter and Space there
// do not end the run without a question.
TEST_F(frmDirectLogTest, KeysAfterAKeyboardRunDoNotEndItWithoutAQuestion)
{
    // Escape is included too: it must ask, and the queued No must keep the run.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Escape}) {
        SCOPED_TRACE(int(key));
        frmDirectLog w(ctx);
        w.show();
        QApplication::setActiveWindow(&w);
        w.findChild<QLineEdit *>("txtFileName")->setText(QStringLiteral("log.txt"));
        auto *run = w.findChild<QWidget *>("cmdRun");
        run->setFocus(Qt::TabFocusReason);
        // Starting Run with Enter disables Run, so focus moves to some other control. The key is
        // then sent wherever focus ended up.
        QTest::keyClick(run, Qt::Key_Return);
        clock.runUntil([&] { return !w.session().isStarting(); });
        ASSERT_TRUE(w.session().isRunning());
        prompts.clear();
        prompts.messageAnswers = {MsgAnswer::No};
        // If no widget holds focus, the key goes to the window itself.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
        QTest::keyClick(focus, key);
        EXPECT_TRUE(w.session().isRunning()) << focus->objectName().toStdString();
        EXPECT_TRUE(w.isVisible());
        w.session().stop();
    }
}

TEST_F(frmDirectLogTest, LeavingWhenNoRunIsGoingOnAsksNothing)
{
    frmDirectLog w(ctx);
    w.show();
    // With no run going, Escape closes the window at once and records no prompt.
    QTest::keyClick(w.findChild<QWidget *>("txtFileName"), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(prompts.records.isEmpty());
}

TEST_F(frmDirectLogTest, StopReturnsTheButtonsToIdle)
{
    frmDirectLog w(ctx);
    control<QLineEdit>(w, "txtFileName")->setText(QStringLiteral("log.txt"));
    control<QPushButton>(w, "cmdRun")->click();
    clock.runUntil([&] { return !w.session().isStarting(); });
    control<QPushButton>(w, "cmdStop")->click();
    EXPECT_EQ(enabled(w), (QList<bool>{true, false, false, false}));
    // Stop also halts the session's timer, so no further ticks poll the instrument.
    EXPECT_FALSE(w.session().timer()->isActive());
}

TEST_F(frmDirectLogTest, PrintChartPrintsThroughThePrintDialog)
{
    frmDirectLog w(ctx);
    // The window is never shown, so it is sized explicitly before its chart is printed.
    w.resize(900, 600);
    // The scripted print dialog prints to this PDF. A non-empty file shows the chart actually went
    // through it.
    prompts.printPdfPath = dir.file(QStringLiteral("chart.pdf"));
    control<QPushButton>(w, "Command1")->click();
    ASSERT_FALSE(prompts.records.isEmpty());
    EXPECT_EQ(prompts.records.last().kind, PromptRecord::Print);
    EXPECT_GT(QFileInfo(prompts.printPdfPath).size(), 0);
}

TEST_F(frmDirectLogTest, OneWindowPerMainWindowAndItGoesWithIt)
{
    auto *main = new QWidget;
    frmDirectLog *first = frmDirectLog::showFrom(ctx, main);
    // A second request for the same main window returns the existing window instead of building
    // another.
    frmDirectLog *again = frmDirectLog::showFrom(ctx, main);
    EXPECT_EQ(first, again);
    // The single open also shows the load step ran only once.
    EXPECT_EQ(port().openCount, 1); // loaded once
    // The window is top-level even though its life is tied to the main window.
    EXPECT_TRUE(first->isWindow());
    runAnswered(first->session(), QStringLiteral("x.txt"));
    ASSERT_TRUE(first->session().isRunning());
    delete main; // the main window's end takes the logging window along, stopping the instrument
    EXPECT_EQ(port().written().right(1), QByteArray(1, 6));
    EXPECT_FALSE(port().isOpen());
}
