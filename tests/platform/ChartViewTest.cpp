// The Qt Charts view over a chart model: what it hands to Qt Charts (filtered for log axes, appended or
// replaced), its axes, and printing through the prompts seam.
#include "platform/ChartView.h"
#include "platform/ChartModel.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"

#include <QChart>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QSplineSeries>
#include <QTest>
#include <QValueAxis>
#include <QXYSeries>
#include <gtest/gtest.h>

namespace {

// Turns brace pairs into a QList<QPointF>, keeping their order, so the given and expected points
// can be written inline; the equality checks below compare order as well as values.
QList<QPointF> pts(std::initializer_list<std::pair<double, double>> list)
{
    QList<QPointF> out;
    for (const auto &[x, y] : list)
        out.append(QPointF(x, y));
    return out;
}

// Each test gets a fresh model and a view already bound to it. Members are built in declaration
// order, so the model exists before the view is given its address and outlives the view on
// destruction.
struct ChartViewTest : ::testing::Test {
    ChartModel model;
    ChartView view;
    ChartViewTest()
    {
        // A known width for the plot; the long-series test bounds its thinned count by 4 * 4 *
        // 800, which ties to this 800.
        view.resize(800, 500);
        // setModel is the only link between the two here; the test with no refresh call relies on
        // it to pick up model changes.
        view.setModel(&model);
    }
};

} // namespace

TEST_F(ChartViewTest, ZeroAndNegativePointsOnALogAxisAreLeftOutWhileTheRestIsDrawn)
{
    model.setSize(1, 5);
    // On a log axis a point needs x > 0 and y > 0: (0,0) fails both and (2,-1) fails y, so three
    // of the five points should survive.
    model.setSeriesPoints(0, pts({{0, 0}, {1, 5}, {2, -1}, {3, 7}, {4, 9}}));
    model.setYScale(AxisScale::Log);
    model.setXScale(AxisScale::Log);
    // refresh applies the model at once, so the checks below need no event loop turn.
    view.refresh();

    QXYSeries *drawn = view.drawnSeries(0);
    ASSERT_NE(drawn, nullptr);
    // Worked: from (0,0), (1,5), (2,-1), (3,7), (4,9), keeping x > 0 and y > 0 leaves (1,5),
    // (3,7), (4,9); the series stays visible rather than being hidden because some points were
    // dropped.
    EXPECT_EQ(drawn->points(), pts({{1, 5}, {3, 7}, {4, 9}}));
    EXPECT_TRUE(drawn->isVisible());
    // The scale decides the axis class, so a QLogValueAxis here and a QValueAxis after the switch
    // back show the axis was rebuilt, and the series must be attached to the new one.
    ASSERT_NE(qobject_cast<QLogValueAxis *>(view.drawnYAxis(0)), nullptr);
    EXPECT_TRUE(drawn->attachedAxes().contains(view.drawnYAxis(0)));
    auto *y = static_cast<QLogValueAxis *>(view.drawnYAxis(0));
    // Inequalities only: the range must take in the kept y values 5 to 9, and any padding the view
    // adds is allowed.
    EXPECT_LE(y->min(), 5.0);
    EXPECT_GE(y->max(), 9.0);

    // Back on linear scales nothing is filtered, so the drawn points equal everything written,
    // including (0,0) and (2,-1).
    model.setYScale(AxisScale::Linear);
    model.setXScale(AxisScale::Linear);
    view.refresh();
    EXPECT_EQ(view.drawnSeries(0)->points(), model.writtenPoints(0));
    EXPECT_NE(qobject_cast<QValueAxis *>(view.drawnYAxis(0)), nullptr);
}

