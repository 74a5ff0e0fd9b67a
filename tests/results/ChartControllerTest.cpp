// The main window's chart as the operator drives it: the chart-type list, the scale options, opening a
// test, overlays, the plotting method and printing; on the offscreen platform.
#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "platform/ChartView.h"
#include "results/ChartTypes.h"
#include "results/MainChartController.h"
#include "tests/results/ChartTestRows.h"
#include "tests/results/StoredTestFixture.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"

#include <QButtonGroup>
#include <QChart>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QXYSeries>
#include <gtest/gtest.h>

#include <optional>

using namespace ChartTestRows;

namespace {

// The overlay's outcome; without a runner of long work it is known before overlap() returns.
OverlayCommand::Outcome overlapNow(MainChartController &chart)
{
    // The callback only stores the outcome. If it has not run by the time overlap returns, the
    // EXPECT fails and Cancelled is returned so that the test goes on with a failing value.
    std::optional<OverlayCommand::Outcome> outcome;
    chart.overlap([&outcome](OverlayCommand::Outcome o) { outcome = o; });
    EXPECT_TRUE(outcome.has_value());
    return outcome.value_or(OverlayCommand::Outcome::Cancelled);
}

// Builds a window with the chart area, the chart-type list and two pairs of scale options, each
// pair in its own QButtonGroup so that only one of the pair can be checked. chart is declared
// after window, so the controller is destroyed before the widgets it was given.
struct ControllerTest : ::testing::Test {
    ProgramState state;
    ScriptedPrompts prompts;
    AppContext ctx;
    QWidget window;
    // Widgets created with window as parent are deleted along with window.
    QWidget *chartArea = new QWidget(&window);
    QComboBox *list = new QComboBox(&window);
    QRadioButton *option1 = new QRadioButton("Normal", &window);
    QRadioButton *option2 = new QRadioButton("Log", &window);
    QRadioButton *option3 = new QRadioButton("Normal", &window);
    QRadioButton *option4 = new QRadioButton("Log", &window);
    QButtonGroup xGroup, yGroup;
    std::unique_ptr<MainChartController> chart;
    QString nextOverlay;

    ControllerTest()
    {
        // ctx has to point at state and prompts before the controller is built from it in the
        // constructor below.
        ctx.state = &state;
        ctx.prompts = &prompts;
        xGroup.addButton(option1);
        xGroup.addButton(option2);
        yGroup.addButton(option3);
        yGroup.addButton(option4);
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(chartArea, 1);
        for (QWidget *w : std::initializer_list<QWidget *>{list, option1, option2, option3, option4})
            layout->addWidget(w);
        window.resize(1000, 560);
        // The controls are passed in the order list, x normal, x log, y normal, y log, matching
        // the two groups above.
        chart = std::make_unique<MainChartController>(ctx, chartArea,
                                                      MainChartControls{list, option1, option2, option3, option4});
        OverlayCommand::Hooks hooks;
        // Stands in for the test-choosing dialog: an empty nextOverlay acts as a cancel and
        // returns nullopt.
        hooks.chooseTest = [this]() -> std::optional<QString> {
            if (nextOverlay.isEmpty())
                return std::nullopt;
            return nextOverlay;
        };
        // Ignores any database and answers from the snapshot's OverlapTestName: "Mud B" gets
        // sixSpeeds(1.4) and any other name gets two readings.
        hooks.overlapRows = [](ProgramState &snapshot, WorkProgress &) {
            return snapshot.OverlapTestName == "Mud B" ? sixSpeeds(1.4) : readings({{1, 1, 300, 30}, {2, 1, 3, 5}});
        };
        chart->setOverlayHooks(hooks);
        // openRows is read each time the controller asks, so openTest can replace the rows before
        // showOpenTest draws them.
        chart->setOpenTestRows([this] { return std::make_shared<const ResultTable>(openRows); });
    }

    ResultTable openRows;

    void openTest(const QString &name, const ResultTable &rows)
    {
        state.CurrentTestName = name;
        openRows = rows;
        chart->resetChart(); // as the open command does: reset, its subtitle, then chart type 0
        chart->setSubtitle(name);
        chart->showOpenTest();
        // Refreshing makes the view draw the model's current state before the tests inspect drawn
        // series.
        chart->view()->refresh();
    }

    void choose(int type)
    {
        // Emits activated the way a choice by the operator does; setCurrentIndex alone would not
        // emit it.
        emit list->activated(type);
        chart->view()->refresh();
    }

