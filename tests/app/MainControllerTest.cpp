// The main window wired to its subsystems: retrieving a stored test names it through the real
// related-information dialog, stores its points and shows it; cancelling stores nothing; returning after a
// unit change redraws the open test's grid in the new units.
#include "app/MainController.h"
#include "app/frmMain.h"
#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "platform/PortMap.h"
#include "realtime/RunFactors.h"
#include "results/MainChartController.h"
#include "sequence/SequenceLibrary.h"
#include "sequence/frmSetup.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/TestLibrary.h"
#include "tests/support/FakeSerialPort.h"
#include "tests/support/Openpyxl.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualClock.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <array>
#include <gtest/gtest.h>

namespace {

class MainControllerTest : public ::testing::Test {
protected:
    MainControllerTest()
    {
        EXPECT_TRUE(db.open(dir.file(Database::defaultFileName())));
        ports.setOverride(1, QStringLiteral("/dev/k7"));
        ctx.state = &state;
        ctx.prompts = &prompts;
        ctx.clock = &clock;
        ctx.database = &db;
        ctx.ports = &ports;
        ctx.workDir = dir.path();
        ctx.makePort = [this] {
            auto port = std::make_unique<FakeSerialPort>(&clock);
            FakeSerialPort *p = port.get();
            port->responder = [this, p](const QByteArray &bytes) {
                if (bytes == QByteArray(1, 8))
                    p->feed("\x02", clock.now() + 0.1);
                if (bytes == QByteArray(1, 1))
                    p->feed("1,30,120,150,0,30000,1,1,60,121,152,0,30000,1,\x02", clock.now() + 0.1);
            };
            return std::unique_ptr<SerialPort>(std::move(port));
        };
        window = std::make_unique<frmMain>(ctx);
        controller = new MainController(ctx, *window);
    }

    // Runs the retrieve started by a click to its end on the virtual clock (the naming dialog included).
    void finishRetrieve()
    {
        ASSERT_TRUE(clock.runUntil([this] { return !controller->exchangeRunning(); }));
    }

    // Answers the related-information dialog once it is up: a name and OK, or Cancel.
    void answerRelatedDialog(const QString &name, bool ok)
    {
        QTimer::singleShot(0, [name, ok] {
            QWidget *dialog = QApplication::activeModalWidget();
            ASSERT_TRUE(dialog);
            ASSERT_EQ(dialog->objectName(), "frmRelated");
            dialog->findChild<QLineEdit *>("txtTestName")->setText(name);
            dialog->findChild<QPushButton *>(ok ? "cmdok" : "cmdCancel")->click();
        });
    }

    // A stored test: its RelatedInfo row (sample time stored as the dialogs store it) and points of
    // (step, time, speed rpm, stress dyn/cm2), all with the rotor-bob code rbfactor.
    void addTest(int id, const QString &name, double rbfactor, std::initializer_list<std::array<double, 4>> points)
    {
        QSqlQuery q(db.connection());
        q.prepare("INSERT INTO RelatedInfo VALUES (?, ?, 'WBM', '2024-05-06T07:08:09', 'Lab', NULL)");
        q.addBindValue(id);
        q.addBindValue(name);
        ASSERT_TRUE(q.exec());
        for (const auto &p : points) {
            q.prepare("INSERT INTO TestResult VALUES (?, ?, ?, 120, ?, ?, 0, ?)");
            for (double v : {double(id), p[0], p[1], p[2], p[3], rbfactor})
                q.addBindValue(v);
            ASSERT_TRUE(q.exec());
        }
    }

