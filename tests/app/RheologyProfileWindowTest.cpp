// A mud measured at 120, 150 and 200 °F through the operator's commands: the Rheology window shows one
// column per temperature with the values worked out here from the stored rows, its charts draw each run,
// `k7100daq rheology --json` says what the window's table says, and the PDF report (read with pdftotext)
// and the detailed workbook (read with openpyxl) carry the same profile.
#include "app/CommandLine.h"
#include "platform/ChartView.h"
#include "platform/XlsxWriter.h"
#include "reports/ReportFiles.h"
#include "reports/ReportSource.h"
#include "results/RheologyTable.h"
#include "results/frmRheology.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/AccessibleTree.h"
#include "tests/support/Openpyxl.h"
#include "tests/support/PdfText.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <map>

namespace {

// Id under which the fixture stores the three-temperature test; storedRuns reads its TestResult
// rows by this id, while the window, command line and reports find it by kProfileTest.
constexpr int kProfileTestId = 7;
const QString kProfileTest = QStringLiteral("Mud T");

// One flow-curve run as the stored rows give it: the last row of each of its steps.
struct StoredRun {
    // Mean of the six steps' last-row temperatures: storedRuns adds each sixth, so six rows at 150
    // give 150.
    double temperatureF = 0;
    // Keyed by the rounded rotor speed, so a stored 599.9 rpm lands under 600; a stored stress of
    // 306.6 becomes 60 dial degrees.
    std::map<int, double> dial; // rpm -> stored stress / 5.11
};

// Steps 1-6, 10-15 and 16-21 of FannTests::threeTemperatures(), read back from TestResult.
std::vector<StoredRun> storedRuns(const QSqlDatabase &db)
{
    // Ordering by StepNo then Time lets each later row of a step overwrite the earlier one in
    // `last`, so only the step's final reading survives.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT StepNo, Temperature, Speed, Shearstress FROM TestResult WHERE TestId = ? "
                             "ORDER BY StepNo, Time"));
    q.addBindValue(kProfileTestId);
    EXPECT_TRUE(q.exec());
    std::map<int, std::array<double, 3>> last; // step -> temperature, speed, stress
    while (q.next())
        last[q.value(0).toInt()] = {q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble()};
    std::vector<StoredRun> runs;
    // Steps 7 to 9 belong to no run and are never read; `last.at` throws if any listed step has no
    // stored row.
    for (const auto &[first, end] : {std::pair{1, 6}, std::pair{10, 15}, std::pair{16, 21}}) {
        StoredRun run;
        for (int s = first; s <= end; ++s) {
            run.temperatureF += last.at(s)[0] / 6.0;
            run.dial[int(std::lround(last.at(s)[1]))] = last.at(s)[2] / 5.11;
        }
        runs.push_back(run);
    }
    return runs;
}

// The table's rows as "group|parameter" -> the cells of every run, the group carried down.
std::map<QString, QStringList> profileCells(const QTableWidget *table)
{
    std::map<QString, QStringList> out;
    QString group;
    // Only rows with text in column 0 start a group; the rows under it leave that cell empty and
    // inherit the group.
    for (int r = 0; r < table->rowCount(); ++r) {
        if (!table->item(r, 0)->text().isEmpty())
            group = table->item(r, 0)->text();
        QStringList cells;
        // Cells are read from column 3 on, one per run in run order; two rows with the same group
        // and parameter would leave only the later one in the map.
        for (int c = 3; c < table->columnCount(); ++c)
            cells << table->item(r, c)->text();
        out[group + QLatin1Char('|') + table->item(r, 1)->text()] = cells;
    }
    return out;
}

QString twoDecimals(double value)
{
    // Two fixed decimals, matching how the window's table writes its stress cells, so cells
    // compare as strings.
    return QString::number(value, 'f', 2);
}

class RheologyProfileWindowTest : public MainWindowFixture {
protected:
    RheologyProfileWindowTest()
    {
        // Added for each test before it runs, so storedRuns and openTest(kProfileTest) find the
        // same stored rows.
        FannTests::add(db.connection(), kProfileTestId, kProfileTest, FannTests::threeTemperatures());
    }

    // Opens the Rheology window of the open test; `read` sees it before it closes.
    void showRheology(const std::function<void(frmRheology *)> &read)
    {
        // The handler is registered before the click because the dialog is modal and the click
        // does not return until it closes; pressing cmdClose after `read` is what ends it.
        whileModal(QStringLiteral("frmRheology"), [read](QWidget *dialog) {
            read(qobject_cast<frmRheology *>(dialog));
            dialog->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
        });
        window->cmdRheology_Click();
    }