    // Saves what the chart shows when K7100_CHART_SHOTS names a folder (for a look by eye).
    void shot(const QString &name)
    {
        // With the variable unset the function does nothing, so ordinary runs write no images.
        const QString dir = qEnvironmentVariable("K7100_CHART_SHOTS");
        if (dir.isEmpty())
            return;
        // Showing the window and processing events lays the widgets out before grab() captures
        // them.
        window.show();
        chart->view()->refresh();
        QCoreApplication::processEvents();
        window.grab().save(QDir(dir).filePath(name + ".png"));
    }
};

} // namespace

// Checks the list's ten entries, tooltips, and the view's parent and object name exactly as given.
TEST_F(ControllerTest, TheListHoldsTheTenChartTypesAndTheChartSitsInItsArea)
{
    ASSERT_EQ(list->count(), 10);
    EXPECT_EQ(list->itemText(3), "Viscocity Vs. Speed");
    EXPECT_EQ(list->toolTip(), "Use this drop-down menu to select different chart types");
    EXPECT_EQ(option2->toolTip(), "Click here to select log chart scale");
    EXPECT_EQ(chart->view()->parentWidget(), chartArea);
    EXPECT_EQ(chart->view()->objectName(), "Pesgo1");
}

TEST_F(ControllerTest, OpeningATestDrawsTypeZeroWithItsNameAndNormalScales)
{
    // Log scales and list index 5 are set beforehand to show that opening a test puts back type 0
    // and normal scales.
    option2->setChecked(true);
    option4->setChecked(true);
    list->setCurrentIndex(5);
    openTest("Mud A", sixSpeeds());

    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_TRUE(option1->isChecked());
    EXPECT_TRUE(option3->isChecked());
    EXPECT_EQ(chart->model().title(), "Shear Stress Vs. Shear Rate");
    EXPECT_EQ(chart->model().subtitle(), "Mud A");
    EXPECT_EQ(chart->builder().chartType(), 0);
    // Six drawn points, one per row of sixSpeeds.
    EXPECT_EQ(chart->view()->drawnSeries(0)->count(), 6);
    EXPECT_TRUE(chart->view()->chart()->title().contains("Mud A"));
    EXPECT_TRUE(chart->view()->accessibleName().contains("Shear Stress Vs. Shear Rate"));
}

TEST_F(ControllerTest, ChoosingAChartTypeRedrawsTheOpenTestInIt)
{
    openTest("Mud A", sixSpeeds());
    choose(3);
    EXPECT_EQ(chart->model().title(), "Viscosity Vs. Speed");
    EXPECT_EQ(chart->model().xLabel(), "Speed(Rpm)");
    EXPECT_EQ(chart->model().subtitle(), "") << "a chart-type change resets the chart, subtitle and all";
    EXPECT_EQ(chart->builder().chartType(), 3);
    // The drawn x values are the six speeds in ascending order.
    EXPECT_EQ(xs(chart->view()->drawnSeries(0)->points()), QList<double>({3, 6, 100, 200, 300, 600}));

    // The unit system is changed between two choices, and type 8's y label follows it on the next
    // redraw.
    state.UnitSystem = UnitsSI;
    choose(8);
    EXPECT_EQ(chart->model().yLabel(), "Temperature (°C)");
}

TEST_F(ControllerTest, WithNoTestOpenTheListFallsBackToItsFirstEntry)
{
    list->setCurrentIndex(4);
    // With no test open the choice is undone: the list goes back to 0 and nothing is drawn.
    choose(4);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_FALSE(chart->builder().isDrawn());
}

TEST_F(ControllerTest, LogScalesDrawTheSeriesWithoutItsStandingRotorPoint)
{
    ResultTable rows = sixSpeeds();
    rows.push_back(readings({{7, 10, 0, 4}}).front()); // a rest step: speed and shear rate 0
    openTest("Mud A", rows);
    option2->click();
    option4->click();
    chart->view()->refresh();
    EXPECT_EQ(chart->model().xScale(), AxisScale::Log);
    EXPECT_EQ(chart->model().yScale(), AxisScale::Log);
    // On a log x axis the rest step's shear rate of 0 cannot be shown, so six of the seven written
    // points are drawn.
    EXPECT_EQ(chart->view()->drawnSeries(0)->count(), 6);
    EXPECT_EQ(chart->model().writtenCount(0), 7);
    EXPECT_EQ(chart->model().point(0, 0), QPointF(0, 4)); // kept, only not drawn

    // Only x goes back to normal. The rest point's y of 4 is positive, so all seven points are
    // drawn on the still-log y axis.
    option1->click();
    chart->view()->refresh();
    EXPECT_EQ(chart->view()->drawnSeries(0)->count(), 7);

    // Another chart type starts linear again, and the options say so.
    option4->click();
    // Choosing another type resets the scales even though y log was just clicked.
    choose(9);
    EXPECT_EQ(chart->model().yScale(), AxisScale::Linear);
    EXPECT_TRUE(option3->isChecked());
    EXPECT_FALSE(option4->isChecked());
}

