/*
 * Draws a test report and a test comparison as PDF through QPdfWriter and QPainter, with the whole
 * layout in points. The Page helper wraps one painter: font() changes that painter's state, text()
 * and cells() draw with whatever font was set last, and so each block sets its font before its
 * text. PdfDocument must begin() before anything is drawn and end() after the last page. write()
 * fills page one (heading, related information, chart, dial readings with PV/YP/gels on the left,
 * models on the right, footer) and adds a profile page when there are several runs. save() and
 * saveComparison() draw into memory first and only then pass the bytes to OutputFile.
 */
#include "reports/PdfReport.h"

#include "common/NumberText.h"
#include "common/ProgramInfo.h"
#include "platform/ChartModel.h"
#include "platform/ChartView.h"
#include "platform/OutputFile.h"
#include "reports/ReportSource.h"
#include "reports/TestComparison.h"
#include "results/ResultChartBuilder.h"
#include "results/RheologyCurves.h"
#include "results/RheologyProfileCharts.h"
#include "results/RheologyProfileTable.h"
#include "results/RheologyTable.h"
#include "store/SampleTime.h"

#include <QBuffer>
#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <functional>

namespace {

// The page is laid out in points (1/72 inch).
constexpr int kPointsPerInch = 72;
// The space kept on every edge of the page; the footer sits just above the bottom one.
constexpr double kMargin = 40;
constexpr double kLine = 11.5;  // table line height
constexpr double kSmall = 8.5;  // table font size
constexpr double kNormal = 9.5; // related information
constexpr double kTitle = 16;
// Qt Charts lays its fonts out in screen pixels; laid out this much larger than the page area and drawn
// scaled down, its labels come out near the size of the report's own text.
constexpr double kChartLayoutScale = 1.3;

// Holds only a reference to the painter, so a font chosen through one call stays in force for
// every later call until another font() call.
class Page {
public:
    explicit Page(QPainter &painter) : p_(painter) {}

    // The page's heading: the title on the left, the unit system on the right. Returns the y below it.
    double heading(const QSizeF &size, const QString &title, bool si)
    {
        // Usable width between the margins; the title gets 70% and the unit system 30%. On A4
        // (595.28 points wide) that is 515.28, so about 360.7 for the title.
        const double width = size.width() - 2 * kMargin;
        font(kTitle, true);
        text(QRectF(kMargin, kMargin, width * 0.7, 22), title);
        font(kNormal);
        text(QRectF(kMargin + width * 0.7, kMargin, width * 0.3, 22),
             si ? QStringLiteral("SI units") : QStringLiteral("EI units"), Qt::AlignRight | Qt::AlignVCenter);
        // The 22-point heading box plus a 6-point gap.
        return kMargin + 28;
    }

    void font(double points, bool bold = false)
    {
        // Starts from the painter's current font so that only the size and weight change.
        QFont f = p_.font();
        f.setPointSizeF(points);
        f.setBold(bold);
        p_.setFont(f);
    }

    // One line of text in a box, elided to fit; returns the box's bottom.
    double text(const QRectF &box, const QString &text, int flags = Qt::AlignLeft | Qt::AlignVCenter)
    {
        // Wrapped text is drawn whole, because elision works on a single line.
        if (flags & Qt::TextWordWrap) {
            p_.drawText(box, flags, text);
            return box.bottom();
        }
        // Measured against the PDF device so that widths come out in the same points the boxes
        // use.
        const QFontMetricsF metrics(p_.font(), p_.device());
        p_.drawText(box, flags, metrics.elidedText(text, Qt::ElideRight, box.width()));
        return box.bottom();
    }