TEST_F(ChartViewTest, ARebuiltChartShowsNoTraceOfItsOldAxesEvenBeforeTheEventLoopRuns)
{
    model.setSize(1, 3);
    model.setSeriesPoints(0, pts({{1, 1}, {2, 4}, {3, 9}}));
    model.setXLabel("Old label");
    // Changing the scale together with the label means the log axis must be replaced by a value
    // axis, not just retitled.
    model.setXScale(AxisScale::Log);
    view.show();
    view.refresh();
    QCoreApplication::processEvents(); // lays the chart out (axis titles get their text)
    model.setXLabel("New label");
    model.setXScale(AxisScale::Linear);
    view.refresh();
    QCoreApplication::processEvents();

    // Gathers the text of every item in the chart's scene; an old axis whose title item lingered
    // would still show "Old label".
    QStringList texts;
    for (QGraphicsItem *item : view.chart()->scene()->items())
        if (auto *t = dynamic_cast<QGraphicsTextItem *>(item))
            texts << t->toPlainText();
    // On failure the joined texts show what the scene actually held.
    EXPECT_TRUE(texts.contains("New label")) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains("Old label")) << texts.join('|').toStdString();
}

TEST_F(ChartViewTest, PointsWrittenAtTheEndAreAppendedAndEarlierOnesReplaced)
{
    // Two series of ten slots; series 1 is never written and is checked at the end.
    model.setSize(2, 10);
    // Writes slots 0 to 3 of series 0 as (i, i*i): (0,0), (1,1), (2,4), (3,9).
    for (int i = 0; i < 4; ++i)
        model.setPoint(0, i, i, i * i);
    view.refresh();
    QXYSeries *drawn = view.drawnSeries(0);
    // Only written slots are drawn: 4 of the 10.
    ASSERT_EQ(drawn->count(), 4);

    // New readings at the end keep the same drawn series object (no rebuild).
    model.setPoint(0, 4, 4, 16);
    model.setPoint(0, 5, 5, 25);
    view.refresh();
    // Pointer equality shows the series object was kept and the two points were added to it.
    EXPECT_EQ(view.drawnSeries(0), drawn);
    EXPECT_EQ(drawn->count(), 6);
    EXPECT_EQ(drawn->at(5), QPointF(5, 25));

    // A change below what is drawn is taken over too.
    model.setPoint(0, 1, 1, -1);
    // Slot 1 is already drawn, so its new value must replace the old one in the same series.
    view.refresh();
    EXPECT_EQ(drawn->at(1), QPointF(1, -1));

    // Worked: the six written points are (0,0), (1,-1), (2,4), (3,9), (4,16), (5,25); shifting
    // left by 3 leaves the last three.
    model.shiftLeft(3);
    view.refresh();
    EXPECT_EQ(drawn->points(), pts({{3, 9}, {4, 16}, {5, 25}}));
    // An unwritten series still has a drawn series object, only with no points.
    EXPECT_EQ(view.drawnSeries(1)->count(), 0);
}

TEST_F(ChartViewTest, ChangesAreAppliedOnTheNextEventLoopTurnWithoutAnExplicitRefresh)
{
    model.setTitle("Live");
    model.setSize(1, 3);
    model.setPoint(0, 0, 1, 1);
    // No refresh call: the view must apply the title and the point on its own once the event loop
    // turns.
    QCoreApplication::processEvents();
    ASSERT_NE(view.drawnSeries(0), nullptr);
    EXPECT_EQ(view.drawnSeries(0)->count(), 1);
    EXPECT_TRUE(view.chart()->title().contains("Live"));
}

TEST_F(ChartViewTest, EachPlottingMethodDrawsItsOwnKindOfSeries)
{
    model.setSize(1, 4);
    model.setSeriesPoints(0, pts({{1, 2}, {2, 4.2}, {3, 5.9}, {4, 8.1}}));
    // For each method: whether the drawn series is a spline, whether it is a scatter, and how many
    // series the chart holds in all.
    struct Case {
        PlottingMethod method;
        bool spline;
        bool scatter;
        qsizetype chartSeries;
    };
    // The two point methods draw a scatter and one extra line series, hence 2. Going from Lines to
    // Spline must still leave 1, so each switch must drop what the previous method drew.
    const Case cases[] = {
        {PlottingMethod::Lines, false, false, 1},
        {PlottingMethod::Spline, true, false, 1},
        {PlottingMethod::PointsWithLine, false, true, 2},
        {PlottingMethod::PointsWithPowerCurve, false, true, 2},
    };
    for (const Case &c : cases) {
        model.setPlottingMethod(c.method);
        view.refresh();
        QXYSeries *drawn = view.drawnSeries(0);
        EXPECT_EQ(qobject_cast<QSplineSeries *>(drawn) != nullptr, c.spline) << int(c.method);
        EXPECT_EQ(qobject_cast<QScatterSeries *>(drawn) != nullptr, c.scatter) << int(c.method);
        EXPECT_EQ(view.chart()->series().size(), c.chartSeries) << int(c.method);
        // All four points are drawn whatever the method.
        EXPECT_EQ(drawn->count(), 4) << int(c.method);
    }
    // The fitted curve is the extra series, sampled across the data.
    for (QAbstractSeries *s : view.chart()->series()) {
        if (s == view.drawnSeries(0))
            continue;
        const auto *fit = qobject_cast<QLineSeries *>(s);
        ASSERT_NE(fit, nullptr);
        // More than 10 samples from 4 data points shows the curve is computed across x, not a copy
        // of the data.
        EXPECT_GT(fit->count(), 10);
        // The samples run exactly from the first data x, 1, to the last, 4.
        EXPECT_EQ(fit->at(0).x(), 1.0);
        EXPECT_EQ(fit->at(fit->count() - 1).x(), 4.0);
    }
}

