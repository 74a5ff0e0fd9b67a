/*
 * Binds the main window's chart area and controls to one ChartModel. The constructor places a
 * ChartView in the area, fills the chart-type list, wires the scale buttons and the model-curve
 * option, and installs default overlay hooks. Drawing the open test resets the builder and
 * computes plot points from openRows_ as long work. On completion it draws them, restores the
 * subtitle, and re-syncs the model curves and scale buttons. Controls are set with their signals
 * blocked, so only a user's change runs a command, and the buttons follow the model's scales.
 */
#include "results/MainChartController.h"

#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "platform/ChartView.h"
#include "platform/LongWork.h"
#include "platform/Prompts.h"
#include "results/ChartPlotPoints.h"
#include "results/ChartTypes.h"
#include "results/ResultQuery.h"
#include "results/RheologyCurves.h"
#include "results/ThreadConnection.h"
#include "store/Database.h"
#include "store/frmOverlapTestName.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QThread>
#include <QVBoxLayout>
#include <stdexcept>
#include <utility>

namespace {

// Tolerates a missing button and blocks its signals, so setting it never runs its toggled command.
void setChecked(QAbstractButton *button, bool checked)
{
    if (!button)
        return;
    const QSignalBlocker block(button);
    button->setChecked(checked);
}

// A tip the form already gives is kept.
void setToolTipIfEmpty(QAbstractButton *button, const QString &tip)
{
    if (button && button->toolTip().isEmpty())
        button->setToolTip(tip);
}

} // namespace

