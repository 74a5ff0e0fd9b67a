// The commands over the lab's records, run as a user runs them: the built k7100daq in a scratch working
// directory. A test deleted in the database is listed, restored (under its own name or another) and the
// audit trail tells who did what.
#include "store/AuditLog.h"
#include "store/CalibrationRecords.h"
#include "store/Database.h"
#include "store/DeletedTests.h"
#include "store/TestLibrary.h"
#include "tests/app/ProgramRun.h"
#include "tests/support/FannTests.h"
#include "tests/support/Openpyxl.h"
#include "tests/support/PdfText.h"
#include "tests/support/TempDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

class RecordsCommandTest : public ::testing::Test {
protected:
    RecordsCommandTest()
    {
        Database db;
        EXPECT_TRUE(db.open(dir.file(Database::defaultFileName())));
        FannTests::add(db.connection(), 1, QStringLiteral("Mud A"), FannTests::waterBasedMud());
        FannTests::add(db.connection(), 2, QStringLiteral("Mud B"), FannTests::oilBasedMud());
        EXPECT_EQ(TestLibrary(db.connection()).deleteTest(QStringLiteral("Mud A")),
                  TestLibrary::DeleteOutcome::Deleted);
    }

    ProgramResult run(const QStringList &arguments) const { return k7100daq(arguments, dir.path()); }

    TempDir dir;
};

} // namespace

TEST_F(RecordsCommandTest, DeletedListsTheTestAndRestoreBringsItBackWithEveryReading)
{
    const ProgramResult listed = run({"deleted"});
    ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
    const QStringList fields = listed.out.trimmed().split('\t');
    ASSERT_EQ(fields.size(), 6) << listed.out.toStdString();
    EXPECT_EQ(fields[0], "Mud A");
    EXPECT_EQ(fields[4], "24");

    const ProgramResult restored = run({"restore", "mud a"});
    ASSERT_EQ(restored.code, 0) << restored.err.toStdString();
    EXPECT_EQ(restored.out, "Restored Mud A with 24 readings\n");
    EXPECT_TRUE(run({"deleted"}).out.isEmpty());
    EXPECT_TRUE(run({"list"}).out.contains("1\tMud A\t")) << run({"list"}).out.toStdString();

    const ProgramResult again = run({"restore", "Mud A"});
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.err.startsWith("k7100daq: no deleted test named \"Mud A\"")) << again.err.toStdString();
}

TEST_F(RecordsCommandTest, ARestoreUnderATakenNameIsRefusedUntilAnotherNameIsGiven)
{
    {
        Database db;
        ASSERT_TRUE(db.open(dir.file(Database::defaultFileName())));
        FannTests::add(db.connection(), 5, QStringLiteral("MUD A"), FannTests::waterBasedMud());
    }
    const ProgramResult refused = run({"restore", "Mud A"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_EQ(refused.err,
              "k7100daq: a test named \"Mud A\" is stored now; nothing was restored (give another "
              "name with --as)\n");
    const ProgramResult renamed = run({"restore", "Mud A", "--as", "Mud A (first)"});
    ASSERT_EQ(renamed.code, 0) << renamed.err.toStdString();
    EXPECT_EQ(renamed.out, "Restored Mud A (first) with 24 readings\n");
}

TEST_F(RecordsCommandTest, AuditTellsWhoChangedWhatAsTextOrJsonFromADate)
{
    ASSERT_EQ(run({"restore", "Mud A"}).code, 0);
    const ProgramResult text = run({"audit"});
    ASSERT_EQ(text.code, 0) << text.err.toStdString();
    const QStringList lines = text.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << text.out.toStdString();
    EXPECT_EQ(lines[0].split('\t').mid(3), QStringList({"test deleted", "1", "Mud A", "kept among the deleted tests"}));
    EXPECT_EQ(lines[1].split('\t').mid(3), QStringList({"test restored", "1", "Mud A", "restored"}));

    const ProgramResult json = run({"audit", "--json", "--since", "2020-01-01"});
    ASSERT_EQ(json.code, 0) << json.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].toObject()["action"].toString(), "test restored");
    EXPECT_EQ(rows[1].toObject()["objectId"].toInt(), 1);
    EXPECT_FALSE(rows[0].toObject()["user"].toString().isEmpty() && !qEnvironmentVariable("USER").isEmpty());

    EXPECT_TRUE(run({"audit", "--since", "2999-01-01"}).out.isEmpty());
    const ProgramResult badDate = run({"audit", "--since", "someday"});
    EXPECT_EQ(badDate.code, 1);
    EXPECT_EQ(badDate.err, "k7100daq: --since someday is not a date\n");
}

