#include "reports/ReportCommands.h"
#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "platform/LongWork.h"
#include "reports/DetailReport.h"
#include "reports/TextReport.h"
#include "results/DerivedValues.h"
#include "results/ResultQuery.h"
#include "store/Database.h"
#include "tests/reports/ReportFixtures.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OtherThreadWork.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Keeps the filter each save dialog was shown with.
class FilterRecordingPrompts : public ScriptedPrompts {
public:
    // One entry per save dialog, in the order the dialogs were shown, so index 0 is the first
    // dialog.
    QStringList filters;
    QStringList selectedFilters;
    QString saveFileName(const QString &title, const QString &proposed, const QString &filter,
                         const QString &selectedFilter = QString()) override
    {
        filters << filter;
        selectedFilters << selectedFilter;
        // Hands back the scripted answer, so recording the filters does not change what the
        // command receives.
        return ScriptedPrompts::saveFileName(title, proposed, filter, selectedFilter);
    }
};

class ReportCommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT failure here stops the test before any command runs against a database that
        // did not open.
        ASSERT_TRUE(database.open(dir.file(Database::defaultFileName())));
        ctx.state = &state;
        ctx.prompts = &prompts;
        ctx.database = &database;
        ctx.workDir = dir.path();
        // Step 1 has rows at 30 s and 60 s and step 2 one row at 30 s, all stored with rotor-bob
        // 2.
        addTest(5, QStringLiteral("Mud A-12"), 2,
                {{1, 30, 100, 300, 100}, {1, 60, 100, 300, 120}, {2, 30, 100, 600, 200}});
        // Makes the stored test the open one; the commands check this name before they do
        // anything.
        state.CurrentTestName = QStringLiteral("Mud A-12");
    }

    // points: step, time, temperature (degF), speed (rpm), stress (dyn/cm2)
    void addTest(int id, const QString &name, double rbfactor, std::initializer_list<std::array<double, 5>> points)
    {
        // Writes one RelatedInfo row and one TestResult row per point. The last RelatedInfo value
        // is null, which the reports show as a missing description.
        QSqlQuery q(database.connection());
        q.prepare(QStringLiteral("INSERT INTO RelatedInfo VALUES (?, ?, ?, ?, ?, ?)"));
        for (const QVariant &v :
             {QVariant(id), QVariant(name), QVariant(QStringLiteral("WBM")),
              QVariant(QStringLiteral("2024-03-14 10:30")), QVariant(QStringLiteral("Lab")), QVariant()})
            q.addBindValue(v);
        ASSERT_TRUE(q.exec());
        for (const auto &p : points) {
            // Binds the id, the five point values, a constant 0.0 and the rotor-bob, in the
            // table's column order.
            q.prepare(QStringLiteral("INSERT INTO TestResult VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
            for (double v : {double(id), p[0], p[1], p[2], p[3], p[4], 0.0, rbfactor})
                q.addBindValue(v);
            ASSERT_TRUE(q.exec());
        }
    }

    // The conversion the grid load of the open test leaves (its own stored rotor-bob, the state's units).
    ResultConversion openedConversion()
    {
        // Runs the query on a copy, so the fixture's state stays as the test set it and only the
        // conversion comes back.
        ProgramState opening = state;
        ResultQuery query(database.connection(), opening);
        query.dosql();
        return query.openedConversion();
    }

    QList<PromptRecord> recordsOf(PromptRecord::Kind kind) const
    {
        // Keeps the recorded order, so index 0 is the first prompt of that kind.
        QList<PromptRecord> out;
        for (const auto &r : prompts.records)
            if (r.kind == kind)
                out << r;
        return out;
    }

    TempDir dir;
    Database database;
    ProgramState state;
    FilterRecordingPrompts prompts;
    AppContext ctx;
    // Declared after ctx, so ctx is already built when the commands are constructed; SetUp fills
    // ctx's fields later.
    ReportCommands commands{ctx};
    // Left empty for exports whose derived cells are not under test.
    DerivedValues noDerived;
};

// The user presses Cancel in the progress window before the report has got anywhere.
struct CancelledWork : LongWork {
    QStringList labels;
    QList<Stop> stops;
    // Records the label and stop mode, then runs the work on the calling thread with a stop
    // already requested. It reports an outcome that did not succeed, as a Cancel press would.
    void start(const QString &label, Stop stop, Work work, Done done) override
    {
        labels << label;
        stops << stop;
        WorkProgress progress;
        progress.requestStop();
        work(progress);
        if (done)
            done(Outcome{false, {}});
    }
};

// Files in the folder besides the database and its journal.
QStringList otherFiles(const QString &dir)
{
    // Hidden files are listed too, so a leftover temporary file is caught. Every name that starts
    // with the database file name is skipped, which covers its journal files.
    QStringList out;
    for (const QString &f : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        if (!f.startsWith(Database::defaultFileName()))
            out << f;
    return out;
}

} // namespace

// Each command must return before any prompt, both when no test is open and when the id has no
// stored information (99).
TEST_F(ReportCommandsTest, noOpenTest_orItsInformationGone_eachCommandDoesNothing)
{
    const ResultTable rows = ReportFixtures::eiRows();
    struct Case {
        const char *what;
        QString testName;
        int testId;
    };
    const Case cases[] = {{"no test open", QString(), 5}, {"related information gone", "Mud A-12", 99}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        state.CurrentTestName = c.testName;
        prompts.clear();
        // Answers are queued so that a command which did ask would also write a file, making the
        // failure visible on disk.
        prompts.fileAnswers = {dir.file("a.xlsx"), dir.file("b.xlsx"), dir.file("c.csv")};
        commands.exportDetail(c.testId, rows, noDerived);
        commands.exportBrief(c.testId, openedConversion());
        commands.writeTextReport(c.testId, rows);
        EXPECT_TRUE(prompts.records.isEmpty());
        EXPECT_TRUE(otherFiles(dir.path()).isEmpty());
    }
}

TEST_F(ReportCommandsTest, textReport_writesTheFile_andProposesTheLastNameNextTime)
{
    const ResultTable rows = ReportFixtures::eiRows();
    const QString path = dir.file(QStringLiteral("report.csv"));
    prompts.fileAnswers = {path, path};
    commands.writeTextReport(5, rows);

    const QByteArray written = readFile(path);
    // The file uses CRLF line ends, and a null description is written as the word Null.
    EXPECT_TRUE(written.startsWith("Test Report of K7100DAQ.\r\n\r\nTest Name:,Mud A-12\r\nFluid ID:     ,WBM\r\n"));
    EXPECT_TRUE(written.contains("\r\nDescription:   ,Null\r\n"));
    EXPECT_TRUE(written.endsWith("3,85.,121.5,5.11,3.,9.5,929.99,9.75,1.,8.9,9.136\r\n"));
    EXPECT_TRUE(prompts.messageTexts().isEmpty());

    commands.writeTextReport(5, rows);
    const auto dialogs = recordsOf(PromptRecord::SaveFile);
    ASSERT_EQ(dialogs.size(), 2);
    // The first dialog proposes no name; the second proposes the path saved last time.
    EXPECT_EQ(dialogs[0].text, QString());
    EXPECT_EQ(dialogs[1].text, path);
    EXPECT_EQ(prompts.filters[0], QStringLiteral("All Files (*.*);;Text Files(*.csv)"));
    EXPECT_EQ(prompts.selectedFilters[0], QStringLiteral("Text Files(*.csv)"));

    // A name typed without an extension gets ".csv"; one with an extension keeps it.
    prompts.fileAnswers = {dir.file(QStringLiteral("plain")), dir.file(QStringLiteral("kept.txt"))};
    commands.writeTextReport(5, rows);
    commands.writeTextReport(5, rows);
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("plain.csv"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("plain"))));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("kept.txt"))));
}