TEST_F(ChartViewTest, SeveralYAxesWithSidesColoursAndFixedRanges)
{
    model.setYAxisCount(3);
    model.setSize(3, 4);
    // Series 1 and 2 go onto axes 1 and 2; axis 1 is put on the right, while axis 0 is left
    // without a side.
    model.setSeriesYAxis(1, 1);
    model.setSeriesYAxis(2, 2);
    model.setYAxisSide(AxisSide::Right, 1);
    model.setYAxisColor({255, 0, 0}, 2);
    // Axis 2 gets both ends fixed at 10 and 230; axis 0 fixes only its lower end at 0, with the
    // upper left to the data.
    model.setYRange({10.0, 230.0}, 2);
    model.setYRange({0.0, std::nullopt}, 0);
    model.setYLabel("Temperature", 2);
    model.setSeriesColor(2, {255, 0, 0});
    // Data: series 0 runs 100 to 103, series 1 runs 0 to 15, series 2 runs 70 to 73.
    for (int i = 0; i < 4; ++i) {
        model.setPoint(0, i, i, 100 + i);
        model.setPoint(1, i, i, 5 * i);
        model.setPoint(2, i, i, 70 + i);
    }
    view.refresh();

    EXPECT_TRUE(view.drawnSeries(1)->attachedAxes().contains(view.drawnYAxis(1)));
    EXPECT_TRUE(view.drawnSeries(2)->attachedAxes().contains(view.drawnYAxis(2)));
    EXPECT_EQ(view.drawnYAxis(1)->alignment(), Qt::AlignRight);
    EXPECT_EQ(view.drawnYAxis(0)->alignment(), Qt::AlignLeft);
    EXPECT_EQ(view.drawnYAxis(2)->titleText(), "Temperature");
    EXPECT_EQ(view.drawnYAxis(2)->labelsColor(), QColor(255, 0, 0));
    EXPECT_EQ(view.drawnSeries(2)->color(), QColor(255, 0, 0));
    auto *temperature = static_cast<QValueAxis *>(view.drawnYAxis(2));
    // The fixed range holds even though the data (70 to 73) lie well inside it.
    EXPECT_EQ(temperature->min(), 10.0);
    EXPECT_EQ(temperature->max(), 230.0);
    auto *stress = static_cast<QValueAxis *>(view.drawnYAxis(0));
    EXPECT_EQ(stress->min(), 0.0);
    // The open upper end follows the data: the highest y of series 0 is 100 + 3 = 103.
    EXPECT_GE(stress->max(), 103.0);
}