TEST_F(RecordsCommandTest, WrongArgumentsAreUsageErrors)
{
    struct Case {
        QStringList arguments;
        QString error;
    };
    for (const Case &c :
         {Case{{"audit", "Mud A"}, "audit takes no test name"}, Case{{"deleted", "x"}, "deleted takes no test name"},
          Case{{"restore"}, "restore needs a test name"}, Case{{"restore", "x", "--as"}, "--as needs the new name"},
          Case{{"audit", "--as", "y"}, "audit does not take --as"},
          Case{{"deleted", "--json"}, "deleted does not take --json"},
          Case{{"restore", "x", "--si"}, "restore does not take --si"}}) {
        const ProgramResult r = run(c.arguments);
        EXPECT_EQ(r.code, 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("k7100daq: " + c.error)) << r.err.toStdString();
    }
}

// A test states the calibration check that preceded it on its workstation in its JSON, its PDF report and
// its detailed workbook: passed, failed, overdue (passed, but longer ago than the lab's interval) or none.
TEST_F(RecordsCommandTest, ATestStatesItsCalibrationCheckInJsonPdfAndWorkbook)
{
    const QString station = AuditActor::current().workstation;
    // Each test is recorded 100 days after the one before it, its check (if any) some days before it.
    const QDateTime first(QDate(2026, 1, 10), QTime(10, 0, 0));
    struct Case {
        const char *test;
        int daysBefore;      // the check's age when the test was recorded; <0: no check
        double measured;     // at the 100 dyn/cm2 target of a 50 cP fluid
        const char *station; // where the check was made ("": this workstation)
        QString expected;
    };
    const QList<Case> cases = {
        {"Unchecked", -1, 0, "", "none"},
        {"Elsewhere", 1, 100, "another-bench", "none"}, // a check on another workstation says nothing here
        {"Passed", 3, 100, "", "2026-07-26 10:00, passed"},
        {"Failed", 2, 106, "", "2026-11-04 10:00, failed"},
        {"Overdue", 45, 100, "", "2026-12-31 10:00, overdue"},
    };
    {
        Database db;
        ASSERT_TRUE(db.open(dir.file(Database::defaultFileName())));
        int index = 0;
        for (const Case &c : cases) {
            const int testId = 11 + index;
            const QDateTime recorded = first.addDays(100 * index++);
            FannTests::add(db.connection(), testId, QString::fromLatin1(c.test), FannTests::waterBasedMud());
            CalibrationRecords records(db.connection());
            if (c.daysBefore >= 0) {
                CalibrationCheckRecord check;
                check.checkedAt = recorded.addDays(-c.daysBefore);
                check.workstation = *c.station ? QString::fromLatin1(c.station) : station;
                check.fluidViscosity = 50;
                check.completed = true;
                check.readings << CalibrationReadingRecord{0, 100, 117.5, true, c.measured, "", "", {}, false};
                check.judge();
                ASSERT_TRUE(records.store(check).has_value()) << records.lastError().toStdString();
            }
            ASSERT_TRUE(records.linkTest(testId, station, recorded)) << records.lastError().toStdString();
        }
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.test);
        const ProgramResult json = run({"rheology", c.test, "--json"});
        ASSERT_EQ(json.code, 0) << json.err.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(json.out.toUtf8()).object()["calibrationCheck"].toString(), c.expected);
    }
    const ProgramResult exported =
        run({"export", "Overdue", "--pdf", dir.file("o.pdf"), "--detail", dir.file("o.xlsx")});
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    EXPECT_TRUE(PdfText::text(dir.file("o.pdf")).simplified().contains("Calibration check: 2026-12-31 10:00, overdue"))
        << PdfText::text(dir.file("o.pdf")).toStdString();
    QString error;
    const QStringList cells = Openpyxl::cells(dir.file("o.xlsx"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(cells.contains("Sheet1!A8\tCalibration check: 2026-12-31 10:00, overdue"))
        << cells.mid(0, 12).join('\n').toStdString();
}