// Each way of not saving shows one Ok message titled K7100DAQ, and a file saved earlier under
// another name keeps its bytes.
TEST_F(ReportCommandsTest, textReport_cancelOrFailure_showsOneMessage_andKeepsAnEarlierFile)
{
    const QString kept = dir.file(QStringLiteral("kept.csv"));
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier report");
    }
    struct Case {
        const char *what;
        QString answer;
        QString message; // "" for any non-empty description
    };
    const Case cases[] = {
        {"cancelled", QString(), QStringLiteral("Cancel was selected.")},
        {"folder missing", dir.file(QStringLiteral("missing/r.csv")), QString()},
        {"a folder's name", dir.path(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        prompts.fileAnswers = {c.answer};
        commands.writeTextReport(5, ReportFixtures::eiRows());
        const auto messages = recordsOf(PromptRecord::Message);
        ASSERT_EQ(messages.size(), 1);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(messages[0].text, c.message);
        }
        EXPECT_FALSE(messages[0].text.isEmpty());
        EXPECT_EQ(messages[0].title, QStringLiteral("K7100DAQ"));
        EXPECT_EQ(messages[0].buttons, MsgButtons::Ok);
        EXPECT_EQ(readFile(kept), QByteArray("earlier report"));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("missing"))));
}

TEST_F(ReportCommandsTest, detailExport_savesUnderTheChosenName_thenOpensItOnTheDesktop)
{
    // "chosen" has no extension, so the workbook is saved as chosen.xlsx.
    prompts.fileAnswers = {dir.file(QStringLiteral("chosen"))};
    commands.exportDetail(5, ReportFixtures::eiRows(), noDerived);

    const QString written = dir.file(QStringLiteral("chosen.xlsx"));
    // An xlsx file is a ZIP archive, so a written workbook starts with the ZIP signature "PK".
    EXPECT_TRUE(readFile(written).startsWith("PK"));
    const auto dialogs = recordsOf(PromptRecord::SaveFile);
    ASSERT_EQ(dialogs.size(), 1);
    // The proposed name is the test name plus ".xlsx" in the work folder.
    EXPECT_EQ(dialogs[0].text, QDir(dir.path()).filePath(QStringLiteral("Mud A-12.xlsx")));
    EXPECT_TRUE(prompts.filters[0].contains(QStringLiteral("(*.xlsx)")));
    const auto opened = recordsOf(PromptRecord::OpenDesktop);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].text, written);
    EXPECT_TRUE(prompts.messageTexts().isEmpty());
}