    // Runs the open command and answers its dialog: the name typed and OK; "" to cancel; with `remove`,
    // that test is deleted from the list first (and the dialog then cancelled).
    void openThroughDialog(const QString &name, const QString &remove = QString())
    {
        QTimer::singleShot(0, [name, remove] {
            QWidget *dialog = QApplication::activeModalWidget();
            ASSERT_TRUE(dialog);
            ASSERT_EQ(dialog->objectName(), "OpenTest");
            if (!remove.isEmpty()) {
                auto *list = dialog->findChild<QListWidget *>("List1");
                const auto found = list->findItems(remove, Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1);
                list->setCurrentItem(found.first());
                dialog->findChild<QPushButton *>("cmdDelete")->click();
            }
            if (name.isEmpty()) {
                dialog->findChild<QPushButton *>("cmdCancel")->click();
            } else {
                dialog->findChild<QLineEdit *>("txtSeqName")->setText(name);
                dialog->findChild<QPushButton *>("cmdOk")->click();
            }
        });
        window->cmdOpen_Click();
    }

    // What each report says it is about: the test name of its header and the step time of its first
    // data row; "" for a report that wrote nothing. Also the shear rate of the first row (detail, brief).
    struct Reported {
        QString name;
        double firstTime = -1;
        double firstShearRate = -1;
        bool operator==(const Reported &) const = default;
    };
    Reported textReport()
    {
        const QString path = dir.file(QStringLiteral("report.csv"));
        QFile::remove(path);
        prompts.fileAnswers = {path};
        window->menureport_Click();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        Reported r;
        r.name = lines.value(2).section(QLatin1Char(','), 1);
        if (lines.size() > 11 && !lines[11].isEmpty())
            r.firstTime = lines[11].section(QLatin1Char(','), 1, 1).toDouble();
        return r;
    }
    Reported workbook(bool brief)
    {
        const QString path = dir.file(brief ? QStringLiteral("brief.xlsx") : QStringLiteral("detail.xlsx"));
        QFile::remove(path);
        prompts.fileAnswers = {path};
        window->findChild<QPushButton *>(brief ? "cmdBrief" : "cmdExport")->click();
        if (!QFile::exists(path))
            return {};
        QString error;
        const int row = brief ? 12 : 11;
        const QStringList out = Openpyxl::run(QStringLiteral("import sys, openpyxl\n"
                                                             "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                                             "r = int(sys.argv[2])\n"
                                                             "print(ws['B3'].value)\n"
                                                             "print(ws.cell(row=r, column=2).value)\n"
                                                             "print(ws.cell(row=r, column=5).value)\n"),
                                              {path, QString::number(row)}, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        Reported r;
        r.name = out.value(0);
        r.firstTime = out.value(1) == QLatin1String("None") ? -1 : out.value(1).toDouble();
        r.firstShearRate = out.value(2) == QLatin1String("None") ? -1 : out.value(2).toDouble();
        return r;
    }

    int storedPoints()
    {
        QSqlQuery q(db.connection());
        q.exec("SELECT count(*) FROM TestResult");
        q.next();
        return q.value(0).toInt();
    }

    TempDir dir;
    Database db;
    ProgramState state;
    ScriptedPrompts prompts;
    VirtualClock clock;
    PortMap ports;
    AppContext ctx;
    std::unique_ptr<frmMain> window;
    MainController *controller = nullptr;
};

} // namespace

TEST_F(MainControllerTest, RetrieveNamesStoresAndShowsTheTest)
{
    answerRelatedDialog(QStringLiteral("Mud \"A\" 'retrieved'"), true);
    window->cmdRetrieve_Click();
    finishRetrieve();
    EXPECT_EQ(storedPoints(), 2);
    EXPECT_EQ(state.CurrentTestName, QStringLiteral("Mud \"A\" 'retrieved'"));
    EXPECT_FALSE(state.NewTestMode);
    EXPECT_EQ(controller->grid().rowCount(), 2);
    EXPECT_EQ(controller->openTestId(), TestLibrary(db.connection()).find(state.CurrentTestName)->testId);
    EXPECT_TRUE(window->findChild<QPushButton *>("RelatedInfo")->isEnabled());
    EXPECT_TRUE(prompts.messageTexts().isEmpty()) << prompts.messageTexts().join("|").toStdString();
}

// The database held by another program when the retrieved readings are stored: the window goes on
// answering, the instrument commands wait, and the readings are stored once the database takes them.
TEST_F(MainControllerTest, ARetrievedTestTheDatabaseRefusesAtFirstIsStoredOnALaterTry)
{
    QSqlQuery(db.connection()).exec(QStringLiteral("PRAGMA busy_timeout = 100")); // keep the test short
    Connection other;
    ASSERT_TRUE(other.open(db.path(), 100));
    QTimer::singleShot(0, [&other] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        dialog->findChild<QLineEdit *>("txtTestName")->setText(QStringLiteral("Held"));
        dialog->findChild<QPushButton *>("cmdok")->click(); // the test's row is stored
        ASSERT_TRUE(QSqlQuery(other.db()).exec(QStringLiteral("BEGIN IMMEDIATE")));
    });
    window->cmdRetrieve_Click();
    ASSERT_TRUE(clock.runUntil([this] { return controller->storingRetrieved(); }));
    EXPECT_EQ(storedPoints(), 0);
    auto *retrieveButton = window->findChild<QPushButton *>("cmdRetrieve");
    EXPECT_FALSE(retrieveButton->isEnabled()) << "no second exchange while the readings wait";
    EXPECT_TRUE(window->findChild<QPushButton *>("cmdOpen")->isEnabled()) << "the rest of the window answers";

