/*
 * Builds a modal dialog that shows one RheologyProfile as a source label, a models table, a
 * readings table, a notes label and two charts. The constructor places the controls at fixed
 * design coordinates. It then fills the models table with fillProfile when the profile has more
 * than one run and with fillSingle otherwise; fillReadings and both charts follow in either case.
 * The two ChartModel members are filled once and passed to the chart views by address, so the
 * destructor detaches the views before the models go. showModal builds the dialog on the stack and
 * runs it until it closes.
 */
#include "results/frmRheology.h"

#include "platform/ChartView.h"
#include "platform/FormBuilder.h"
#include "platform/ProportionalResizer.h"
#include "results/RheologyProfileCharts.h"
#include "results/RheologyProfileTable.h"
#include "results/RheologyTable.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace FormBuilder;

namespace {

// Every cell is enabled and selectable but never editable. Numbers are right-aligned, and a
// tooltip is set only when one is given. The table takes ownership of the new item.
void setCell(QTableWidget *table, int row, int column, const QString &text, bool right = false,
             const QString &toolTip = {})
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!toolTip.isEmpty())
        item->setToolTip(toolTip);
    table->setItem(row, column, item);
}

// Makes a read-only table that selects whole rows, hides the row numbers and stretches its last
// column to the right edge.
QTableWidget *newTable(QWidget *parent, const QString &name, const QRect &rect)
{
    auto *table = place<QTableWidget>(parent, name, rect);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setStretchLastSection(true);
    // One text line a row, so the whole model table fits without scrolling.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    return table;
}

void setHeadings(QTableWidget *table, const QStringList &headings)
{
    table->setColumnCount(int(headings.size()));
    table->setHorizontalHeaderLabels(headings);
}

// Picks one of three texts. Several runs give the run count. A single run with no readings gives a
// notice. Otherwise the text names the steps of the first and last reading, so readings from steps
// 3 to 7 give "steps 3 to 7". The stress convention of the unit system is appended in every case.
QString sourceText(const RheologyProfile &profile)
{
    const auto &readings = profile.first.flowCurve.readings;
    QString source;
    if (profile.runs.size() > 1)
        source = QStringLiteral("%1 flow-curve runs, one column per temperature.").arg(profile.runs.size());
    else if (readings.empty())
        source =
            QStringLiteral("The test has no flow curve (no step with a turning rotor): the models are not available.");
    else
        source = QStringLiteral("From the last reading of steps %1 to %2 as Fann 35 dial readings.")
                     .arg(readings.front().step)
                     .arg(readings.back().step);
    return source + QLatin1Char(' ') + RheologyTable::convention(profile.si);
}

} // namespace

frmRheology::frmRheology(const QString &testName, const RheologyProfile &profile, double screenFactor, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRheology"));
    setWindowTitle(QStringLiteral("Rheology - ") + testName);
    setModal(true);

    // Positions and sizes are design pixels for a 1240 by 738 client area; the resizer created
    // below scales them by the screen factor.
    lblSource_ = place<QLabel>(this, QStringLiteral("lblSource"), QRect(12, 8, 1216, 36));
    lblSource_->setWordWrap(true);
    tblModels_ = newTable(this, QStringLiteral("tblModels"), QRect(12, 70, 700, 410));
    label(this, QStringLiteral("&Models:"), QRect(12, 48, 300, 20), tblModels_);
    tblModels_->setAccessibleName(QStringLiteral("Rheology models"));
    tblReadings_ = newTable(this, QStringLiteral("tblReadings"), QRect(12, 514, 700, 150));
    label(this, QStringLiteral("Flow curve &readings:"), QRect(12, 492, 300, 20), tblReadings_);
    lblLeftOut_ = place<QLabel>(this, QStringLiteral("lblLeftOut"), QRect(12, 668, 700, 56));
    lblLeftOut_->setWordWrap(true);
    lblLeftOut_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    chtFlowCurves_ = place<ChartView>(this, QStringLiteral("chtFlowCurves"), QRect(724, 48, 504, 330));
    chtFlowCurves_->setAccessibleName(QStringLiteral("Flow curves with their fitted curves"));
    chtTrend_ = place<ChartView>(this, QStringLiteral("chtTrend"), QRect(724, 386, 504, 300));
    chtTrend_->setAccessibleName(QStringLiteral("PV, YP and τy against temperature"));

    cmdClose_ =
        button<QPushButton>(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"), QRect(1128, 696, 100, 30));
    cmdClose_->setDefault(true);
    cmdClose_->setFocus();
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::accept);
    resize(1240, 738);
    new ProportionalResizer(this, ProportionalResizer::Variant::Default, screenFactor);

    lblSource_->setText(sourceText(profile));
    // A single run fills the four-column table from its first models; several runs get one value
    // column each.
    if (profile.runs.size() > 1)
        fillProfile(profile);
    else
        fillSingle(profile.first, profile.si);
    fillReadings(profile);
    // The off-temperature note always comes first, and each group of left-out steps adds one line
    // below it.
    QStringList notes{RheologyTable::offTemperatureNote(profile.si)};
    for (const LeftOutSteps &l : profile.leftOut)
        notes << QStringLiteral("Left out: ") + RheologyProfileTable::leftOutText(l);
    lblLeftOut_->setText(notes.join(QLatin1Char('\n')));

    RheologyProfileCharts::fillFlowCurves(flowCurves_, profile);
    chtFlowCurves_->setModel(&flowCurves_);
    // One temperature gives no trend: the chart shows from two runs on.
    RheologyProfileCharts::fillTemperatureTrend(trend_, profile);
    chtTrend_->setModel(&trend_);
    chtTrend_->setVisible(profile.runs.size() > 1);
}

