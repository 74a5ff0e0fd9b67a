// The program as it starts: the state start-up gives, the database with its example sequence, the main
// window and its wiring. Direct logging refuses to run until the setup screen has chosen a rotor-bob.
#include "app/MainController.h"
#include "app/StartUp.h"
#include "app/WindowsProgram.h"
#include "app/frmMain.h"
#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "platform/PortMap.h"
#include "sequence/ExampleSequence.h"
#include "sequence/frmSetup.h"
#include "store/CalibrationReminder.h"
#include "store/Database.h"
#include "store/DeletedTests.h"
#include "store/TestLibrary.h"
#include "store/WriteTransaction.h"
#include "tests/support/FakeSerialPort.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualClock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(ProgramStart, DirectLoggingIsRefusedUntilTheSetupScreenChoseARotorBob)
{
    TempDir dir;
    Database db;
    QString error;
    ASSERT_TRUE(StartUp::openDatabase(db, dir.path(), &error)) << error.toStdString();
    ProgramState state;
    StartUp::initialiseState(state, dir.path(), QString());
    ASSERT_TRUE(db.wasCreated());
    ExampleSequence::create(db.connection());

    ScriptedPrompts prompts;
    VirtualClock clock;
    PortMap ports;
    AppContext ctx;
    ctx.state = &state;
    ctx.prompts = &prompts;
    ctx.clock = &clock;
    ctx.database = &db;
    ctx.ports = &ports;
    ctx.workDir = dir.path();
    ctx.makePort = [&clock] { return std::make_unique<FakeSerialPort>(&clock); };
    frmMain window(ctx);
    MainController controller(ctx, window);

    window.DirectLog_Click();
    QWidget *logging = controller.directLogScreen();
    ASSERT_TRUE(logging);
    logging->findChild<QLineEdit *>("txtFileName")->setText(QStringLiteral("run.txt"));
    auto *run = logging->findChild<QPushButton *>("cmdRun");
    prompts.clear();
    run->click();
    ASSERT_NE(prompts.lastMessage(), nullptr);
    EXPECT_EQ(prompts.messageTexts(),
              QStringList{QStringLiteral("You must go to the Setup screen before to run a real time test.")});
    EXPECT_EQ(prompts.lastMessage()->title, QStringLiteral("Operation Error"));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("run.txt"))));

    // The setup screen selects the example sequence and its rotor-bob as it opens; Run then goes ahead (the
    // fake line stays silent, so it ends with the instrument's time-out instead).
    window.cmdSetup_Click();
    ASSERT_TRUE(controller.setupScreen());
    controller.setupScreen()->returnToMain(false);
    prompts.clear();
    run->click();
    clock.runUntil([&] { return !prompts.records.isEmpty(); }, 60);
    EXPECT_EQ(prompts.messageTexts(), QStringList{QStringLiteral("No response from K7100, please check connection.")});
}

TEST(ProgramStart, EveryWindowShowsTheProgramsIcon)
{
    const QIcon icon = WindowsProgram::programIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(48, 48)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));

    TempDir dir;
    WindowsProgram program(dir.path());
    ASSERT_TRUE(program.start({}));
    EXPECT_EQ(QApplication::windowIcon().availableSizes(), icon.availableSizes());
    EXPECT_FALSE(program.mainWindow().windowIcon().isNull());
    EXPECT_EQ(program.mainWindow().windowIcon().availableSizes(), icon.availableSizes());
}

// A new database has no passing calibration check: once the main window is up, a notice says the check is
// due, without holding the window up; the program tells it once.
TEST(ProgramStart, ADueCalibrationCheckIsANoticeBesideTheMainWindow)
{
    TempDir dir;
    WindowsProgram program(dir.path());
    ASSERT_TRUE(program.start({}));
    program.showMainWindow();
    QList<QWidget *> notices;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == CalibrationReminder::title())
            notices << w;
    ASSERT_EQ(notices.size(), 1);
    EXPECT_FALSE(notices[0]->isModal()) << "a notice, not a question";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(program.mainWindow().isVisible());
    ASSERT_NE(program.context().calibrationReminder, nullptr);
    EXPECT_TRUE(program.context().calibrationReminder->hasTold()) << "not told again before a real-time run";
    notices[0]->close();
}

// A start purges the deleted tests kept past the lab's period (30 days) and keeps the younger ones.
TEST(ProgramStart, AStartPurgesTheDeletedTestsPastTheirPeriod)
{
    TempDir dir;
    {
        Database made;
        ASSERT_TRUE(made.open(dir.file(QStringLiteral("K7100.db"))));
        TestLibrary library(made.connection());
        const QDateTime now = QDateTime::currentDateTime();
        for (const auto &[name, age] : {std::pair{"old", 40}, std::pair{"young", 5}}) {
            RelatedInfoRecord r;
            r.testName = QString::fromLatin1(name);
            const std::optional<int> id = library.addTest(r);
            ASSERT_TRUE(id);
            WriteTransaction transaction(made.connection());
            ASSERT_TRUE(transaction.isOpen());
            ASSERT_TRUE(
                DeletedTests(made.connection()).moveIn(*id, r.testName, AuditActor::current(), now.addDays(-age)));
            ASSERT_TRUE(transaction.commit());
        }
    }
    WindowsProgram program(dir.path());
    ASSERT_TRUE(program.start({}));
    const auto kept = DeletedTests(program.context().database->connection()).list();
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 1);
    EXPECT_EQ(kept->first().testName, QStringLiteral("young"));
    QSqlQuery q(program.context().database->connection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT ObjectName FROM AuditLog WHERE Action = 'deleted test purged'")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("old"));
    EXPECT_FALSE(q.next());
}

TEST(ProgramStart, FromTheMenuTheFolderIsK7100DaqInTheHomeFolder)
{
    EXPECT_EQ(WindowsProgram::menuWorkDir(QStringLiteral("/home/alice")), QStringLiteral("/home/alice/K7100DAQ"));
}

// The windows on a database the user may only read: they start, with the stored tests there to open.
TEST(ProgramStart, WindowsStartOnADatabaseTheUserMayOnlyRead)
{
    TempDir dir;
    ReadOnlyFolder share(dir.path());
    {
        Database made;
        ASSERT_TRUE(made.open(QDir(share.source()).filePath(QStringLiteral("K7100.db"))));
        ExampleSequence::create(made.connection());
    }
    ASSERT_TRUE(share.seal());
    WindowsProgram program(share.path());
    ASSERT_TRUE(program.start({}));
    ASSERT_NE(program.context().database, nullptr);
    EXPECT_TRUE(program.context().database->isUnwritable());
    EXPECT_TRUE(program.context().database->isOpen());
}