    ASSERT_TRUE(QSqlQuery(other.db()).exec(QStringLiteral("COMMIT")));
    finishRetrieve();
    EXPECT_EQ(storedPoints(), 2);
    EXPECT_EQ(state.CurrentTestName, QStringLiteral("Held"));
    EXPECT_EQ(controller->grid().rowCount(), 2);
    EXPECT_TRUE(retrieveButton->isEnabled());
    EXPECT_TRUE(prompts.messageTexts().isEmpty()) << prompts.messageTexts().join("|").toStdString();
}

// Cancelling the naming of a retrieved test asks first; No names it again, Yes discards the readings and
// the status says so (not that the retrieve succeeded).
TEST_F(MainControllerTest, CancelInTheNamingDialogAsksAndOnlyYesDiscardsTheReadings)
{
    prompts.messageAnswers = {MsgAnswer::No, MsgAnswer::Yes};
    const auto cancel = [] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        ASSERT_EQ(dialog->objectName(), "frmRelated");
        dialog->findChild<QPushButton *>("cmdCancel")->click();
    };
    int namings = 0;
    QTimer::singleShot(0, [&] {
        ++namings;
        cancel();
        QTimer::singleShot(0, [&] { // the dialog again, after No
            ++namings;
            cancel();
        });
    });
    window->MenuFileRetrieve_Click();
    finishRetrieve();
    EXPECT_EQ(namings, 2);
    ASSERT_EQ(prompts.records.size(), 2);
    for (const PromptRecord &asked : prompts.records) {
        EXPECT_EQ(asked.text, QStringLiteral("Discard the 2 readings retrieved from the K7100?"));
        EXPECT_EQ(asked.buttons, MsgButtons::YesNoDefaultNo);
    }
    EXPECT_EQ(window->statusPanel(QStringLiteral("Status"))->text(), MainController::discardedStatus());
    EXPECT_EQ(storedPoints(), 0);
    EXPECT_TRUE(state.CurrentTestName.isEmpty());
    EXPECT_FALSE(window->findChild<QPushButton *>("RelatedInfo")->isEnabled());
    QSqlQuery q(db.connection());
    q.exec("SELECT count(*) FROM RelatedInfo");
    q.next();
    EXPECT_EQ(q.value(0).toInt(), 0);
}

// Related Information on the open test with a new name renames it; the windows follow the new name.
TEST_F(MainControllerTest, ANewNameInRelatedInformationRenamesTheOpenTest)
{
    answerRelatedDialog(QStringLiteral("T1"), true);
    window->cmdRetrieve_Click();
    finishRetrieve();
    ASSERT_EQ(state.CurrentTestName, QStringLiteral("T1"));
    answerRelatedDialog(QStringLiteral("T1 hot rolled"), true);
    window->findChild<QPushButton *>("RelatedInfo")->click();
    EXPECT_EQ(state.CurrentTestName, QStringLiteral("T1 hot rolled"));
    EXPECT_EQ(controller->chart().model().subtitle(), QStringLiteral("T1 hot rolled"));
    EXPECT_TRUE(TestLibrary(db.connection()).find(QStringLiteral("T1 hot rolled")).has_value());
    EXPECT_FALSE(TestLibrary(db.connection()).find(QStringLiteral("T1")).has_value());
    EXPECT_EQ(storedPoints(), 2) << "the readings stay with the renamed test";
}

