/*
 * Runs the "Overlap Charts" command. It refuses when no test is open. Otherwise it clears
 * OverlapTestName, asks the chooseTest hook for a name, and refuses an empty name, the open test's
 * own name, or a chart not yet drawn. It then reads the overlaid test's rows and turns them into
 * points as long work, using copies of the state and of the chart type. The finishing handler adds
 * the points as one more series and labels both series. Every exit reports its Outcome through
 * `finished`, which may be empty.
 */
#include "results/OverlayCommand.h"

#include "common/ProgramState.h"
#include "platform/LongWork.h"
#include "platform/Prompts.h"
#include "results/ChartTypes.h"
#include "results/ResultChartBuilder.h"

#include <exception>

OverlayCommand::OverlayCommand(ProgramState &state, Prompts &prompts, ResultChartBuilder &builder, Hooks hooks,
                               LongWork *work)
    : state_(state), prompts_(prompts), builder_(builder), hooks_(std::move(hooks)), work_(work)
{}

void OverlayCommand::run(const std::function<void(Outcome)> &finished)
{
    // Lets each early exit report and return in one statement; an empty `finished` is simply not
    // called.
    auto tell = [finished](Outcome outcome) {
        if (finished)
            finished(outcome);
    };
    if (state_.CurrentTestName.isEmpty()) {
        prompts_.message(QStringLiteral("No opened test to overlap onto.  You must open a test first."),
                         QStringLiteral("Operation Error"), MsgButtons::Ok);
        return tell(Outcome::NoOpenTest);
    }
    // A cancelled dialog leaves the name alone; clearing it first keeps a cancel from drawing the test
    // overlaid last time once more.
    state_.OverlapTestName.clear();
    // With no chooseTest hook, the command acts as though the dialog was cancelled.
    const std::optional<QString> chosen = hooks_.chooseTest ? hooks_.chooseTest() : std::nullopt;
    if (!chosen)
        return tell(Outcome::Cancelled);
    state_.OverlapTestName = *chosen;
    // A refused name stays in OverlapTestName; only the cancel path leaves it cleared.
    if (state_.OverlapTestName.isEmpty() || state_.OverlapTestName == state_.CurrentTestName)
        return tell(Outcome::Refused);
    if (!builder_.isDrawn())
        return tell(Outcome::Refused);

    // Reading and sorting a long test takes a while: done as long work, with copies of what it needs. The
    // command object may be gone when it ends: the handler holds what it uses.
    auto points = std::make_shared<QList<QPointF>>();
    const int type = builder_.chartType();
    // The chart type and point count are taken now, so the worker computes points without touching
    // the builder.
    const int capacity = builder_.pointCount();
    // The worker gets its own copy of the state, and copies it again per run, because the
    // overlapRows hook takes a non-const ProgramState.
    const ProgramState snapshot = state_;
    const QString openName = state_.CurrentTestName;
    const QString overlaidName = state_.OverlapTestName;
    // The finishing handler captures these references rather than `this`, so it still works if the
    // command object is destroyed before the work ends.
    ResultChartBuilder &builder = builder_;
    Prompts &prompts = prompts_;
    LongWork::orImmediate(work_).start(
        QStringLiteral("Overlaying test \"%1\"...").arg(overlaidName), LongWork::Stop::NotOffered,
        [points, type, capacity, snapshot, read = hooks_.overlapRows](WorkProgress &progress) {
            ProgramState own = snapshot;
            // With no overlapRows hook, the overlay gets an empty table.
            const ResultTable rows = read ? read(own, progress) : ResultTable();
            *points = ResultChartBuilder::overlayPoints(type, rows, capacity);
        },
        [points, openName, overlaidName, &builder, &prompts, tell](const LongWork::Outcome &outcome) {
            // The read threw; the message names the test and carries the failure text, and the
            // chart is left unchanged.
            if (outcome.failure) {
                prompts.message(QStringLiteral("The test \"%1\" could not be read, so it is not overlaid.\n%2")
                                    .arg(overlaidName, outcome.failureText()),
                                QStringLiteral("Database Error"), MsgButtons::Ok, MsgIcon::Critical);
                return tell(Outcome::Refused);
            }
            const ResultChartBuilder::Overlay overlay = builder.addOverlayPoints(std::move(*points));
            // An over-capacity overlay is still added and reported as Drawn; the message only
            // warns.
            if (overlay.overCapacity)
                prompts.message(ChartTypes::overCapacityMessage(builder.chartType()), QString(), MsgButtons::Ok);
            ChartModel &model = builder.model();
            // Series 0 is relabelled with the open test's name, so the legend tells the two tests
            // apart.
            model.setSeriesLabel(0, openName);
            model.setSeriesLabel(overlay.series, overlaidName);
            tell(Outcome::Drawn);
        });
}