TEST_F(ControllerTest, OverlaysAreLabelledAndGoWhenTheChartTypeChanges)
{
    openTest("Mud A", sixSpeeds());
    nextOverlay = "Mud B";
    // nextOverlay makes chooseTest return "Mud B", and overlapRows supplies sixSpeeds(1.4) for it.
    EXPECT_EQ(overlapNow(*chart), OverlayCommand::Outcome::Drawn);
    chart->view()->refresh();
    EXPECT_EQ(chart->model().seriesCount(), 2);
    // Series 0 is the open test and series 1 the overlay, each named after its test.
    EXPECT_EQ(chart->view()->drawnSeries(1)->name(), "Mud B");
    EXPECT_EQ(chart->view()->drawnSeries(0)->name(), "Mud A");
    shot("type0-overlay");

    // Choosing a type, even the one already shown, drops the overlay.
    choose(0);
    EXPECT_EQ(chart->model().seriesCount(), 1);
}

TEST_F(ControllerTest, ThePlottingMethodAppliesAtOnceAndAResetGoesBackToLines)
{
    openTest("Mud A", sixSpeeds());
    // The method is stored in state.PlottingMethod, and 3 maps to PointsWithPowerCurve in the
    // model.
    chart->setPlottingMethod(3);
    EXPECT_EQ(state.PlottingMethod, 3);
    EXPECT_EQ(chart->model().plottingMethod(), PlottingMethod::PointsWithPowerCurve);
    chart->view()->refresh();
    EXPECT_EQ(chart->view()->chart()->series().size(), 2); // the points and their power curve
    shot("type0-power");

    // A chart-type change puts the method back to Lines in both the model and the state.
    choose(1);
    EXPECT_EQ(chart->model().plottingMethod(), PlottingMethod::Lines);
    EXPECT_EQ(state.PlottingMethod, 0);
}