TEST_F(MainControllerTest, NoToDiscardingReturnsToTheNamingAndTheReadingsAreStored)
{
    prompts.messageAnswers = {MsgAnswer::No};
    QTimer::singleShot(0, [this] {
        QApplication::activeModalWidget()->findChild<QPushButton *>("cmdCancel")->click();
        answerRelatedDialog(QStringLiteral("Kept"), true);
    });
    window->cmdRetrieve_Click();
    finishRetrieve();
    EXPECT_EQ(prompts.messageTexts(), QStringList{"Discard the 2 readings retrieved from the K7100?"});
    EXPECT_EQ(storedPoints(), 2);
    EXPECT_EQ(state.CurrentTestName, QStringLiteral("Kept"));
}

TEST_F(MainControllerTest, ActivationAfterAUnitChangeRedrawsTheOpenTestOnly)
{
    answerRelatedDialog(QStringLiteral("T1"), true);
    window->cmdRetrieve_Click();
    finishRetrieve();
    const QString eiHeader = controller->grid().headerData(2, Qt::Horizontal).toString();
    const QString eiStress = controller->grid().data(controller->grid().index(0, 5)).toString();

    state.UnitSystem = UnitsSI;
    window->Form_Activate(); // UnitsChanged not set: nothing is redrawn
    EXPECT_EQ(controller->grid().data(controller->grid().index(0, 5)).toString(), eiStress);

    EXPECT_EQ(controller->chart().model().subtitle(), QStringLiteral("T1"));
    window->noteUnitsChanged();
    window->Form_Activate();
    EXPECT_FALSE(window->unitsChanged());
    EXPECT_EQ(controller->chart().model().subtitle(), QString()) << "the reload's reset leaves no subtitle";
    EXPECT_FALSE(state.NewTestMode) << "the reloaded test is the one the dialogs edit";
    EXPECT_NE(controller->grid().headerData(2, Qt::Horizontal).toString(), eiHeader);
    EXPECT_NE(controller->grid().data(controller->grid().index(0, 5)).toString(), eiStress);
    EXPECT_EQ(controller->grid().rowCount(), 2);
}

TEST_F(MainControllerTest, ExitWithTheLoggingScreenOpenEndsTheProgramAndClosesIt)
{
    window->show();
    window->DirectLog_Click();
    QPointer<QWidget> logging = controller->directLogScreen();
    ASSERT_TRUE(logging && logging->isVisible());
    QSignalSpy ended(window.get(), &frmMain::programEnded);

    prompts.messageAnswers = {MsgAnswer::Yes};
    window->cmdExit_Click();
    ASSERT_EQ(prompts.messageTexts(), QStringList{QStringLiteral("Are you sure you want to exit?")});
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!logging || !logging->isVisible()) << "the logging screen went with the program";
}

TEST_F(MainControllerTest, ReportButtonAndToolbarReportDoNothingWhileTheMenuWritesTheTextReport)
{
    answerRelatedDialog(QStringLiteral("T1"), true);
    window->cmdRetrieve_Click();
    finishRetrieve();
    prompts.clear();

    window->findChild<QPushButton *>("cmdReport")->click();
    window->Toolbar1_ButtonClick(QStringLiteral("Report"));
    EXPECT_TRUE(prompts.records.isEmpty());

    prompts.fileAnswers = {dir.file("t1.csv")};
    window->menureport_Click();
    EXPECT_TRUE(QFile::exists(dir.file("t1.csv")));
}