TEST_F(ChartViewTest, DateTimeAxisFollowsAManualWindowAndThenAllPoints)
{
    const QDateTime start(QDate(2024, 5, 2), QTime(9, 0, 0));
    // A DateTime kind makes the view draw a QDateTimeAxis; ChartModel::chartTime turns a QDateTime
    // into the x value the model stores.
    model.setXKind(AxisKind::DateTime);
    // 100 slots but only 90 written, so the automatic range must follow the written points, not
    // the size.
    model.setSize(1, 100);
    for (int i = 0; i < 90; ++i)
        model.setPoint(0, i, ChartModel::chartTime(start.addSecs(60 * i)), i);
    // A manual window over the first 20 minutes of the 90.
    model.setXRange({ChartModel::chartTime(start), ChartModel::chartTime(start.addSecs(20 * 60))});
    view.refresh();
    auto *x = qobject_cast<QDateTimeAxis *>(view.drawnXAxis());
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->min(), start);
    EXPECT_EQ(x->max(), start.addSecs(20 * 60));

    // An empty range returns the axis to following the data.
    model.setXRange({});
    view.refresh();
    // The same axis pointer x is read again, so the axis must be updated in place rather than
    // replaced.
    EXPECT_EQ(x->min(), start);
    // Worked: the last written point is i = 89, at start + 89 minutes; the 10 unwritten slots do
    // not widen the range.
    EXPECT_EQ(x->max(), start.addSecs(89 * 60));
}