    // Runs the command line in-process against the fixture's folder, capturing both streams; a
    // nonzero status fails the test with the error text, and output that is not a JSON object
    // gives an empty object.
    QJsonObject commandLineJson(bool si)
    {
        QString outText;
        QString errText;
        QTextStream out(&outText);
        QTextStream err(&errText);
        const int status = CommandLine::main({QStringLiteral("rheology"), kProfileTest, QStringLiteral("--json"),
                                              si ? QStringLiteral("--si") : QStringLiteral("--ei")},
                                             dir.path(), out, err, {});
        out.flush();
        err.flush();
        EXPECT_EQ(status, 0) << errText.toStdString();
        return QJsonDocument::fromJson(outText.toUtf8()).object();
    }
};

// A model parameter of a run in the command line's JSON: {"model": group, "parameters": [{"name", "value"}]}.
QJsonValue jsonParameter(const QJsonObject &run, const QString &group, const QString &name)
{
    // Searches every model group of the run for the named parameter; Undefined comes back when
    // either is absent, which the caller's isDouble check then rejects.
    for (const auto &model : run["models"].toArray())
        if (model.toObject()["model"].toString() == group)
            for (const auto &p : model.toObject()["parameters"].toArray())
                if (p.toObject()["name"].toString() == name)
                    return p.toObject()["value"];
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace

TEST_F(RheologyProfileWindowTest, OneColumnPerTemperatureWithTheStoredRowsValuesAndTheCommandLineAgrees)
{
    const std::vector<StoredRun> stored = storedRuns(db.connection());
    openTest(kProfileTest);
    // EI is checked first, then the state is switched to SI and the window told, so the second
    // pass sees the same test in metric units.
    for (const bool si : {false, true}) {
        SCOPED_TRACE(si ? "SI" : "EI");
        if (si) {
            state.UnitSystem = UnitsSI;
            window->noteUnitsChanged();
            window->Form_Activate();
        }
        // One dial degree is 5.11 dyn/cm2 in SI; stresses such as YP and the gels are scaled by
        // it, while PV and the dial readings are not.
        const double perDial = si ? 5.11 : 1.0;
        std::map<QString, QStringList> cells;
        QStringList headings;
        showRheology([&](frmRheology *dialog) {
            ASSERT_TRUE(dialog);
            QTableWidget *table = dialog->modelsTable();
            for (int c = 0; c < table->columnCount(); ++c)
                headings << table->horizontalHeaderItem(c)->text();
            cells = profileCells(table);
            EXPECT_EQ(AccessibleTree::unnamedInputs(dialog), QStringList());
            EXPECT_EQ(table->accessibleName(), "Rheology profile, one column per temperature");
            // Each run's flow curve in its own colour, with its fitted curve; PV, YP and τy at each temperature.
            const ChartModel &curves = dialog->flowCurveChart();
            ASSERT_EQ(curves.seriesCount(), 3);
            EXPECT_EQ(curves.curves().size(), 3);
            for (int s = 0; s < 3; ++s) {
                EXPECT_EQ(curves.writtenCount(s), 6);
                EXPECT_EQ(curves.curves().at(s).color, *curves.seriesColor(s));
                // Each run's last written point is its 600 rpm reading: 60 dial degrees gives 60
                // in EI and 306.6 in SI.
                EXPECT_NEAR(curves.writtenPoints(s).last().y(), stored[size_t(s)].dial.at(600) * perDial, 1e-9);
            }
            EXPECT_NE(*curves.seriesColor(0), *curves.seriesColor(1));
            const ChartModel &trend = dialog->trendChart();
            EXPECT_TRUE(dialog->findChild<ChartView *>(QStringLiteral("chtTrend"))->isVisibleTo(dialog));
            ASSERT_EQ(trend.writtenCount(0), 3);
            EXPECT_EQ(trend.seriesLabel(0), "PV");
            const double toUnits = si ? 5.0 / 9.0 : 1.0;
            // The trend's x is the run temperature in the current units: 212 °F stays 212 in EI
            // and becomes (212 − 32) × 5/9 = 100 in SI.
            EXPECT_NEAR(trend.writtenPoints(0).at(2).x(), (stored[2].temperatureF - (si ? 32 : 0)) * toUnits, 1e-9);
            // PV's y is θ600 − θ300 in both unit systems, so no perDial factor here.
            EXPECT_NEAR(trend.writtenPoints(0).at(2).y(), stored[2].dial.at(600) - stored[2].dial.at(300), 1e-9);
            // With K7100_SCREENSHOT_DIR set, the window is saved there for a person to look at.
            const QString shots = qEnvironmentVariable("K7100_SCREENSHOT_DIR");
            if (!shots.isEmpty() && !si) {
                // Waiting lets the event loop lay the charts out before the grab, which would
                // otherwise catch them half drawn.
                QTest::qWait(300); // the charts lay out their axes and legends on later turns of the event loop
                EXPECT_TRUE(dialog->grab().save(QDir(shots).filePath(QStringLiteral("rheology-profile.png"))));
            }
        });
        // Three leading columns plus one per run.
        ASSERT_EQ(headings.size(), 6) << headings.join('|').toStdString();
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const StoredRun &r = stored[i];
            const double t = si ? (r.temperatureF - 32) * 5 / 9.0 : r.temperatureF;
            EXPECT_EQ(headings[3 + int(i)],
                      QString::number(t, 'f', 1) + (si ? QString::fromUtf8(" °C") : QString::fromUtf8(" °F")));
            // With θ600 = 60 and θ300 = 40: PV = 20.00, YP = (40 − 20) = 20.00, or 102.20 dyn/cm2
            // in SI.
            const double pv = r.dial.at(600) - r.dial.at(300);
            EXPECT_EQ(cells.at("Bingham plastic|PV").at(int(i)), twoDecimals(pv));
            EXPECT_EQ(cells.at("Bingham plastic|YP").at(int(i)), twoDecimals((r.dial.at(300) - pv) * perDial));
            // Low-shear yield point 2θ3 − θ6: readings of 7 and 8 give 6.00.
            EXPECT_EQ(cells.at("Bingham plastic|LSYP").at(int(i)),
                      twoDecimals((2 * r.dial.at(3) - r.dial.at(6)) * perDial));
            EXPECT_EQ(cells.at(QString::fromUtf8("Dial readings|θ200")).at(int(i)), twoDecimals(r.dial.at(200)));
            // n = 3.32 log10(θ600/θ300); 60 over 40 gives 3.32 × 0.1761 ≈ 0.585, shown with three
            // decimals.
            const double n = 3.32 * std::log10(r.dial.at(600) / r.dial.at(300));
            EXPECT_EQ(cells.at("Power law, pipe (600/300 rpm)|n").at(int(i)), QString::number(n, 'f', 3));
        }
        // Gels after the first and the last run only.
        EXPECT_EQ(cells.at("Gel strength|10-second gel"), QStringList({twoDecimals(12 * perDial), "N/A", "N/A"}));
        EXPECT_EQ(cells.at("Gel strength|10-minute gel"), QStringList({"N/A", "N/A", twoDecimals(9 * perDial)}));

        // The command line's JSON says what every cell of the window's table says.
        const QJsonObject json = commandLineJson(si);
        EXPECT_EQ(json["fluidId"].toString(), "WBM-7");
        EXPECT_FALSE(json["sampleTime"].toString().isEmpty());
        EXPECT_FALSE(json["convention"].toString().isEmpty());
        const QJsonArray runs = json["runs"].toArray();
        ASSERT_EQ(runs.size(), 3);
        int compared = 0;
        // Each table row is matched, run by run, to its JSON field: temperature and LSYP by name,
        // dial readings by speed, the rest through jsonParameter.
        for (const auto &[key, row] : cells) {
            const QString group = key.section('|', 0, 0);
            const QString name = key.section('|', 1);
            for (int i = 0; i < 3; ++i) {
                const QJsonObject run = runs[i].toObject();
                QJsonValue value;
                if (name == QLatin1String("Temperature"))
                    value = run["temperature"];
                else if (name == QLatin1String("LSYP"))
                    value = run["lsyp"];
                else if (group == QLatin1String("Dial readings")) {
                    for (const auto &reading : run["readings"].toArray())
                        if (QString::fromUtf8("θ%1").arg(std::lround(reading.toObject()["speed"].toDouble())) == name)
                            value = reading.toObject()["dial"];
                } else
                    value = jsonParameter(run, group, name);
                SCOPED_TRACE((key + QLatin1Char(' ') + QString::number(i)).toStdString());
                const QString cell = row.at(i);
                // A cell shown as N/A must be a JSON null, not a zero or a missing key.
                if (cell == QLatin1String("N/A")) {
                    EXPECT_TRUE(value.isNull());
                } else {
                    ASSERT_TRUE(value.isDouble());
                    // The JSON number is formatted with as many decimals as the cell shows:
                    // "20.00" gives 2, "0.585" gives 3, a cell without a point gives 0.
                    const int decimals = cell.contains('.') ? int(cell.size() - cell.indexOf('.') - 1) : 0;
                    EXPECT_EQ(QString::number(value.toDouble(), 'f', decimals), cell);
                }
                ++compared;
            }
        }
        // Over 75 comparisons means more than 25 rows were checked in each of the three runs.
        EXPECT_GT(compared, 3 * 25);
        // "models" and "readings" stay the first run's.
        EXPECT_EQ(json["models"], runs[0].toObject()["models"]);
    }
}