    // Cells of one table line at the given column edges; columns in `right` are right-aligned.
    void cells(double y, const QList<double> &edges, const QStringList &texts, const QList<int> &right = {})
    {
        // Stops at whichever runs out first, the texts or the column spaces; extra texts are
        // dropped.
        for (int c = 0; c < texts.size() && c + 1 < edges.size(); ++c) {
            // Each cell ends 4 points short of the next edge, which leaves a gap between columns.
            const QRectF box(edges[c], y, edges[c + 1] - edges[c] - 4, kLine);
            text(box, texts[c], (right.contains(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
    }

    void rule(double x1, double x2, double y)
    {
        // save/restore keeps the thin black pen from carrying over into later drawing.
        p_.save();
        p_.setPen(QPen(Qt::black, 0.5));
        p_.drawLine(QPointF(x1, y), QPointF(x2, y));
        p_.restore();
    }

private:
    QPainter &p_;
};

// An absent value shows as an empty string.
QString valueOr(const std::optional<QString> &value)
{
    return value ? *value : QString();
}

// Renders a chart model into an area. The view lays out at area × layoutScale and the painter
// scales by 1/layoutScale, so the result fills the area exactly. For example, a 515×200 area at
// 1.3 is laid out at 669.5×260 and drawn back at 515×200.
void drawModel(QPainter &painter, ChartModel &model, const QRectF &area, double layoutScale = kChartLayoutScale)
{
    ChartView view;
    view.setModel(&model);
    painter.save();
    painter.translate(area.topLeft());
    painter.scale(1.0 / layoutScale, 1.0 / layoutScale);
    view.renderTo(painter, QRectF(QPointF(0, 0), area.size() * layoutScale));
    painter.restore();
    // The view is detached from the caller's model before it goes out of scope; the model outlives
    // it.
    view.setModel(nullptr);
}

// The report's chart: the test's rows drawn as test 0, subtitled with the test name and overlaid
// with the model curves for index 0.
void drawChart(QPainter &painter, const ReportSource &s, const QRectF &area)
{
    ChartModel model;
    ResultChartBuilder builder(model);
    builder.reset(s.si);
    builder.drawOpenTest(0, s.rows, s.si);
    model.setSubtitle(valueOr(s.info.testName));
    model.setCurves(RheologyCurves::forChart(s.models, 0));
    drawModel(painter, model, area);
}

// A table with a column per run (or test) after the model, parameter and unit: its headings, rows of text,
// then rows of values. Returns where the next line goes.
double drawColumns(Page &page, double y, double left, double right, const QStringList &headings,
                   const std::vector<QStringList> &texts, const std::vector<ProfileRow> &rows)
{
    // Column count for runs: every heading after the three fixed ones. The fixed columns are 165,
    // 70 and 75 points wide. On A4, with left 40 and right 555.28, the run columns share 205.28
    // points, so two runs get 102.64 each. std::max keeps a table with no run columns from
    // dividing by zero.
    const int columns = int(headings.size()) - 3;
    QList<double> edges{left, left + 165, left + 235, left + 310};
    const double column = (right - edges.last()) / std::max(1, columns);
    for (int r = 1; r <= columns; ++r)
        edges << left + 310 + column * r;
    // Every run column, from index 3 on, holds values and is right-aligned.
    QList<int> rightAligned;
    for (int c = 3; c < int(headings.size()); ++c)
        rightAligned << c;
    // Headings of three lines at most, on one baseline: a long test name wraps instead of being cut.
    page.font(kSmall, true);
    for (int c = 0; c < headings.size() && c + 1 < edges.size(); ++c)
        page.text(QRectF(edges[c], y, edges[c + 1] - edges[c] - 4, 3 * kLine), headings[c],
                  (rightAligned.contains(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignBottom | Qt::TextWordWrap);
    // The heading band is always three lines tall, however short the headings are.
    y += 3 * kLine;
    page.rule(left, right, y);
    page.font(kSmall);
    for (const QStringList &line : texts) {
        page.cells(y, edges, line, rightAligned);
        y += kLine;
    }
    // A group name is printed only on the first of consecutive rows that share it.
    QString group;
    for (const ProfileRow &row : rows) {
        QStringList cells{row.group == group ? QString() : row.group, row.name, row.unit};
        group = row.group;
        for (int r = 0; r < columns; ++r)
            cells << row.text(size_t(r));
        page.cells(y, edges, cells, rightAligned);
        y += kLine;
    }
    return y;
}

// Starts a PDF document on a device: the page size, no margins (the pages place their own), points as
// units, the title and creator.
class PdfDocument {
public:
    // The writer draws onto the given device, which the caller keeps alive.
    PdfDocument(QIODevice &device, const QPageSize &pageSize, const QString &title) : pdf(&device)
    {
        // At 72 dpi, one painter unit is one point, matching pageSize.size(QPageSize::Point) used
        // for the layout.
        pdf.setResolution(kPointsPerInch);
        pdf.setPageSize(pageSize);
        // With zero margins, painter (0,0) is the page corner, and kMargin is applied by hand.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(title);
        pdf.setCreator(ProgramInfo::name() + QLatin1Char(' ') + ProgramInfo::version());
    }

    // Must succeed before any drawing; error is filled only when the caller passes one.
    bool begin(QString *error)
    {
        if (painter.begin(&pdf))
            return true;
        if (error)
            *error = QStringLiteral("the PDF file could not be started");
        return false;
    }

    // Finishes the document; failure is reported the same way as in begin().
    bool end(QString *error)
    {
        if (painter.end())
            return true;
        if (error)
            *error = QStringLiteral("the PDF file could not be finished");
        return false;
    }

    // Declared before the painter, so the painter is destroyed first.
    QPdfWriter pdf;
    QPainter painter;
};

// Program name and version, then the current time in a fixed pattern under the C locale, so the
// footer reads the same whatever the user's locale.
QString footerText()
{
    return ProgramInfo::name() + QLatin1Char(' ') + ProgramInfo::version() + QStringLiteral(" - ")
        + QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The second page of a test measured at several temperatures: the flow curves and the trend of PV, YP
// and τy, the profile table with a column per run, each run's reading temperatures, the steps left out.
void drawProfilePage(QPainter &painter, Page &page, const ReportSource &s, const QSizeF &size)
{
    // The profile page repeats the test name in its title and draws two charts side by side, each
    // half the width less 4 points.
    const RheologyProfile &profile = s.profile;
    const double left = kMargin;
    const double right = size.width() - kMargin;
    const double width = right - left;
    double y = kMargin;
    page.font(kTitle, true);
    page.text(QRectF(left, y, width, 22), QStringLiteral("Rheology Profile - ") + valueOr(s.info.testName));
    y += 28;

    // 28% of the page height; on A4 (842 points tall) about 235.8 points.
    const double chartHeight = size.height() * 0.28;
    ChartModel curves;
    RheologyProfileCharts::fillFlowCurves(curves, profile);
    // Half a page wide each: laid out larger still, so their axis labels keep their room.
    constexpr double halfWidthScale = 2.0;
    drawModel(painter, curves, QRectF(left, y, width / 2 - 4, chartHeight), halfWidthScale);
    ChartModel trend;
    RheologyProfileCharts::fillTemperatureTrend(trend, profile);
    drawModel(painter, trend, QRectF(left + width / 2 + 4, y, width / 2 - 4, chartHeight), halfWidthScale);
    y += chartHeight + 10;

    QStringList heading{QStringLiteral("Model"), QStringLiteral("Parameter"), QStringLiteral("Unit")};
    for (const RheologyModels &run : profile.runs)
        heading << RheologyProfileTable::runHeading(run, s.si);
    // Only value rows here; the profile table has no text rows.
    y = drawColumns(page, y, left, right, heading, {}, RheologyProfileTable::rows(profile));
    y += 6;
    // Each run's readings as temperatures, in step order: "120.0 °F: 1 120.0, 2 121.0* ...".
    page.font(kSmall, true);
    page.text(QRectF(left, y, width, kLine), QStringLiteral("Reading temperatures (step: temperature)"));
    y += kLine;
    page.font(kSmall);
    for (const RheologyModels &run : profile.runs) {
        // One entry per reading: step, temperature to one decimal, and a star when
        // RheologyTable::offTemperature flags it.
        QStringList parts;
        for (const FlowReading &r : run.flowCurve.readings)
            parts << QStringLiteral("%1: %2%3")
                         .arg(r.step)
                         .arg(NumberText::Fixed(r.temperature, 1),
                              RheologyTable::offTemperature(r, run, s.si) ? QStringLiteral("*") : QString());
        page.text(QRectF(left, y, width, kLine),
                  RheologyProfileTable::runHeading(run, s.si) + QStringLiteral(" - ")
                      + parts.join(QStringLiteral(", ")));
        y += kLine;
    }
    // The note explaining the star always comes first, then one line for each set of left-out
    // steps.
    QStringList notes{RheologyTable::offTemperatureNote(s.si)};
    for (const LeftOutSteps &l : profile.leftOut)
        notes << QStringLiteral("Left out: ") + RheologyProfileTable::leftOutText(l);
    for (const QString &note : notes) {
        page.text(QRectF(left, y, width, kLine), note);
        y += kLine;
    }
    page.text(QRectF(left, y, width, 2 * kLine), RheologyTable::convention(s.si),
              Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
}

} // namespace

// Letter when the locale uses the US imperial system or its territory is in the list; A4
// otherwise. For example, a Canadian locale gets Letter through the list, and a German one gets
// A4.
QPageSize PdfReport::pageSizeFor(const QLocale &locale)
{
    // Where Letter is the usual paper (CLDR's paper-size data); Qt tells only the measurement system.
    static const QList<QLocale::Territory> letter = {
        QLocale::UnitedStates, QLocale::Canada,      QLocale::Mexico,     QLocale::Belize,    QLocale::Chile,
        QLocale::Colombia,     QLocale::CostaRica,   QLocale::ElSalvador, QLocale::Guatemala, QLocale::Nicaragua,
        QLocale::Panama,       QLocale::Philippines, QLocale::PuertoRico, QLocale::Venezuela,
    };
    if (locale.measurementSystem() == QLocale::ImperialUSSystem || letter.contains(locale.territory()))
        return QPageSize(QPageSize::Letter);
    return QPageSize(QPageSize::A4);
}

bool PdfReport::write(const ReportSource &s, QIODevice &device, const QPageSize &pageSize, QString *error)
{
    PdfDocument document(device, pageSize, QStringLiteral("K7100 Test Report - ") + valueOr(s.info.testName));
    if (!document.begin(error))
        return false;
    QPainter &painter = document.painter;
    Page page(painter);
    // The page size in points, the same units the painter uses at 72 dpi.
    const QSizeF size = pageSize.size(QPageSize::Point);
    const double left = kMargin;
    const double right = size.width() - kMargin;
    const double width = right - left;
    double y = page.heading(size, QStringLiteral("K7100 Test Report"), s.si);

    // Five label/value lines with an 80-point label column; the description is simplified to one
    // line because text() elides rather than wraps.
    const std::pair<QString, QString> related[] = {
        {QStringLiteral("Test Name:"), valueOr(s.info.testName)},
        {QStringLiteral("Fluid ID:"), valueOr(s.info.mudId)},
        {QStringLiteral("Sample Time:"), s.info.sampleTime ? SampleTime::displayStored(*s.info.sampleTime) : QString()},
        {QStringLiteral("Company:"), valueOr(s.info.companyName)},
        {QStringLiteral("Description:"), valueOr(s.info.desc).simplified()},
    };
    for (const auto &[label, value] : related) {
        page.font(kNormal, true);
        page.text(QRectF(left, y, 80, 13), label);
        page.font(kNormal);
        // text() returns the box bottom, so each line starts where the previous one ended.
        y = page.text(QRectF(left + 80, y, width - 80, 13), value);
    }
    // Whether the instrument was within calibration when the test was recorded: a line of its own, its
    // label wider than the others'.
    if (s.info.calibration) {
        page.font(kNormal, true);
        y = page.text(QRectF(left, y, width, 13), QStringLiteral("Calibration check: ") + *s.info.calibration);
        page.font(kNormal);
    }
    y += 6;

    // The chart's height is the ChartShare fraction of the page height.
    const QRectF chartArea(left, y, width, size.height() * ChartShare);
    drawChart(painter, s, chartArea);
    y = chartArea.bottom() + 10;

    // Left column: the flow-curve readings, then PV/YP and the gels. Right column: the models.
    const double split = left + width * 0.45;
    // Leaves 14 points above the bottom margin for the footer drawn at height − kMargin − 10.
    const double bottom = size.height() - kMargin - 14;
    const std::vector<RheologyModelRows> models = RheologyTable::models(s.models, s.si);

    double ly = y;
    page.font(10, true);
    page.text(QRectF(left, ly, split - left, 14), QStringLiteral("Dial readings"));
    ly += 15;
    const QList<double> readingEdges = {left, left + 72, left + 160, split - 8};
    page.font(kSmall, true);
    page.cells(ly, readingEdges,
               {QStringLiteral("Speed (rpm)"), QStringLiteral("Shear Rate (1/S)"), QStringLiteral("Dial (deg)")},
               {0, 1, 2});
    ly += kLine;
    page.rule(left, split - 8, ly);
    page.font(kSmall);
    // Room for the readings above the PV/YP block (a heading, a rule and six lines).
    const std::vector<FlowReading> &readings = s.models.flowCurve.readings;
    // How many reading lines fit above the bottom once nine lines are kept for the PV/YP block; at
    // least 1.
    const int room = std::max(1, int((bottom - ly - 9 * kLine) / kLine));
    // If all readings fit, all are shown. Otherwise one line is given up for the "... and N more
    // steps" note. For example, room 20 with 25 readings shows 19 and reports 6 more.
    const int shown = int(readings.size()) <= room ? int(readings.size()) : room - 1;
    for (int i = 0; i < shown; ++i) {
        const QStringList cells = RheologyTable::readingCells(readings[size_t(i)], s.models, s.si);
        // Only cells 1 to 3 of RheologyTable::readingCells are shown; its first cell is skipped.
        page.cells(ly, readingEdges, {cells[1], cells[2], cells[3]}, {0, 1, 2});
        ly += kLine;
    }
    if (shown < int(readings.size())) {
        page.text(QRectF(left, ly, split - left, kLine),
                  QStringLiteral("... and %1 more steps").arg(int(readings.size()) - shown));
        ly += kLine;
    }
    // With no readings, shown is 0 and the "more" note is not drawn, so this message takes its
    // place.
    if (readings.empty()) {
        page.text(QRectF(left, ly, split - left, kLine), QStringLiteral("No step with a turning rotor"));
        ly += kLine;
    }
    ly += 8;

    const QList<double> valueEdges = {left, left + 90, left + 150, split - 8};
    // Draws one model: its name in bold, then one line per parameter with the value right-aligned.
    // yy is taken by reference, so the caller's column cursor moves down, with 4 points after the
    // block.
    auto modelBlock = [&](double x, double &yy, const QList<double> &edges, const RheologyModelRows &m) {
        page.font(kSmall, true);
        page.text(QRectF(x, yy, edges.last() - x, kLine), m.model);
        yy += kLine;
        page.font(kSmall);
        for (const RheologyParameter &p : m.parameters) {
            page.cells(yy, edges, {p.name, p.text(), p.unit}, {1});
            yy += kLine;
        }
        yy += 4;
    };
    page.font(10, true);
    page.text(QRectF(left, ly, split - left, 14), QStringLiteral("PV, YP and gels"));
    ly += 15;
    page.rule(left, split - 8, ly);
    ly += 2;
    // The first two entries of the model list go in the left column under this heading.
    for (size_t i = 0; i < 2 && i < models.size(); ++i)
        modelBlock(left, ly, valueEdges, models[i]);

    // The right column starts at the chart's bottom with its own cursor, independent of the left
    // column.
    double ry = y;
    page.font(10, true);
    page.text(QRectF(split, ry, right - split, 14), QStringLiteral("Rheology models"));
    ry += 15;
    page.rule(split, right, ry);
    ry += 2;
    const QList<double> modelEdges = {split + 8, split + 95, split + 160, right};
    for (size_t i = 2; i < models.size(); ++i)
        modelBlock(split, ry, modelEdges, models[i]);
    // The convention text in 7-point type, wrapped within three lines.
    page.font(7);
    page.text(QRectF(split, ry, right - split, 3 * kLine), RheologyTable::convention(s.si),
              Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    // Points the reader to the profile page that is added below on the same condition.
    if (s.profile.runs.size() > 1) {
        ry += 3 * kLine;
        page.text(QRectF(split, ry, right - split, 2 * kLine),
                  QStringLiteral("The first of %1 flow-curve runs (%2); every run on the next page.")
                      .arg(s.profile.runs.size())
                      .arg(RheologyProfileTable::runHeading(s.profile.runs.front(), s.si)),
                  Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    }

    // Computed once, so both pages show the same timestamp.
    const QString footer = footerText();
    auto writeFooter = [&] {
        page.font(7);
        page.text(QRectF(left, size.height() - kMargin - 10, width, 10), footer, Qt::AlignRight | Qt::AlignVCenter);
    };
    writeFooter();
    // A second page is added only when the profile has more than one run.
    if (s.profile.runs.size() > 1) {
        document.pdf.newPage();
        drawProfilePage(painter, page, s, size);
        writeFooter();
    }
    // The result of write() is whether the painter could finish the document.
    return document.end(error);
}

// A single page: heading, comparison curves at the same chart share, the comparison table, the
// convention, and the footer.
bool PdfReport::writeComparison(const TestComparison &c, QIODevice &device, const QPageSize &pageSize, QString *error)
{
    PdfDocument document(device, pageSize, QStringLiteral("K7100 Test Comparison"));
    if (!document.begin(error))
        return false;
    Page page(document.painter);
    const QSizeF size = pageSize.size(QPageSize::Point);
    const double left = kMargin;
    const double right = size.width() - kMargin;
    const double width = right - left;
    double y = page.heading(size, QStringLiteral("K7100 Test Comparison"), c.si);
    ChartModel curves;
    c.fillCurves(curves);
    const QRectF chartArea(left, y, width, size.height() * ChartShare);
    drawModel(document.painter, curves, chartArea);
    y = chartArea.bottom() + 10;
    // Headings, text rows and value rows all come from the comparison, so their column counts
    // match.
    y = drawColumns(page, y, left, right, c.headings(), c.textRows(), c.rows());
    page.font(7);
    page.text(QRectF(left, y + 4, width, 2 * kLine), RheologyTable::convention(c.si),
              Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    page.text(QRectF(left, size.height() - kMargin - 10, width, 10), footerText(), Qt::AlignRight | Qt::AlignVCenter);
    return document.end(error);
}

namespace {

// Drawn whole first, then written as OutputFile writes every document (a device in place, a file renamed
// into place).
bool saveDrawn(const QString &path, QString *error, const std::function<bool(QIODevice &, QString *)> &draw)
{
    // The document is built in memory. If drawing fails, OutputFile::write is never called and
    // nothing is written at the path.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString reason;
    // The reason is collected locally and copied out only when the caller asked for it.
    if (!draw(buffer, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    return OutputFile::write(path, buffer.data(), error);
}

} // namespace

// Draws the report into memory with write(), then saves the bytes at path.
bool PdfReport::save(const ReportSource &source, const QString &path, const QPageSize &page, QString *error)
{
    return saveDrawn(path, error,
                     [&](QIODevice &device, QString *reason) { return write(source, device, page, reason); });
}

// The same as save(), for a comparison drawn with writeComparison().
bool PdfReport::saveComparison(const TestComparison &comparison, const QString &path, const QPageSize &page,
                               QString *error)
{
    return saveDrawn(path, error, [&](QIODevice &device, QString *reason) {
        return writeComparison(comparison, device, page, reason);
    });
}