MainChartController::MainChartController(AppContext &ctx, QWidget *chartArea, const MainChartControls &controls,
                                         QObject *parent)
    : QObject(parent), ctx_(ctx), builder_(model_), controls_(controls)
{
    view_ = new ChartView(chartArea);
    view_->setModel(&model_);
    // Without a chart area the view has no parent, and the destructor deletes it. An area with no
    // layout gets a margin-less vertical one.
    if (chartArea) {
        if (!chartArea->layout()) {
            auto *layout = new QVBoxLayout(chartArea);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        chartArea->layout()->addWidget(view_);
    }

    hooks_.chooseTest = [this] { return frmOverlapTestName::choose(ctx_, view_ ? view_->window() : nullptr); };
    // The constructing thread is captured and passed with the connection to ThreadConnection.
    // Failures are thrown from the work, since it returns only rows.
    hooks_.overlapRows = [this, home = QThread::currentThread()](ProgramState &state,
                                                                 WorkProgress &progress) -> ResultTable {
        if (!ctx_.database)
            return {};
        const ThreadConnection connection(ctx_.database->connection(), home);
        if (!connection.isOpen())
            throw std::runtime_error(connection.error().toStdString());
        ResultQuery reader(connection.connection(), state);
        reader.setProgress(&progress);
        // An overlay's dial column divides by the open test's stress factor, as its grid was read.
        ResultTable rows = openConversion_ ? reader.dosqloverlap(openConversion_()) : reader.dosqloverlap();
        if (!reader.lastError().isEmpty())
            throw std::runtime_error(reader.lastError().toStdString());
        return rows;
    };

    if (QComboBox *list = controls_.cmbChartType) {
        const QStringList texts = ChartTypes::listTexts();
        QStringList current;
        for (int i = 0; i < list->count(); ++i)
            current << list->itemText(i);
        // The list is refilled only when its texts differ, with signals blocked, so a list that
        // already matches keeps its current entry.
        if (current != texts) {
            const QSignalBlocker block(list);
            list->clear();
            list->addItems(texts);
        }
        if (list->toolTip().isEmpty())
            list->setToolTip(ChartTypes::listToolTip());
        if (controls_.connectSignals) {
            // activated also fires when the shown entry is chosen again: that redraws it without overlays.
            connect(list, &QComboBox::activated, this, &MainChartController::selectChartType);
            if (list->isEditable() && list->lineEdit())
                connect(list->lineEdit(), &QLineEdit::textEdited, this, [this] { selectChartType(0); });
        }
    }
    const QString normalTip = QStringLiteral("Click here to select normal chart scale");
    const QString logTip = QStringLiteral("Click here to select log chart scale");
    setToolTipIfEmpty(controls_.xNormal, normalTip);
    setToolTipIfEmpty(controls_.yNormal, normalTip);
    setToolTipIfEmpty(controls_.xLog, logTip);
    setToolTipIfEmpty(controls_.yLog, logTip);
    if (controls_.connectSignals) {
        const std::pair<QAbstractButton *, std::function<void()>> scales[] = {
            {controls_.xNormal, [this] { setXLog(false); }},
            {controls_.xLog, [this] { setXLog(true); }},
            {controls_.yNormal, [this] { setYLog(false); }},
            {controls_.yLog, [this] { setYLog(true); }},
        };
        // Any way of choosing an option runs its command once; showScaleButtons() sets them with signals
        // blocked.
        for (const auto &[button, command] : scales)
            if (button)
                connect(button, &QAbstractButton::toggled, this, [command = command](bool on) {
                    if (on)
                        command();
                });
    }

    if (controls_.modelCurves) {
        // The option starts unchecked whatever the form set.
        setChecked(controls_.modelCurves, false);
        if (controls_.connectSignals)
            connect(controls_.modelCurves, &QAbstractButton::toggled, this, &MainChartController::setModelCurvesShown);
    }

    reset();
    showScaleButtons();
}

MainChartController::~MainChartController()
{
    if (view_) {
        // Detaching comes first because the view may outlive the controller inside its chart area,
        // while model_ is destroyed with the controller.
        view_->setModel(nullptr);
        // A view placed in no chart area belongs to nobody else.
        if (!view_->parent())
            delete view_;
    }
}

ChartView *MainChartController::view() const
{
    return view_;
}

void MainChartController::setOverlayHooks(const OverlayCommand::Hooks &hooks)
{
    // Only hooks that are set replace the defaults; an empty one keeps the built-in behaviour.
    if (hooks.chooseTest)
        hooks_.chooseTest = hooks.chooseTest;
    if (hooks.overlapRows)
        hooks_.overlapRows = hooks.overlapRows;
}

void MainChartController::reset()
{
    // Without a state, the builder is reset with false.
    builder_.reset(ctx_.state && ctx_.state->isSI());
    // The reset returns the chart to straight lines; the kept choice follows so the setup screen never
    // claims a drawing the chart does not show.
    if (ctx_.state)
        ctx_.state->PlottingMethod = 0;
}

void MainChartController::showScaleButtons()
{
    // The buttons follow the model's scales, not the other way round.
    const bool xLog = model_.xScale() == AxisScale::Log;
    const bool yLog = model_.yScale() == AxisScale::Log;
    // The button to check goes first: an exclusive pair does not let its checked button be cleared.
    setChecked(xLog ? controls_.xLog : controls_.xNormal, true);
    setChecked(xLog ? controls_.xNormal : controls_.xLog, false);
    setChecked(yLog ? controls_.yLog : controls_.yNormal, true);
    setChecked(yLog ? controls_.yNormal : controls_.yLog, false);
}

void MainChartController::setSubtitle(const QString &text)
{
    model_.setSubtitle(text);
}

void MainChartController::drawOpenTest(int type, bool keepSubtitle)
{
    const bool si = ctx_.state && ctx_.state->isSI();
    // The subtitle is captured before reset() and set again after drawing. When it is not kept,
    // the empty string clears it.
    const QString subtitle = keepSubtitle ? model_.subtitle() : QString();
    reset();
    const std::shared_ptr<const ResultTable> rows = openRows_ ? openRows_() : nullptr;
    // Example: drawing A takes serial 1 and drawing B takes serial 2. When A's work finishes, 1
    // differs from 2, so its result is dropped.
    const quint64 serial = ++drawSerial_;
    // The points live in a shared buffer: the work fills it, and the completion moves it into the
    // builder.
    auto points = std::make_shared<QList<QPointF>>();
    auto draw = [this, serial, type, si, points, subtitle](const LongWork::Outcome &) {
        if (serial != drawSerial_)
            return; // a later drawing replaced this one
        builder_.drawPlotted(type, std::move(*points), si);
        model_.setSubtitle(subtitle);
        applyModelCurves();
        showScaleButtons();
    };
    // With no rows, the chart is drawn at once, synchronously, with an empty point list.
    if (!rows || rows->empty()) {
        draw({});
        return;
    }
    // Sorting a long test takes a moment: done as long work on the shared rows.
    LongWork::orImmediate(ctx_.work).start(
        QStringLiteral("Drawing the chart..."), LongWork::Stop::NotOffered,
        [rows, type, points](WorkProgress &) { *points = ChartPlotPoints::plotted(type, *rows); }, draw);
}

void MainChartController::resetChart()
{
    reset();
    applyModelCurves();
    showScaleButtons();
}

void MainChartController::setModelCurvesShown(bool shown)
{
    curvesShown_ = shown;
    applyModelCurves();
}

void MainChartController::applyModelCurves()
{
    // The option is disabled when the drawn chart type takes no model curves, but its check keeps
    // the user's choice in curvesShown_.
    const bool takesCurves = builder_.isDrawn() && RheologyCurves::appliesTo(builder_.chartType());
    if (QAbstractButton *option = controls_.modelCurves) {
        option->setEnabled(takesCurves);
        setChecked(option, curvesShown_);
    }
    if (curvesShown_ && takesCurves && rheology_) {
        // The legend says whose models they are: with an overlay two tests share the chart.
        QList<ChartCurve> curves = RheologyCurves::forChart(rheology_(), builder_.chartType());
        const QString name = ctx_.state ? ctx_.state->CurrentTestName : QString();
        if (!name.isEmpty())
            for (ChartCurve &c : curves)
                c.label = QStringLiteral("%1 (%2)").arg(c.label, name);
        model_.setCurves(curves);
    } else
        model_.setCurves({});
}

void MainChartController::showOpenTest()
{
    // The list shows the first type without signalling, since drawOpenTest() below draws that type
    // itself.
    if (controls_.cmbChartType) {
        const QSignalBlocker block(controls_.cmbChartType);
        controls_.cmbChartType->setCurrentIndex(0);
    }
    if (!ctx_.state || ctx_.state->CurrentTestName.isEmpty()) {
        resetChart();
        return;
    }
    drawOpenTest(0, true);
    // The scales turn linear now, and the drawing's completion re-syncs the buttons from the
    // model.
    setScalesNormal();
}

void MainChartController::setScalesNormal()
{
    setXLog(false);
    setYLog(false);
}

void MainChartController::selectChartType(int type)
{
    // With no open test, the list snaps back to the first entry and nothing is drawn.
    type = ChartTypes::clamp(type);
    if (!ctx_.state || ctx_.state->CurrentTestName.isEmpty()) {
        if (controls_.cmbChartType) {
            const QSignalBlocker block(controls_.cmbChartType);
            controls_.cmbChartType->setCurrentIndex(0);
        }
        return;
    }
    // The list is moved only when it differs, and silently, so the drawing below runs once.
    if (controls_.cmbChartType && controls_.cmbChartType->currentIndex() != type) {
        const QSignalBlocker block(controls_.cmbChartType);
        controls_.cmbChartType->setCurrentIndex(type);
    }
    drawOpenTest(type);
}

void MainChartController::setXLog(bool log)
{
    model_.setXScale(log ? AxisScale::Log : AxisScale::Linear);
    showScaleButtons();
}

void MainChartController::setYLog(bool log)
{
    model_.setYScale(log ? AxisScale::Log : AxisScale::Linear);
    showScaleButtons();
}

bool MainChartController::printChart()
{
    // Returns false without printing when prompts or the view are missing; otherwise it returns
    // the view's print result.
    if (!ctx_.prompts || !view_)
        return false;
    return view_->print(*ctx_.prompts);
}

void MainChartController::overlap(const std::function<void(OverlayCommand::Outcome)> &finished)
{
    // Without a state or prompts the command is not run, and finished, if set, receives
    // NoOpenTest.
    if (!ctx_.state || !ctx_.prompts) {
        if (finished)
            finished(OverlayCommand::Outcome::NoOpenTest);
        return;
    }
    OverlayCommand(*ctx_.state, *ctx_.prompts, builder_, hooks_, ctx_.work).run(finished);
}

void MainChartController::setPlottingMethod(int method)
{
    // The code is kept in the state, and applyPlottingMethod() reads it back from there. Without a
    // state the model keeps its current method.
    if (ctx_.state)
        ctx_.state->PlottingMethod = method;
    applyPlottingMethod();
}

void MainChartController::applyPlottingMethod()
{
    if (ctx_.state)
        model_.setPlottingMethod(ChartModel::plottingMethodFromCode(ctx_.state->PlottingMethod));
}