// The detail and brief exports are run through the same two failure cases.
TEST_F(ReportCommandsTest, spreadsheetExports_cancelledWritesNothing_failureIsOneMessageAndNothingOpens)
{
    for (const bool briefReport : {false, true}) {
        SCOPED_TRACE(briefReport ? "brief" : "detail");
        auto run = [&] {
            if (briefReport)
                commands.exportBrief(5, openedConversion());
            else
                commands.exportDetail(5, ReportFixtures::eiRows(), noDerived);
        };
        prompts.clear();
        prompts.fileAnswers = {QString()};
        run();
        // Cancelling the dialog leaves only the dialog's own record: no message and no file.
        EXPECT_EQ(prompts.records.size(), 1); // the dialog only

        prompts.clear();
        const QString target = dir.file(QStringLiteral("missing/out.xlsx"));
        prompts.fileAnswers = {target};
        run();
        const auto messages = recordsOf(PromptRecord::Message);
        ASSERT_EQ(messages.size(), 1);
        // The message names the target in the platform's own path separators.
        EXPECT_TRUE(messages[0].text.contains(QDir::toNativeSeparators(target)));
        EXPECT_EQ(messages[0].title, QStringLiteral("K7100DAQ"));
        EXPECT_TRUE(recordsOf(PromptRecord::OpenDesktop).isEmpty());
        EXPECT_TRUE(otherFiles(dir.path()).isEmpty());
    }
}

// Characters a file name cannot hold become underscores and trailing dots and spaces are dropped.
// A name with nothing left, such as "...", falls back to "K7100 Test Report".
TEST_F(ReportCommandsTest, proposedName_isTheTestNameMadeSafeForAFile)
{
    struct Case {
        QString testName;
        QString file;
    };
    const Case cases[] = {
        {"Mud A-12", "Mud A-12.xlsx"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j.xlsx"},
        {"trailing. ", "trailing.xlsx"},
        {"...", "K7100 Test Report.xlsx"},
    };
    for (const Case &c : cases) {
        // Each case stores its own test under id 50 plus the case's index in the array.
        addTest(50 + int(&c - cases), c.testName, 1, {{1, 10, 100, 3, 5}});
        state.CurrentTestName = c.testName;
        prompts.clear();
        commands.exportBrief(50 + int(&c - cases), openedConversion());
        const auto dialogs = recordsOf(PromptRecord::SaveFile);
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs[0].text, QDir(dir.path()).filePath(c.file)) << c.testName.toStdString();
    }
}

