// The Calibration History window offscreen: the stored checks newest first with their verdicts, narrowed by
// workstation, opened as a table, and exported to a workbook read back with openpyxl.
#include "calcheck/CalibrationHistory.h"
#include "calcheck/frmCalibrationHistory.h"
#include "platform/RecordListWindow.h"
#include "store/Database.h"
#include "store/LabSettings.h"
#include "tests/calcheck/CalCheckFixture.h"
#include "tests/support/Openpyxl.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {

class CalibrationHistoryTest : public CalCheckFixture {
protected:
    CalibrationHistoryTest()
    {
        EXPECT_TRUE(database.open(dir.file(QStringLiteral("K7100.db"))));
        ctx.database = &database;
        CalibrationRecords records(database.connection());
        const QDateTime day(QDate(2026, 5, 4), QTime(8, 30, 0));
        struct Stored {
            int days;
            const char *station;
            double measured;
        };
        for (const Stored &s : {Stored{0, "bench-1", 100}, Stored{1, "bench-2", 100}, Stored{2, "bench-1", 104}}) {
            CalibrationCheckRecord c;
            c.checkedAt = day.addDays(s.days);
            c.workstation = QString::fromLatin1(s.station);
            c.port = QStringLiteral("Comm 1");
            c.fluidName = QStringLiteral("S200 batch 9");
            c.fluidViscosity = 50;
            c.completed = true;
            c.readings << CalibrationReadingRecord{0, 100, 117.49, true, s.measured, "0.0", "0.0", {}, false};
            c.judge();
            EXPECT_TRUE(records.store(c).has_value());
        }
    }

    QStringList column(const RecordListWindow &w, int c)
    {
        QStringList out;
        for (int r = 0; r < w.table()->rowCount(); ++r)
            out << w.table()->item(r, c)->text();
        return out;
    }

    Database database;
};

} // namespace

TEST_F(CalibrationHistoryTest, ListsChecksNewestFirstNarrowsOpensAndExports)
{
    const auto window = frmCalibrationHistory::build(ctx);
    EXPECT_EQ(window->windowTitle(), "Calibration History");
    EXPECT_EQ(column(*window, 0), QStringList({"2026-05-06 08:30:00", "2026-05-05 08:30:00", "2026-05-04 08:30:00"}));
    EXPECT_EQ(column(*window, 1), QStringList({"failed", "passed", "passed"}));
    for (const char *name : {"txtPort", "txtWorkstation"})
        EXPECT_FALSE(window->findChild<QLineEdit *>(name)->accessibleName().isEmpty()) << name;

    window->findChild<QLineEdit *>("txtWorkstation")->setText("BENCH-1");
    window->refill();
    EXPECT_EQ(column(*window, 1), QStringList({"failed", "passed"}));

    // Open shows the chosen check's table; the window is closed as soon as it shows.
    QStringList opened;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *table = qobject_cast<RecordListWindow *>(w);
                table && table->objectName() == "frmCalibrationCheckTable" && table->isVisible()) {
                opened = column(*table, 5) + column(*table, 6);
                opened.prepend(table->windowTitle());
                table->reject();
            }
        }
    });
    window->table()->selectRow(0);
    window->findChild<QPushButton *>("cmdOpen")->click();
    EXPECT_EQ(opened, QStringList({"Calibration Check 2026-05-06 08:30, failed", "2.00", "no"}));

    const QString path = dir.file("history.xlsx");
    prompts.fileAnswers = {path};
    window->findChild<QPushButton *>("cmdExport")->click();
    QString error;
    const QStringList cells = Openpyxl::cells(path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(cells.contains("Calibration History!A1\tCalibration History"));
    EXPECT_TRUE(cells.contains("Calibration History!B4\tfailed"));
    EXPECT_TRUE(cells.contains("Calibration History!C4\tbench-1"));
    EXPECT_TRUE(cells.contains("Calibration History!H4\t50")) << cells.join('\n').toStdString();
    EXPECT_TRUE(cells.contains("Calibration History!G6\t2.00"));
    // Only the checks listed: the other workstation's is not in it.
    EXPECT_FALSE(cells.join('\n').contains("bench-2"));
}

TEST_F(CalibrationHistoryTest, SettingsChangeTheLabsToleranceAndIntervalsOrNothingOnCancel)
{
    const auto window = frmCalibrationHistory::build(ctx);
    // cP: none; %: 2.5; interval: refused once, then 14; deleted tests kept 45 days.
    prompts.inputAnswers = {QString(""), QString("2.5"), QString("two weeks"), QString("14"), QString("45")};
    window->findChild<QPushButton *>("cmdSettings")->click();
    LabSettings settings(database.connection());
    EXPECT_EQ(settings.tolerance().text(), "±2.5 %");
    EXPECT_EQ(settings.calibrationIntervalDays(), 14);
    EXPECT_EQ(settings.deletedTestDays(), 45);
    ASSERT_EQ(prompts.records.size(), 6);
    EXPECT_EQ(prompts.records[0].text, "Tolerance in cP of the certified viscosity (empty: none):");
    EXPECT_EQ(prompts.records[3].text, "\"two weeks\" is not a number of at least 1.");

    // Cancel at the third question: nothing changes.
    prompts.clear();
    prompts.inputAnswers = {QString("1"), QString("5"), std::nullopt};
    window->findChild<QPushButton *>("cmdSettings")->click();
    EXPECT_EQ(settings.tolerance().text(), "±2.5 %");
    EXPECT_EQ(settings.calibrationIntervalDays(), 14);
}