TEST_F(MainControllerTest, FileMenuCarriesTheDatabaseCommandsAfterOpenAndRetrieve)
{
    QMenu *file = window->menuBar()->findChild<QMenu *>("MenuFile");
    ASSERT_NE(file, nullptr);
    QStringList names;
    QStringList captions;
    for (QAction *a : file->actions()) {
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        if (!a->isSeparator())
            captions << a->text();
    }
    EXPECT_EQ(names,
              QStringList({"MenuFileOpen",
                           "MenuFileRetrieve",
                           "-",
                           "MenuFileImport",
                           "MenuFileCheck",
                           "MenuFileBackup",
                           "-",
                           "MenuFileRename",
                           "MenuFileDeleted",
                           "MenuFileCalibrationHistory",
                           "MenuFileAudit",
                           "-",
                           "menureport",
                           "MenuFilePdf",
                           "MenuFileRheology",
                           "MenuFileCompare",
                           "MenuFilePrint",
                           "-",
                           "MenuSetup",
                           "menureset",
                           "-",
                           "MenuFileExit"}));
    EXPECT_TRUE(captions.contains("Compare &Tests..."));
    EXPECT_TRUE(captions.contains("&Import Recovered Test..."));
    EXPECT_TRUE(captions.contains("&Check Database"));
    EXPECT_TRUE(captions.contains("&Back Up Database..."));
    for (const char *caption : {"Re&name Test...", "De&leted Tests...", "Calibration Histor&y...", "A&udit Log..."})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << caption;

    // Each runs its command: Check Database tells the result, Back Up asks for a file first.
    auto entry = [file](const char *name) {
        for (QAction *a : file->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return static_cast<QAction *>(nullptr);
    };
    entry("MenuFileCheck")->trigger();
    ASSERT_NE(prompts.lastMessage(), nullptr);
    EXPECT_EQ(prompts.lastMessage()->title, "Check Database");
    EXPECT_TRUE(prompts.lastMessage()->text.contains("is in good order"));
    prompts.clear();
    entry("MenuFileBackup")->trigger();
    ASSERT_EQ(prompts.records.size(), 1) << "the file dialog, cancelled: nothing else happens";
    EXPECT_EQ(prompts.records[0].kind, PromptRecord::SaveFile);
    prompts.clear();
    entry("MenuFileImport")->trigger();
    ASSERT_EQ(prompts.records.size(), 1);
    EXPECT_EQ(prompts.records[0].kind, PromptRecord::OpenFile);
}

// "The open test" is one thing: whatever was opened, cancelled, retrieved or deleted before, the grid,
// the related information and all three reports are of the test shown, its header over its own readings.
TEST_F(MainControllerTest, EveryReportIsOfTheTestShownThroughOpenCancelRetrieveAndDelete)
{
    addTest(3, QStringLiteral("A"), 1, {{1, 11, 300, 100}, {1, 12, 300, 101}});
    addTest(4, QStringLiteral("C"), 1, {{1, 21, 300, 100}});
    const Reported openedA{QStringLiteral("A"), 11};
    const Reported retrievedB{QStringLiteral("B"), 30}; // the fake instrument's first record is at 30 s
    const Reported none{};

    struct Case {
        const char *sequence;
        std::function<void()> steps;
        QString shown; // CurrentTestName afterwards
        int gridRows;
        Reported expected;
        double briefTime; // the brief workbook's row is the step's last reading
    };
    const Case cases[] = {
        {"open A, retrieve B, cancel an open",
         [&] {
             openThroughDialog(QStringLiteral("A"));
             answerRelatedDialog(QStringLiteral("B"), true);
             window->cmdRetrieve_Click();
             finishRetrieve();
             openThroughDialog(QString());
         },
         QStringLiteral("B"), 2, retrievedB, 60},
        {"then open A", [&] { openThroughDialog(QStringLiteral("A")); }, QStringLiteral("A"), 2, openedA, 12},
        {"open A, delete another test in the dialog and cancel",
         [&] { openThroughDialog(QString(), QStringLiteral("C")); }, QStringLiteral("A"), 2, openedA, 12},
        {"delete the open test A in the dialog and cancel: nothing is open any more",
         [&] { openThroughDialog(QString(), QStringLiteral("A")); }, QString(), 0, none, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sequence);
        c.steps();
        EXPECT_EQ(state.CurrentTestName, c.shown);
        EXPECT_EQ(controller->grid().rowCount(), c.gridRows);
        EXPECT_EQ(window->findChild<QPushButton *>("RelatedInfo")->isEnabled(), c.gridRows > 0);
        const Reported text = textReport();
        EXPECT_EQ(text.name, c.expected.name);
        EXPECT_EQ(text.firstTime, c.expected.firstTime);
        for (const bool brief : {false, true}) {
            SCOPED_TRACE(brief ? "brief workbook" : "detailed workbook");
            const Reported book = workbook(brief);
            EXPECT_EQ(book.name, c.expected.name);
            EXPECT_EQ(book.firstTime, brief ? c.briefTime : c.expected.firstTime);
        }
    }
}

// Naming a custom real-time test (which sets the custom factors) and overlaying another test leave the
// open test as it was read: the brief workbook converts its rows as the grid and the detailed one did.
TEST_F(MainControllerTest, RealTimeNamingAndOverlayDoNotChangeHowTheOpenTestIsReported)
{
    // Stored without a rotor-bob code (0), as early tests were: read with the R1-B1 factors and the kind
    // of rotor-bob the program had when it was opened (standard here): 300 rpm is 510.69 1/s.
    addTest(3, QStringLiteral("A"), 0, {{1, 11, 300, 100}});
    addTest(4, QStringLiteral("Other"), 1, {{1, 21, 300, 100}, {1, 22, 300, 100}});
    openThroughDialog(QStringLiteral("A"));
    const Reported expected{QStringLiteral("A"), 11, 510.69};
    ASSERT_EQ(workbook(false), expected);

    state.SequenceSent = true;
    window->cmdRealTime_Click();
    QWidget *screen = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmRealTime" && w->isVisible())
            screen = w;
    ASSERT_TRUE(screen);
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        ASSERT_EQ(dialog->objectName(), "frmRealRelated");
        dialog->findChild<QLineEdit *>("txtTestName")->setText("Real-time custom");
        dialog->findChild<QAbstractButton *>("Option2")->click();
        dialog->findChild<QLineEdit *>("txtStressFactor")->setText("2");
        dialog->findChild<QLineEdit *>("txtRateFactor")->setText("0.5");
        dialog->findChild<QPushButton *>("cmdOk")->click();
    });
    screen->findChild<QPushButton *>("cmdSaveAs")->click();
    ASSERT_TRUE(state.CustomRB);
    screen->findChild<QPushButton *>("cmdReturn")->click();

    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        auto *list = dialog->findChild<QListWidget *>("List1");
        list->setCurrentItem(list->findItems("Other", Qt::MatchExactly).value(0));
        dialog->findChild<QPushButton *>("cmdOk")->click();
    });
    window->cmdOverlap_Click();
    EXPECT_EQ(controller->chart().builder().seriesCount(), 2);

    EXPECT_EQ(state.CurrentTestName, QStringLiteral("A"));
    EXPECT_EQ(workbook(false), expected);
    EXPECT_EQ(workbook(true), expected);
    EXPECT_EQ(textReport(), (Reported{QStringLiteral("A"), 11}));
}