// The rotor-bob state may have moved on since the test was opened (setup screen, naming a custom
// real-time test): the brief report still converts the test's rows the way its grid was loaded.
TEST_F(ReportCommandsTest, briefReport_readsTheOpenTestAfresh_withItsOwnRotorBob)
{
    for (const bool si : {false, true}) {
        SCOPED_TRACE(si ? "SI" : "EI");
        state.UnitSystem = si ? UnitsSI : UnitsEI;
        const ResultConversion opened = openedConversion();
        state.RotorBob = 1;
        state.RateFactor = 1.0f;
        state.StressFactor = 1.0f;
        state.CustomRB = true;
        state.CustomRateFactor = 0.5;
        const auto book = commands.briefWorkbook(5, opened);
        ASSERT_TRUE(book.has_value());
        const auto &s = book->sheets().front();
        // rotor-bob 2: 300 rpm * 1.7023 * 3.185 = 1626.54765 1/s
        EXPECT_EQ(s.numberAt(12, 5), 1626.548);
        // Row 12 is the second result row, 60 s into step 1.
        EXPECT_EQ(s.numberAt(12, 2), 60.0);
        EXPECT_EQ(s.numberAt(12, 4), si ? (100.0 - 32) * 5 / 9.0 : 100.0);
        EXPECT_EQ(s.numberAt(12, 7), si ? 120.0 : 25.063);
        EXPECT_EQ(s.numberAt(13, 1), 2.0);
        // Step 2's total is step 1's last time plus its own time: 60 + 30 = 90.
        EXPECT_EQ(s.numberAt(13, 3), 90.0);
        EXPECT_EQ(s.textAt(3, 2), QStringLiteral("Mud A-12"));
        EXPECT_EQ(s.cell(7, 2), nullptr); // a null description
    }
    // nothing of the program-wide state changed
    EXPECT_EQ(state.RotorBob, 1);
    EXPECT_EQ(state.RateFactor, 1.0f);
    EXPECT_TRUE(state.CustomRB);
}

// Only the 600/300 rpm pair yields a PV, so column 13 holds exactly one number among the data
// rows.
TEST_F(ReportCommandsTest, detailWorkbook_placesTheDerivedValuesOfTheGridLoad)
{
    const ResultTable rows = ReportFixtures::fannSixSpeedRows();
    const DerivedValues derived = DerivedValues::fromResults(rows, UnitsEI);
    const auto book = commands.detailWorkbook(5, rows, derived);
    ASSERT_TRUE(book.has_value());
    const auto &s = book->sheets().front();
    // 600/300 pair: the 300 rpm step's last row is result row 7, sheet row 18
    EXPECT_EQ(s.numberAt(18, 13), 20.0);
    EXPECT_EQ(s.numberAt(18, 14), 20.0);
    int placed = 0;
    for (int r = 11; r <= s.lastRow(); ++r)
        placed += s.numberAt(r, 13).has_value();
    EXPECT_EQ(placed, 1);
}