frmRheology::~frmRheology()
{
    // The views' pointers must be cleared first. The flowCurves_ and trend_ members are destroyed
    // right after this body, while the chart views, being child widgets, are deleted later by the
    // QDialog base destructor.
    chtFlowCurves_->setModel(nullptr);
    chtTrend_->setModel(nullptr);
}

void frmRheology::fillSingle(const RheologyModels &models, bool si)
{
    setHeadings(
        tblModels_,
        {QStringLiteral("Model"), QStringLiteral("Parameter"), QStringLiteral("Value"), QStringLiteral("Unit")});
    const std::vector<RheologyModelRows> rows = RheologyTable::models(models, si);
    // Counts the parameters of all models first, so the row count is set once before filling; a
    // model with three parameters takes three rows.
    int count = 0;
    for (const RheologyModelRows &m : rows)
        count += int(m.parameters.size());
    tblModels_->setRowCount(count);
    int r = 0;
    for (const RheologyModelRows &m : rows) {
        bool first = true;
        for (const RheologyParameter &p : m.parameters) {
            // The model name appears only on the first row of its parameters, so a model with
            // parameters A and B gives rows "name, A" and ", B".
            setCell(tblModels_, r, 0, first ? m.model : QString());
            setCell(tblModels_, r, 1, p.name);
            setCell(tblModels_, r, 2, p.text(), true, p.note);
            setCell(tblModels_, r, 3, p.unit);
            first = false;
            ++r;
        }
    }
    tblModels_->resizeColumnsToContents();
}

void frmRheology::fillProfile(const RheologyProfile &profile)
{
    // There are three fixed columns, then one per run in run order. Run i's values land in column
    // 3 + i, so the third run fills column 5.
    QStringList headings{QStringLiteral("Model"), QStringLiteral("Parameter"), QStringLiteral("Unit")};
    for (const RheologyModels &run : profile.runs)
        headings << RheologyProfileTable::runHeading(run, profile.si);
    setHeadings(tblModels_, headings);
    tblModels_->setAccessibleName(QStringLiteral("Rheology profile, one column per temperature"));
    const std::vector<ProfileRow> rows = RheologyProfileTable::rows(profile);
    tblModels_->setRowCount(int(rows.size()));
    // group holds the previous row's group name, so a name is written only where it changes; a
    // group that comes back after another shows its name again.
    QString group;
    for (int r = 0; r < int(rows.size()); ++r) {
        const ProfileRow &row = rows[size_t(r)];
        setCell(tblModels_, r, 0, row.group == group ? QString() : row.group);
        group = row.group;
        setCell(tblModels_, r, 1, row.name);
        setCell(tblModels_, r, 2, row.unit);
        for (size_t run = 0; run < profile.runs.size(); ++run)
            setCell(tblModels_, r, 3 + int(run), row.text(run), true,
                    run < row.notes.size() ? row.notes[run] : QString());
    }
    tblModels_->resizeColumnsToContents();
}

void frmRheology::fillReadings(const RheologyProfile &profile)
{
    // With several runs, a leading Run column names each reading's run, and the readings of all
    // runs are listed one run after another.
    const bool several = profile.runs.size() > 1;
    QStringList headings = RheologyTable::readingHeadings(profile.si);
    if (several)
        headings.prepend(QStringLiteral("Run"));
    setHeadings(tblReadings_, headings);
    std::vector<QStringList> lines;
    if (several) {
        for (const RheologyModels &run : profile.runs)
            for (const FlowReading &r : run.flowCurve.readings)
                lines.push_back(QStringList{RheologyProfileTable::runHeading(run, profile.si)}
                                + RheologyTable::readingCells(r, run, profile.si));
    } else {
        for (const FlowReading &r : profile.first.flowCurve.readings)
            lines.push_back(RheologyTable::readingCells(r, profile.first, profile.si));
    }
    tblReadings_->setRowCount(int(lines.size()));
    for (int i = 0; i < int(lines.size()); ++i)
        for (int c = 0; c < lines[size_t(i)].size(); ++c)
            setCell(tblReadings_, i, c, lines[size_t(i)].at(c), true);
    tblReadings_->resizeColumnsToContents();
}

void frmRheology::showModal(const QString &testName, const RheologyProfile &profile, double screenFactor,
                            QWidget *parent)
{
    // The dialog lives on the stack: exec blocks until it closes, and the dialog is destroyed on
    // return.
    frmRheology dialog(testName, profile, screenFactor, parent);
    dialog.exec();
}