// A stored test without readings is drawn as an empty chart with room for no point, so an overlay on it
// is drawn and told to have too many points instead of doing nothing.
TEST_F(MainControllerTest, OverlayOnAnOpenedTestWithoutReadingsIsDrawnAndTold)
{
    addTest(3, QStringLiteral("Empty"), 1, {});
    addTest(4, QStringLiteral("Full"), 1, {{1, 21, 300, 100}, {1, 22, 300, 100}});
    openThroughDialog(QStringLiteral("Empty"));
    EXPECT_TRUE(controller->chart().builder().isDrawn());
    EXPECT_EQ(controller->chart().builder().pointCount(), 0);
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        auto *list = dialog->findChild<QListWidget *>("List1");
        list->setCurrentItem(list->findItems("Full", Qt::MatchExactly).value(0));
        dialog->findChild<QPushButton *>("cmdOk")->click();
    });
    prompts.clear();
    window->cmdOverlap_Click();
    EXPECT_EQ(controller->chart().builder().seriesCount(), 2);
    EXPECT_EQ(prompts.messageTexts(),
              QStringList{QStringLiteral("Last opened test has more data points than the first one.  Please open "
                                         "the one with the most sample points first, then overlay others.")});
}

// The reports print the sample time as the dialogs show it, not in its stored form.
TEST_F(MainControllerTest, ReportsPrintTheSampleTimeAsTheDialogsShowIt)
{
    addTest(3, QStringLiteral("A"), 1, {{1, 11, 300, 100}});
    openThroughDialog(QStringLiteral("A"));
    const QString path = dir.file(QStringLiteral("report.csv"));
    prompts.fileAnswers = {path};
    window->menureport_Click();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("\r\nSample Time:  ,2024-05-06 07:08:09\r\n"));

    for (const char *button : {"cmdExport", "cmdBrief"}) {
        SCOPED_TRACE(button);
        const QString book = dir.file(QStringLiteral("%1.xlsx").arg(QLatin1String(button)));
        prompts.fileAnswers = {book};
        window->findChild<QPushButton *>(button)->click();
        QString error;
        const QStringList out =
            Openpyxl::run(QStringLiteral("import sys, openpyxl\n"
                                         "print(openpyxl.load_workbook(sys.argv[1]).active['B5'].value)\n"),
                          {book}, &error);
        EXPECT_EQ(out, QStringList{QStringLiteral("2024-05-06 07:08:09")}) << error.toStdString();
    }
}

