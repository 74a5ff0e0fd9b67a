// The calibration window offscreen: its controls and texts, and Start, the table, Export and Return
// driven through its buttons.
#include "calcheck/frmCaliCheck.h"
#include "tests/calcheck/CalCheckFixture.h"
#include "tests/support/AccessibleTree.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

using calcheck::reading;

namespace {

class frmCaliCheckTest : public CalCheckFixture {
protected:
    template <class W> W *control(const char *name)
    {
        auto *w = window.findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const QString &labelName)
    {
        auto *l = window.findChild<QLabel *>(labelName);
        return l ? l->text() : QStringLiteral("<missing>");
    }

    // The status panel as assistive technology reads it.
    QString statusRead()
    {
        QAccessibleInterface *status =
            AccessibleTree::find(&window, QAccessible::StaticText, QString(), QStringLiteral("Current Status"));
        EXPECT_NE(status, nullptr);
        return status ? AccessibleTree::name(status) : QStringLiteral("<missing>");
    }

    // Start pressed the way assistive technology presses it, with the viscosity typed first.
    void pressStart(const QString &viscosity)
    {
        control<QLineEdit>("txtVisc")->setText(viscosity);
        QAccessibleInterface *start = AccessibleTree::find(&window, QAccessible::Button, QStringLiteral("Start"));
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(AccessibleTree::act(start, QAccessibleActionInterface::pressAction()));
    }

    frmCaliCheck window{ctx};
};

} // namespace

TEST_F(frmCaliCheckTest, ShowsItsControlsWithTheirTexts)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Auto Calibration Check"));
    EXPECT_TRUE(window.isModal());
    EXPECT_EQ(control<QLineEdit>("txtVisc")->toolTip(), QStringLiteral("Enter a number >0 and <6300"));
    EXPECT_EQ(control<QLineEdit>("txtVisc")->accessibleName(), QStringLiteral("Calibration Fluid Viscosity"));
    struct Button {
        const char *name;
        const char *caption;
    };
    for (const Button &b :
         {Button{"cmdStart", "&Start"}, Button{"cmdReturn", "&Return"}, Button{"cmdExport", "&Export to Excel"}}) {
        auto *button = control<QPushButton>(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromLatin1(b.caption));
        EXPECT_FALSE(button->accessibleName().isEmpty());
    }
    const char *targets[] = {"3", "6", "10", "100", "800"};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(text(QStringLiteral("Stress3(%1)").arg(r)), QString::fromLatin1(targets[r]));
        EXPECT_EQ(text(QStringLiteral("lbl3Err(%1)").arg(r)), QStringLiteral("N/A"));
        EXPECT_EQ(text(QStringLiteral("lbl3PercentErr(%1)").arg(r)), QStringLiteral("N/A"));
    }
    auto *status = control<QLabel>("CurStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("CurStatus"));
    EXPECT_EQ(status->toolTip(), QStringLiteral("Current Status"));
    EXPECT_NE(control<QStatusBar>("StatusBar1"), nullptr);
    EXPECT_FALSE(window.session().timer()->isActive());
    EXPECT_FALSE(port().isOpen());
}

TEST_F(frmCaliCheckTest, StartFillsTheTableAndExportSavesIt)
{
    window.show();
    control<QLineEdit>("txtVisc")->setText(QStringLiteral("100"));
    control<QPushButton>("cmdStart")->click();
    clock.runUntil([&] { return !window.session().isStarting(); });
    EXPECT_EQ(text(QStringLiteral("CurStatus")), QStringLiteral("Auto Calibration Check In Progress... "));
    EXPECT_TRUE(window.session().timer()->isActive());

    port().feed(reading(4, 28, 98) + reading(1, 27, 3));
    window.session().tick();
    EXPECT_EQ(text(QStringLiteral("lbl3Err(3)")), QStringLiteral("-2.0"));
    EXPECT_EQ(text(QStringLiteral("lbl3PercentErr(3)")), QStringLiteral("2.0"));
    EXPECT_EQ(text(QStringLiteral("lbl3Err(0)")), QStringLiteral("0.0"));

    prompts.fileAnswers = {dir.file(QStringLiteral("cal.xlsx"))};
    control<QPushButton>("cmdExport")->click();
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("cal.xlsx"))));
    EXPECT_TRUE(window.session().isRunning());
}

TEST_F(frmCaliCheckTest, ReturnClosesTheWindowAndDiscardsTheRunningCheck)
{
    window.show();
    control<QLineEdit>("txtVisc")->setText(QStringLiteral("100"));
    control<QPushButton>("cmdStart")->click();
    clock.runUntil([&] { return !window.session().isStarting(); });
    ASSERT_TRUE(window.session().isRunning());
    ASSERT_TRUE(port().isOpen());
    control<QPushButton>("cmdReturn")->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_FALSE(port().isOpen());
    EXPECT_FALSE(window.session().timer()->isActive());
    EXPECT_TRUE(prompts.records.isEmpty());
}