// A report the user stopped in its progress window: no message, nothing opened, no file or temporary
// left, and an earlier file of the chosen name as it was.
TEST_F(ReportCommandsTest, stoppedReports_leaveNoFile_andAnEarlierFileAsItWas)
{
    CancelledWork work;
    ctx.work = &work;
    struct Case {
        const char *what;
        const char *file;
        std::function<void()> run;
    };
    const ResultTable rows = ReportFixtures::eiRows();
    const Case cases[] = {
        {"detail", "earlier.xlsx", [&] { commands.exportDetail(5, rows, noDerived); }},
        {"brief", "earlier.xlsx", [&] { commands.exportBrief(5, openedConversion()); }},
        {"text", "earlier.csv", [&] { commands.writeTextReport(5, rows); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = dir.file(QString::fromLatin1(c.file));
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("earlier report");
        }
        prompts.clear();
        prompts.fileAnswers = {target};
        work.labels.clear();
        work.stops.clear();
        c.run();
        ASSERT_EQ(work.labels.size(), 1);
        EXPECT_FALSE(work.labels[0].isEmpty());
        EXPECT_EQ(work.stops[0], LongWork::Stop::Offered);
        EXPECT_TRUE(recordsOf(PromptRecord::Message).isEmpty());
        EXPECT_TRUE(recordsOf(PromptRecord::OpenDesktop).isEmpty());
        EXPECT_EQ(readFile(target), QByteArray("earlier report"));
        // Only the earlier file remains, so no temporary file was left behind.
        EXPECT_EQ(otherFiles(dir.path()), QStringList{QString::fromLatin1(c.file)});
        // Removed so that the next case starts with its own earlier file alone.
        QFile::remove(target);
    }
}

// The brief report reads the test afresh on a worker thread through a connection of its own; when that
// connection cannot be opened the user gets one message and no file.
TEST_F(ReportCommandsTest, briefReport_whoseDataCannotBeRead_isOneMessageAndNoFile)
{
    OtherThreadWork work;
    ctx.work = &work;
    const QString target = dir.file(QStringLiteral("brief.xlsx"));
    // Two answers are queued although only one export runs before the prompts are cleared.
    prompts.fileAnswers = {target, target};
    commands.exportBrief(5, openedConversion());
    EXPECT_TRUE(readFile(target).startsWith("PK")) << "read on the worker while the file is there";
    EXPECT_EQ(work.labels, QStringList{QStringLiteral("Writing the brief workbook...")});
    QFile::remove(target);

    const QString path = database.path();
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".moved")));
    ASSERT_TRUE(QDir().mkdir(path));
    prompts.clear();
    prompts.fileAnswers = {target};
    commands.exportBrief(5, openedConversion());
    const auto messages = recordsOf(PromptRecord::Message);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.contains(QDir::toNativeSeparators(target)));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(recordsOf(PromptRecord::OpenDesktop).isEmpty());
}

// Save As pointed at the database, a link to it, its write-ahead log or the settings file is
// refused with one message. For the link, the message names the real database.
TEST_F(ReportCommandsTest, saveAsAimedAtTheDatabaseOrTheSettings_isRefusedWithOneMessage_andChangesNothing)
{
    writeFile(dir.file("initial.txt"), "1\n1\n1\n");
    ASSERT_TRUE(QFile::link(dir.file("K7100.db"), dir.file("link.db")));
    // The checkpoint moves pending log contents into the database file, so its bytes are stable to
    // compare after each case.
    database.checkpoint();
    const QByteArray stored = readFile(dir.file("K7100.db"));
    struct Case {
        const char *answer;
        std::function<void()> command;
        const char *named;
    };
    const Case cases[] = {
        {"K7100.db", [&] { commands.writeTextReport(5, ReportFixtures::eiRows()); }, "the database K7100.db"},
        {"link.db", [&] { commands.writeTextReport(5, ReportFixtures::eiRows()); }, "the database K7100.db"},
        {"K7100.db-wal", [&] { commands.writeTextReport(5, ReportFixtures::eiRows()); }, "K7100.db-wal"},
        {"initial.txt", [&] { commands.writeTextReport(5, ReportFixtures::eiRows()); }, "initial.txt"},
        // The workbooks add ".xlsx" to any other ending; a chosen name that has it already is compared as is.
        {"K7100.db", [&] { commands.exportDetail(5, ReportFixtures::eiRows(), noDerived); }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        prompts.clear();
        prompts.fileAnswers.push_back(dir.file(QString::fromUtf8(c.answer)));
        c.command();
        if (c.named) {
            ASSERT_EQ(prompts.messageTexts().size(), 1);
            EXPECT_TRUE(prompts.messageTexts().first().contains(QString::fromUtf8(c.named)))
                << prompts.messageTexts().first().toStdString();
        }
        EXPECT_EQ(readFile(dir.file("K7100.db")), stored);
        EXPECT_EQ(readFile(dir.file("initial.txt")), "1\n1\n1\n");
    }
    EXPECT_TRUE(QFileInfo::exists(dir.file("K7100.db.xlsx"))); // the workbook went beside the database
}