TEST_F(ControllerTest, PrintingPutsTheChartAsShownIntoThePrintout)
{
    TempDir dir;
    openTest("Mud A", sixSpeeds());
    nextOverlay = "Mud B";
    // Called without a callback; the hooks supply Mud B, so the overlay is in place when the chart
    // is printed.
    chart->overlap();
    // ScriptedPrompts supplies this path as the print destination, so printing writes a PDF there.
    prompts.printPdfPath = dir.file("chart.pdf");
    ASSERT_TRUE(chart->printChart());

    QProcess text;
    // pdftotext from poppler extracts the text. If it is missing or takes more than 20 s, the
    // ASSERT below fails.
    text.start("pdftotext", {"-layout", prompts.printPdfPath, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains("Shear Stress Vs. Shear Rate")) << out.toStdString();
    EXPECT_TRUE(out.contains("Shear Stress (lb/100ft2)"));
    EXPECT_TRUE(out.contains("Mud A"));
    EXPECT_TRUE(out.contains("Mud B"));
    const QString keep = qEnvironmentVariable("K7100_CHART_SHOTS");
    if (!keep.isEmpty())
        QFile::copy(prompts.printPdfPath, QDir(keep).filePath("printed.pdf"));
}

TEST_F(ControllerTest, ScreenshotsOfTheTimeAndDialChartsOnLogScales)
{
    // A test with a gel rest (speed 0) in the middle, drawn as types 6 and 9 on log scales.
    openTest("Mud A",
             readings({{1, 30, 600, 60},
                       {1, 60, 600, 61},
                       {2, 60, 300, 40},
                       {3, 10, 0, 12},
                       {4, 60, 3, 7},
                       {5, 60, 100, 23},
                       {6, 60, 200, 32}}));
    // Each type change resets the scales to normal, so both log options are clicked again after
    // every choose.
    choose(6);
    option2->click();
    option4->click();
    chart->view()->refresh();
    // Type 6 draws all seven readings on log scales.
    EXPECT_EQ(chart->view()->drawnSeries(0)->count(), 7);
    shot("type6-log");

    choose(9);
    option2->click();
    option4->click();
    chart->view()->refresh();
    EXPECT_EQ(chart->view()->drawnSeries(0)->count(), 6); // the rest step has speed 0
    shot("type9-log");
}

TEST_F(ControllerTest, AnEmptyTestOpenedAfterAnotherDrawsNoneOfTheOldPoints)
{
    openTest("Mud A", sixSpeeds());
    openTest("Nothing recorded", {});
    // Opening an empty test after a full one leaves no capacity for points, so nothing from Mud A
    // can be drawn.
    EXPECT_EQ(chart->model().pointCapacity(), 0);
    EXPECT_EQ(chart->view()->drawnSeries(0)->count(), 0);
    choose(2);
    EXPECT_EQ(chart->model().writtenCount(0), 0);
}

TEST_F(ControllerTest, TheWindowsOwnHandlersCanDriveItInsteadOfItsConnections)
{
    QWidget frame; // the two options of a scale share a frame, which makes them exclusive
    QComboBox ownList;
    QRadioButton normal(&frame), log(&frame);
    // The y options are null and the last field is false. The checks below show that with this
    // setup the list's signal and the option's click leave the controller unchanged.
    MainChartController driven(ctx, nullptr, MainChartControls{&ownList, &normal, &log, nullptr, nullptr, false});
    driven.setOpenTestRows([] { return std::make_shared<const ResultTable>(sixSpeeds()); });
    state.CurrentTestName = "Mud A";
    driven.showOpenTest();

    emit ownList.activated(4);
    log.click();
    EXPECT_EQ(driven.builder().chartType(), 0);
    EXPECT_EQ(driven.model().xScale(), AxisScale::Linear);

    // The controller is driven by direct calls instead, and these also move the list and the
    // option to match.
    driven.selectChartType(4);
    driven.setXLog(true);
    EXPECT_EQ(driven.builder().chartType(), 4);
    EXPECT_EQ(ownList.currentIndex(), 4);
    EXPECT_TRUE(log.isChecked());
    EXPECT_FALSE(normal.isChecked());
}

TEST_F(ControllerTest, TheOverlayReadsTheChosenStoredTestFromTheDatabase)
{
    StoredTestFixture stored;
    stored.addTest(1, "Base", {point(1, 60, 600, 300), point(2, 60, 300, 200), point(3, 60, 3, 40)});
    // Stored with rotor-bob 2 (shear rate factor 3.185) and out of speed order.
    stored.addTest(2, "Other", {point(1, 60, 3, 50, 2), point(2, 60, 600, 400, 2)});
    // The database is set before the controller is built, so the controller's own overlay row
    // reader uses it.
    ctx.database = &stored.database();
    MainChartController fromDb(ctx, nullptr, MainChartControls{});
    OverlayCommand::Hooks dialog;
    dialog.chooseTest = [] { return std::optional<QString>(QStringLiteral("Other")); };
    fromDb.setOverlayHooks(dialog); // the row reader stays the database one
    state.CurrentTestName = "Base";
    fromDb.setOpenTestRows(
        [&] { return std::make_shared<const ResultTable>(ResultQuery(stored.db(), state).dosql()); });
    fromDb.showOpenTest();

    ASSERT_EQ(overlapNow(fromDb), OverlayCommand::Outcome::Drawn);
    ASSERT_EQ(fromDb.model().writtenCount(1), 2);
    // Shear rate = rpm × 1.7023 × 3.185: 3 rpm gives about 16.27 and 600 rpm gives about 3253.1,
    // which is why the tolerances differ. The stress 400 / 4.788 gives about 83.54.
    EXPECT_NEAR(fromDb.model().xValue(1, 0), 3 * 1.7023 * 3.185, 1e-3);
    EXPECT_NEAR(fromDb.model().xValue(1, 1), 600 * 1.7023 * 3.185, 1e-2);
    EXPECT_NEAR(fromDb.model().yValue(1, 1), 400 / 4.788, 1e-4);
    EXPECT_EQ(fromDb.model().seriesLabel(1), "Other");
    EXPECT_EQ(fromDb.model().seriesLabel(0), "Base");
}

TEST_F(ControllerTest, TheChartAreaMayGoBeforeTheController)
{
    // The area is created without a parent so that the test can delete it while the controller
    // still lives.
    auto *area = new QWidget;
    auto early = std::make_unique<MainChartController>(ctx, area, MainChartControls{});
    QPointer<ChartView> view = early->view();
    // Deleting the area also deletes the view inside it, which turns the QPointer null, and
    // printChart then returns false.
    delete area;
    EXPECT_TRUE(view.isNull());
    EXPECT_FALSE(early->printChart());
    early.reset(); // must not touch the deleted view
}