TEST_F(RheologyProfileWindowTest, PdfHasASecondPageWithTheProfileAndTheWorkbookSheetAColumnPerRun)
{
    const std::vector<StoredRun> stored = storedRuns(db.connection());
    openTest(kProfileTest);
    // The save prompt is answered with "profile"; the report is written as profile.pdf.
    prompts.fileAnswers = {dir.file("profile")};
    window->MenuFilePdf_Click();
    ASSERT_TRUE(QFile::exists(dir.file("profile.pdf")));
    // pdfinfo's page count line: the profile adds a second page.
    EXPECT_TRUE(PdfText::info(dir.file("profile.pdf")).contains(QRegularExpression("Pages: +2\n")));
    const QString text = PdfText::text(dir.file("profile.pdf"));
    EXPECT_TRUE(text.contains("Rheology Profile - Mud T")) << text.toStdString();
    // The profile's PV line: one value per temperature, as the stored rows give them.
    QString pvLine = QStringLiteral("PV +cP");
    QString headingLine = QStringLiteral("Parameter +Unit");
    for (const StoredRun &r : stored) {
        pvLine += QStringLiteral(" +") + QRegularExpression::escape(twoDecimals(r.dial.at(600) - r.dial.at(300)));
        headingLine += QStringLiteral(" +") + QRegularExpression::escape(QString::number(r.temperatureF, 'f', 1))
            + QString::fromUtf8(" °F");
    }
    EXPECT_TRUE(text.contains(QRegularExpression(pvLine))) << pvLine.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(headingLine))) << headingLine.toStdString() << "\n"
                                                                << text.toStdString();
    EXPECT_TRUE(text.contains("Dial degrees") || text.contains("dial degrees"));

    // The detailed workbook's Rheology sheet, read back with openpyxl: a column per run from column D.
    QString error;
    // Loaded in EI units, so the sheet's headings carry °F and its values stay in dial degrees.
    const std::optional<ReportSource> source = ReportSource::load(db.connection(), kProfileTest, UnitsEI, &error);
    ASSERT_TRUE(source) << error.toStdString();
    ASSERT_TRUE(XlsxWriter::write(ReportFiles::detailWorkbook(*source), dir.file("profile.xlsx")));
    const QStringList cells = Openpyxl::cells(dir.file("profile.xlsx"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    auto cellAt = [&](const QString &address) {
        const QStringList found = cells.filter(QRegularExpression("^Rheology!" + address + "\t"));
        return found.isEmpty() ? QString() : found.first().section('\t', 1);
    };
    int pvRow = 0;
    // The PV row is searched for in column B from row 7 up to row 59; pvRow stays 0 if it is never
    // found, failing the next assertion.
    for (int row = 7; row < 60 && !pvRow; ++row)
        if (cellAt(QStringLiteral("B%1").arg(row)) == QLatin1String("PV"))
            pvRow = row;
    ASSERT_GT(pvRow, 0) << cells.join('\n').toStdString();
    const QString columns[] = {QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Row 6 holds the run headings, one temperature per column from D.
        EXPECT_EQ(cellAt(columns[i] + QStringLiteral("6")),
                  QString::number(stored[i].temperatureF, 'f', 1) + QString::fromUtf8(" °F"));
        EXPECT_NEAR(cellAt(columns[i] + QString::number(pvRow)).toDouble(),
                    stored[i].dial.at(600) - stored[i].dial.at(300), 1e-9);
        // The row below PV holds 2θ300 − θ600: with 60 and 40 that is 20.
        EXPECT_NEAR(cellAt(columns[i] + QString::number(pvRow + 1)).toDouble(),
                    2 * stored[i].dial.at(300) - stored[i].dial.at(600), 1e-9);
    }
    // Cell A5 carries the EI convention text that RheologyTable gives.
    EXPECT_EQ(cellAt(QStringLiteral("A5")), RheologyTable::convention(false));
}

TEST_F(RheologyProfileWindowTest, ATestOfOneRunShowsNoTrendChartAndItsSingleTable)
{
    openTest(QStringLiteral("Mud A"));
    showRheology([](frmRheology *dialog) {
        ASSERT_TRUE(dialog);
        QTableWidget *table = dialog->modelsTable();
        // A test with a single run keeps the one-value layout of four columns rather than one
        // column per temperature.
        EXPECT_EQ(table->columnCount(), 4);
        EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "Value");
        EXPECT_FALSE(dialog->findChild<ChartView *>(QStringLiteral("chtTrend"))->isVisibleTo(dialog));
        EXPECT_EQ(dialog->flowCurveChart().seriesCount(), 1);
        EXPECT_EQ(dialog->flowCurveChart().writtenCount(0), 6);
        EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("lblSource"))
                        ->text()
                        .contains(RheologyTable::convention(false)));
        EXPECT_EQ(AccessibleTree::unnamedInputs(dialog), QStringList());
    });
}