TEST_F(frmCaliCheckTest, OutOfRangeViscosityIsToldAndNothingIsSent)
{
    control<QLineEdit>("txtVisc")->setText(QStringLiteral("6000"));
    control<QPushButton>("cmdStart")->click();
    ASSERT_EQ(prompts.messageTexts(), QStringList{QStringLiteral("Viscosity measurement out of range.")});
    EXPECT_TRUE(port().writes.isEmpty());
    EXPECT_EQ(text(QStringLiteral("CurStatus")), QStringLiteral("CurStatus"));
}

// Start returns at once; the download is paced on the clock while the window answers clicks and assistive
// technology, and its bytes and pauses are those of the check: byte 6, 2 s, byte 3, 0.07 s, each piece and
// 0.07 s, then "99" and byte 5 together.
TEST_F(frmCaliCheckTest, MidDownloadTheWindowAnswersAndTheStreamKeepsItsPace)
{
    window.show();
    const double t0 = clock.now();
    pressStart(QStringLiteral("100"));
    ASSERT_TRUE(window.session().isStarting());

    // Byte 6, the 2-second pause, byte 3 and the first four pieces.
    clock.advance(2.3);
    ASSERT_TRUE(window.session().isStarting());
    EXPECT_EQ(port().written(),
              QByteArray("\x06\x03"
                         "01,00030,"));
    EXPECT_TRUE(clock.commandWaiting()) << "other windows' ticks keep out of the download";

    // The window answers: the status is read over the accessibility interface, Export takes a click and
    // writes its file, and a second Start is refused with the port message without touching the stream.
    EXPECT_EQ(statusRead(), QStringLiteral("CurStatus"));
    prompts.fileAnswers = {dir.file(QStringLiteral("mid.xlsx"))};
    control<QPushButton>("cmdExport")->click();
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("mid.xlsx"))));
    prompts.clear();
    pressStart(QStringLiteral("50"));
    EXPECT_EQ(
        prompts.messageTexts(),
        QStringList{QStringLiteral("Fail to open comm port, make sure comm port is available and working properly.")});
    EXPECT_EQ(port().writes.size(), 6);

    ASSERT_TRUE(clock.runUntil([&] { return !window.session().isStarting(); }));
    ASSERT_TRUE(window.session().isRunning());
    EXPECT_EQ(statusRead(), QStringLiteral("Auto Calibration Check In Progress... "));
    QByteArray expected("\x06\x03");
    const char *speeds[] = {"00176", "00352", "00587", "05874", "46995"};
    for (int i = 0; i < 5; ++i)
        expected += QByteArray("0") + QByteArray::number(i + 1) + ",00030,055," + speeds[i] + ",111";
    expected += "99\x05";
    EXPECT_EQ(port().written(), expected);
    const auto &w = port().writes;
    ASSERT_EQ(w.size(), 2 + 50 + 2);
    EXPECT_DOUBLE_EQ(w[0].at, t0);
    EXPECT_DOUBLE_EQ(w[1].at, t0 + 2.0);
    for (int i = 2; i < 52; ++i)
        EXPECT_NEAR(w[i].at, t0 + 2.07 + (i - 2) * 0.07, 1e-9) << i;
    EXPECT_NEAR(w[52].at, t0 + 2.07 + 50 * 0.07, 1e-9);
    EXPECT_DOUBLE_EQ(w[53].at, w[52].at);
    EXPECT_FALSE(clock.commandWaiting());
}

// Return in the middle of the download closes the window and the port at once; nothing more goes out,
// however long the clock then runs, and nothing is said.
TEST_F(frmCaliCheckTest, ReturnMidDownloadSendsNothingMore)
{
    struct Case {
        const char *name;
        double after; // seconds after Start
        int sent;     // writes out by then
    };
    const Case cases[] = {
        {"in the pause after byte 6", 1.0, 1},
        {"just after byte 3", 2.01, 2},
        {"half-way through the steps", 2.0 + 0.07 * 25 + 0.01, 2 + 25},
        {"before the last piece", 2.0 + 0.07 * 50 - 0.01, 2 + 49},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        frmCaliCheck dialog(ctx);
        dialog.show();
        dialog.findChild<QLineEdit *>(QStringLiteral("txtVisc"))->setText(QStringLiteral("100"));
        const qsizetype before = port().writes.size();
        dialog.findChild<QPushButton *>(QStringLiteral("cmdStart"))->click();
        clock.advance(c.after);
        ASSERT_TRUE(dialog.session().isStarting());
        EXPECT_EQ(port().writes.size() - before, c.sent);

        dialog.findChild<QPushButton *>(QStringLiteral("cmdReturn"))->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(port().isOpen());
        EXPECT_FALSE(dialog.session().isStarting());
        EXPECT_FALSE(clock.commandWaiting());
        clock.advance(30);
        EXPECT_EQ(port().writes.size() - before, c.sent) << "nothing was sent after Return";
        EXPECT_FALSE(dialog.session().isRunning());
        EXPECT_TRUE(prompts.records.isEmpty());
    }
}