// The rotor-bob fitted to the instrument is the setup screen's; a test opened in the main window is read
// with its own and changes nothing the setup screen, the step dialogs or a run compute with.
TEST_F(MainControllerTest, AStepEditedAfterOpeningATestOfAnotherRotorBobIsStoredAtTheSpeedTheTableShows)
{
    SequenceLibrary(db.connection()).create(QStringLiteral("Flow"), 2, {{1, 60, 120, 100, 10}});
    addTest(5, QStringLiteral("R1-B1 mud"), 1, {{1, 30, 300, 150}});

    window->cmdSetup_Click();
    frmSetup *setup = controller->setupScreen();
    ASSERT_TRUE(setup);
    auto *rotorBob = setup->findChild<QComboBox *>("cmbRbselect");
    const int r2b1 = rotorBob->findText(QStringLiteral("R2-B1"));
    rotorBob->setCurrentIndex(r2b1);
    emit rotorBob->activated(r2b1);
    auto *steps = setup->findChild<QTableWidget *>("MSFlexGrid1");
    ASSERT_EQ(steps->item(0, 4)->text(), QStringLiteral("542.18")); // 100 rpm x 1.7023 x 3.185
    setup->findChild<QPushButton *>("cmdReturn")->click();

    openThroughDialog(QStringLiteral("R1-B1 mud"));
    ASSERT_EQ(controller->grid().rowCount(), 1);
    // The open test shows its own shear rate: 300 rpm with R1-B1.
    EXPECT_EQ(controller->grid().data(controller->grid().index(0, ResultRow::ShearRate)).toString(),
              QStringLiteral("510.69"));

    window->cmdSetup_Click();
    EXPECT_EQ(rotorBob->currentText(), QStringLiteral("R2-B1"));
    EXPECT_EQ(steps->item(0, 4)->text(), QStringLiteral("542.18"));
    steps->setCurrentCell(0, 0);
    // The operator types the shear rate the table shows; the dialog works out the speed from it.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        ASSERT_EQ(dialog->objectName(), "frmAddEditStep");
        auto *shearRate = dialog->findChild<QLineEdit *>("txtShearrate");
        shearRate->setText(QStringLiteral("542.18"));
        emit shearRate->editingFinished();
        dialog->findChild<QPushButton *>("cmdOk")->click();
    });
    setup->findChild<QPushButton *>("cmdEditStep")->click();
    const QList<SequenceStep> stored = SequenceLibrary(db.connection()).steps(1);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_NEAR(stored[0].speed, 100.0, 0.01);
    EXPECT_EQ(steps->item(0, 3)->text(), QStringLiteral("100.00"));
}