TEST_F(ChartViewTest, PrintingToPdfCarriesTheTitlesAndTheSeries)
{
    TempDir dir;
    model.setTitle("Shear Stress Vs. Shear Rate");
    model.setSubtitle("Mud sample 7");
    model.setXLabel("Shear Rate (1/S)");
    model.setSize(2, 3);
    model.setSeriesLabel(0, "Open test");
    model.setSeriesLabel(1, "Overlay");
    model.setSeriesPoints(0, pts({{1, 1}, {2, 4}, {3, 9}}));
    model.setSeriesPoints(1, pts({{1, 2}, {2, 3}, {3, 5}}));

    ScriptedPrompts prompts;
    // The scripted prompts answer the print dialog with this path, and the view prints the chart
    // to that PDF.
    prompts.printPdfPath = dir.file("chart.pdf");
    ASSERT_TRUE(view.print(prompts));
    // Exactly one prompt was shown, and it was the print dialog.
    ASSERT_EQ(prompts.records.size(), 1);
    EXPECT_EQ(prompts.records[0].kind, PromptRecord::Print);

    QProcess text;
    // pdftotext, given "-", writes the page text to standard output; this check needs the tool on
    // the PATH.
    text.start("pdftotext", {prompts.printPdfPath, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains("Shear Stress Vs. Shear Rate")) << out.toStdString();
    EXPECT_TRUE(out.contains("Mud sample 7"));
    EXPECT_TRUE(out.contains("Shear Rate (1/S)"));
    EXPECT_TRUE(out.contains("Overlay"));
}

TEST_F(ChartViewTest, ACancelledOrFailedPrintSaysSoAndPrintsNothing)
{
    model.setSize(1, 1);
    model.setPoint(0, 0, 1, 1);
    ScriptedPrompts cancelled; // no PDF path: the dialog is cancelled
    // A cancelled dialog makes print return false and shows no message.
    EXPECT_FALSE(view.print(cancelled));
    EXPECT_TRUE(cancelled.messageTexts().isEmpty());

    ScriptedPrompts failing;
    // A folder that does not exist makes the write fail; the view reports this in a message titled
    // "Print Error".
    failing.printPdfPath = "/nonexistent-folder/chart.pdf";
    EXPECT_FALSE(view.print(failing));
    ASSERT_NE(failing.lastMessage(), nullptr);
    EXPECT_EQ(failing.lastMessage()->title, "Print Error");
}

// A long test on screen: Qt Charts gets the series thinned to what the plot can show (with the ranges of
// all points), thinned anew for a new size, and the printed page gets every point.
TEST_F(ChartViewTest, ALongSeriesIsThinnedOnScreenAndPrintedWhole)
{
    // 100000 points with x = i * 0.01, so x runs 0 to 999.99; y is a sawtooth from 20 to 29.6 that
    // repeats every 97 points.
    const int n = 100000;
    QList<QPointF> points;
    for (int i = 0; i < n; ++i)
        points.append(QPointF(i * 0.01, 20 + (i % 97) * 0.1));
    // Index 50000, at x = 500.
    const int spike = n / 2;
    points[spike].setY(900); // one spike, far above the rest
    model.setSize(1, n);
    model.setSeriesPoints(0, points);
    view.show();
    view.refresh();
    QCoreApplication::processEvents();

    QXYSeries *drawn = view.drawnSeries(0);
    ASSERT_NE(drawn, nullptr);
    const qsizetype onScreen = drawn->count();
    // Thinned but not emptied: between 100 points and a ceiling tied to the 800-pixel width.
    EXPECT_GT(onScreen, 100);
    EXPECT_LT(onScreen, 4 * 4 * 800);
    // Thinning must keep the extremes: the single point at 900 survives.
    EXPECT_TRUE(drawn->points().contains(QPointF(spike * 0.01, 900)));
    auto *x = qobject_cast<QValueAxis *>(view.drawnXAxis());
    auto *y = qobject_cast<QValueAxis *>(view.drawnYAxis(0));
    ASSERT_TRUE(x && y);
    // The axes come from all points, not from the thinned ones: x spans 0 to 999.99 and y reaches
    // 900.
    EXPECT_LE(x->min(), 0.0);
    EXPECT_GE(x->max(), (n - 1) * 0.01);
    EXPECT_GE(y->max(), 900.0);

    view.resize(400, 300);
    // A smaller plot is thinned again later, not inside resize, hence the wait; the count must
    // drop by at least a quarter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn->count() < onScreen * 3 / 4; }, 5000)) << drawn->count();

    QList<qsizetype> counts;
    // Records the count at each replacement of the drawn points, so the full set used for the page
    // can be seen even though it is thinned again afterwards.
    QObject::connect(drawn, &QXYSeries::pointsReplaced, [&] { counts << drawn->count(); });
    TempDir dir;
    ScriptedPrompts prompts;
    prompts.printPdfPath = dir.file("long.pdf");
    ASSERT_TRUE(view.print(prompts));
    // A count of n means one replacement carried all 100000 points onto the page.
    EXPECT_TRUE(counts.contains(n)) << "every point was on the page";
    EXPECT_LT(drawn->count(), onScreen) << "and the screen is thinned again";
    // The model keeps every point throughout; thinning only touches what Qt Charts is given.
    EXPECT_EQ(model.writtenCount(0), n);
}

TEST_F(ChartViewTest, CurvesAreDrawnAsNamedLinesOverTheSeriesAndWidenTheAxes)
{
    model.setSize(1, 3);
    model.setSeriesLabel(0, "Readings");
    model.setSeriesPoints(0, pts({{1, 1}, {2, 4}, {3, 9}}));
    // Each curve gives a name, a colour, whether it is dashed, and its points. The second is
    // dashed, and its 0.5 and 12 lie outside the readings.
    model.setCurves({{"Herschel-Bulkley fit", {200, 0, 0}, false, pts({{1, 1.2}, {2, 4.1}, {3, 9.3}})},
                     {"Power law, pipe", {0, 140, 0}, true, pts({{0.5, 0.4}, {3, 12}})}});
    view.refresh();
    // Curves are drawn apart from the data series, in the order given.
    ASSERT_EQ(view.drawnCurves().size(), 2u);
    const QXYSeries *fit = view.drawnCurves()[0];
    const QXYSeries *pipe = view.drawnCurves()[1];
    EXPECT_EQ(fit->name(), "Herschel-Bulkley fit");
    EXPECT_EQ(fit->points(), pts({{1, 1.2}, {2, 4.1}, {3, 9.3}}));
    EXPECT_EQ(fit->pen().color(), QColor(200, 0, 0));
    EXPECT_EQ(fit->pen().style(), Qt::SolidLine);
    EXPECT_EQ(pipe->pen().style(), Qt::DashLine);
    // Not among the data series; a legend names them even over a single series.
    EXPECT_EQ(view.drawnSeries(1), nullptr);
    EXPECT_TRUE(view.chart()->legend()->isVisible());
    // The axes take in the curves (0.5 and 12 lie outside the readings).
    const auto *x = qobject_cast<QValueAxis *>(view.drawnXAxis());
    const auto *y = qobject_cast<QValueAxis *>(view.drawnYAxis(0));
    ASSERT_TRUE(x && y);
    // The readings alone would give x from 1 and y up to 9; the curve widens them to 0.5 and 12.
    EXPECT_LE(x->min(), 0.5);
    EXPECT_GE(y->max(), 12);

    // Clearing the curves removes them, and with a single series left the legend is hidden again.
    model.setCurves({});
    view.refresh();
    EXPECT_TRUE(view.drawnCurves().empty());
    EXPECT_FALSE(view.chart()->legend()->isVisible());
}

TEST_F(ChartViewTest, RenderingIntoAPdfPageDrawsShapesAndText)
{
    TempDir dir;
    model.setTitle("Shear Stress Vs. Shear Rate");
    model.setSize(1, 3);
    model.setSeriesPoints(0, pts({{1, 1}, {2, 4}, {3, 9}}));
    model.setCurves({{"Herschel-Bulkley fit", {200, 0, 0}, false, pts({{1, 1}, {3, 9}})}});
    {
        // The inner scope ends the painter and then the writer, which completes the file before
        // pdfimages and pdftotext read it.
        QPdfWriter pdf(dir.file("chart.pdf"));
        QPainter painter(&pdf);
        // renderTo draws into the given rectangle of any painter, here in the PDF writer's device
        // units.
        view.renderTo(painter, QRectF(100, 100, 4000, 2500));
    }
    QProcess images;
    images.start("pdfimages", {"-list", dir.file("chart.pdf")});
    ASSERT_TRUE(images.waitForFinished(20000));
    // Only pdfimages' two heading lines: not a single picture in the file.
    EXPECT_EQ(QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size(), 2);
    QProcess text;
    text.start("pdftotext", {dir.file("chart.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    // NFKC folds compatibility characters, such as ligatures pdftotext may emit, back into plain
    // letters so the names can be matched.
    const QString out = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(out.contains("Shear Stress Vs. Shear Rate")) << out.toStdString();
    EXPECT_TRUE(out.contains("Herschel-Bulkley fit"));
}

TEST_F(ChartViewTest, SeriesGivenMarkersDrawThemAtTheirPointsEachItsOwnAndInTheLegend)
{
    // Three series of two points, each raised by s, with their own labels and colours (0,0,0),
    // (50,0,0) and (100,0,0).
    model.setSize(3, 2);
    for (int s = 0; s < 3; ++s) {
        model.setSeriesPoints(s, pts({{1, 1.0 + s}, {2, 2.0 + s}}));
        model.setSeriesLabel(s, QStringLiteral("Test %1").arg(s));
        model.setSeriesColor(s, {50 * s, 0, 0});
    }
    view.refresh();
    // Without markers: the chart's own points, the legend's own boxes.
    EXPECT_TRUE(view.drawnSeries(0)->lightMarker().isNull());
    // The legend takes its shapes from the series only once some series has a marker.
    EXPECT_NE(view.chart()->legend()->markerShape(), QLegend::MarkerShapeFromSeries);

    // structureChanged fires only when a marker actually changes: two changes and one repeat give
    // 2.
    QSignalSpy rebuilt(&model, &ChartModel::structureChanged);
    model.setSeriesMarker(0, MarkerShape::Circle);
    model.setSeriesMarker(1, MarkerShape::Square);
    model.setSeriesMarker(1, MarkerShape::Square); // no change, no rebuild
    EXPECT_EQ(rebuilt.count(), 2);
    EXPECT_EQ(model.seriesMarker(1), MarkerShape::Square);
    EXPECT_EQ(model.seriesMarker(2), MarkerShape::Default);
    // An index with no series answers Default rather than failing.
    EXPECT_EQ(model.seriesMarker(7), MarkerShape::Default); // no such series
    view.refresh();
    const QImage circle = view.drawnSeries(0)->lightMarker();
    const QImage square = view.drawnSeries(1)->lightMarker();
    ASSERT_FALSE(circle.isNull());
    ASSERT_FALSE(square.isNull());
    // Each series gets its own image for its own shape.
    EXPECT_NE(circle, square);
    // A circle leaves the image's corners empty, a square fills them.
    EXPECT_EQ(qAlpha(circle.pixel(circle.width() / 8, circle.height() / 8)), 0);
    EXPECT_GT(qAlpha(square.pixel(square.width() / 8, square.height() / 8)), 0);
    // Series 2, left at Default, keeps the chart's own points.
    EXPECT_TRUE(view.drawnSeries(2)->lightMarker().isNull());
    EXPECT_EQ(view.chart()->legend()->markerShape(), QLegend::MarkerShapeFromSeries);
}