TEST_F(MainControllerTest, TheRealTimeScreenComputesWithTheRotorBobSentNotWithTheOpenTests)
{
    SequenceLibrary(db.connection()).create(QStringLiteral("Flow"), 1, {{1, 60, 120, 300, 10}});
    addTest(5, QStringLiteral("R1-B5 mud"), 5, {{1, 30, 300, 150}});

    window->cmdSetup_Click();
    frmSetup *setup = controller->setupScreen();
    ASSERT_TRUE(setup);
    ASSERT_EQ(setup->findChild<QComboBox *>("cmbRbselect")->currentText(), QStringLiteral("R1-B1"));
    setup->findChild<QPushButton *>("cmdReturn")->click();

    openThroughDialog(QStringLiteral("R1-B5 mud"));
    ASSERT_EQ(controller->grid().rowCount(), 1);
    EXPECT_EQ(controller->grid().data(controller->grid().index(0, ResultRow::ShearRate)).toString(),
              QStringLiteral("255.09"));

    // The sequence is sent with R1-B1 as the setup screen shows, and the run computes with R1-B1.
    window->cmdSetup_Click();
    EXPECT_EQ(setup->findChild<QComboBox *>("cmbRbselect")->currentText(), QStringLiteral("R1-B1"));
    state.SequenceSent = true;
    setup->findChild<QPushButton *>("cmdReturn")->click();
    window->cmdRealTime_Click();
    auto *screen = QApplication::topLevelWidgets().value(0);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmRealTime") && w->isVisible())
            screen = w;
    ASSERT_EQ(screen->objectName(), QStringLiteral("frmRealTime"));
    auto *sequence = screen->findChild<QTableWidget *>("MSFlexGrid1");
    ASSERT_EQ(sequence->rowCount(), 1);
    EXPECT_EQ(sequence->item(0, 4)->text(), QStringLiteral("510.69")); // 300 rpm x 1.7023 with R1-B1
    EXPECT_EQ(RunFactors::fromState(state).rateFactor, 1.0);
    screen->close();
}

// Retrieve returns at once: while it talks to the instrument the status reads so and the instrument
// commands are disabled, the rest of the window answers; naming and storing follow its end.
TEST_F(MainControllerTest, RetrieveRunsWithoutBlockingAndLocksOnlyTheInstrumentCommands)
{
    const QStringList locked = {"cmdRetrieve", "cmdStartTest", "cmdStopTest",
                                "cmdRealTime", "cmdSetup",     "cmdCalicheck"};
    window->cmdRetrieve_Click();
    clock.advance(0.5); // byte 8 out, its reply in, still within the quiet times
    ASSERT_TRUE(controller->exchangeRunning());
    EXPECT_EQ(window->statusPanel("Status")->text(), QStringLiteral("Retrieving Data From K7100 ..."));
    for (const QString &name : locked)
        EXPECT_FALSE(window->findChild<QPushButton *>(name)->isEnabled()) << name.toStdString();
    EXPECT_TRUE(window->findChild<QPushButton *>("cmdOpen")->isEnabled());
    EXPECT_EQ(storedPoints(), 0);

    answerRelatedDialog(QStringLiteral("Later"), true);
    finishRetrieve();
    EXPECT_EQ(storedPoints(), 2);
    EXPECT_EQ(state.CurrentTestName, QStringLiteral("Later"));
    for (const QString &name : locked)
        EXPECT_TRUE(window->findChild<QPushButton *>(name)->isEnabled()) << name.toStdString();
    EXPECT_TRUE(prompts.messageTexts().isEmpty()) << prompts.messageTexts().join("|").toStdString();
}
