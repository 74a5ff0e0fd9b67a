/*
 * Drives one calibration check at a time. start() checks the viscosity, opens the run's port,
 * resets the table and launches a CalibrationDownload, whose finished signal reaches downloaded();
 * on success that starts the AcquisitionRun's ticking. The run calls back through the handlers
 * from runHandlers(): readings fill the table, and the end of a test or a lost line go to
 * endOfCheck() or lineLost(). Every ending path calls storeCheck(), and its unstored_ flag lets
 * only the first call after a Start store the check.
 */
#include "calcheck/CalibrationSession.h"

#include "common/AppContext.h"
#include "common/ProgramInfo.h"
#include "common/ProgramState.h"
#include "common/RotorBobTable.h"
#include "link/DownloadStream.h"
#include "link/SerialLink.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "realtime/RealTimeReading.h"
#include "store/AuditLog.h"
#include "store/CalibrationRecords.h"
#include "store/Database.h"

#include <algorithm>

// The run is created once with handlers bound to this session, and every Start reuses it.
CalibrationSession::CalibrationSession(AppContext &context, QObject *parent)
    : QObject(parent), context_(context), run_(std::make_unique<AcquisitionRun>(context, runHandlers()))
{}

CalibrationSession::~CalibrationSession()
{
    // The download goes first: it writes on the run's port.
    download_.reset();
}

AcquisitionRun::Handlers CalibrationSession::runHandlers()
{
    AcquisitionRun::Handlers h;
    // Each reading goes straight into the table.
    h.reading = [this](const RealTimeReading &reading, const QDateTime &) { table_.take(reading); };
    h.ticked = [this](bool) { emit displayChanged(); };
    h.endOfTest = [this] { endOfCheck(); };
    h.lineLost = [this] { lineLost(); };
    return h;
}

void CalibrationSession::load()
{
    // Stops any run first, then calls initialCommport() on the run's link.
    run_->stop();
    run_->link().initialCommport();
}

void CalibrationSession::start(const QString &viscosityText, const Fluid &fluid)
{
    Prompts &prompts = *context_.prompts;
    // The viscosity text is checked before anything else, so an out-of-range value is refused even
    // while a check runs.
    const std::optional<double> viscosity = CalibrationPlan::viscosityFrom(viscosityText);
    if (!viscosity) {
        prompts.message(outOfRangeText(), ProgramInfo::name(), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    if (isStarting() || isRunning()) {
        // The port belongs to the check under way: say so, and leave that check alone.
        const LinkFailure failure = LinkFailure::forCommand(LinkCommand::CalibrationStart);
        prompts.message(failure.text, failure.title, MsgButtons::Ok, MsgIcon::Critical);
        return;
    }

    // A port that does not open is reported by the link under the start command. The table, status
    // and times are left as they were.
    if (!run_->open()) {
        run_->link().reportFailure(LinkCommand::CalibrationStart);
        return;
    }
    const CalibrationPlan plan = CalibrationPlan::forViscosity(*viscosity);
    // From here the previous check's table, fluid, port text and times are replaced. unstored_
    // marks the new check for storeCheck().
    table_.reset(plan, context_.clock->currentDateTime());
    fluid_ = fluid;
    port_ = QStringLiteral("Comm %1").arg(context_.state->CommPortNumber);
    const int fitted = context_.state->InstrumentRotorBob;
    // A fitted code that is not in the table leaves the rotor-bob text empty in the stored record.
    rotorBob_ = RotorBobTable::isTableCode(fitted) ? RotorBobTable::byCode(fitted).text : QString();
    startedSeconds_ = context_.clock->now();
    endedSeconds_ = -1;
    unstored_ = true;
    emit displayChanged();

    // Whatever the instrument runs is stopped first, then the check's steps replace its sequence.
    const int rotorBob = RotorBobTable::instrumentCode(*context_.state);
    QList<QList<QByteArray>> steps;
    for (const DownloadStep &step : plan.steps())
        steps << DownloadStream::stepItems(step, rotorBob);
    // The last download may still be on its way out of its own handler (its message up): it goes later.
    if (download_)
        download_.release()->deleteLater();
    download_ = std::make_unique<CalibrationDownload>(context_, run_->link(), steps);
    connect(download_.get(), &LinkExchange::finished, this, &CalibrationSession::downloaded);
    download_->start();
}

void CalibrationSession::downloaded(bool ok)
{
    // A failed download still ends a started check, so it is stored as not completed.
    if (!ok) {
        // The port message has been shown and the port closed.
        storeCheck(false);
        emit displayChanged();
        return;
    }
    status_ = inProgressStatus();
    // Ticking starts only after the download has finished, so the run reads nothing while bytes
    // are still being sent.
    run_->beginTicking();
    emit displayChanged();
}

void CalibrationSession::tick()
{
    run_->tick();
}

// storeCheck(true), and with it endedSeconds_, runs only once the operator has closed the message.
void CalibrationSession::endOfCheck()
{
    // The operator reads the message first; the status bar says the check is over once it is closed.
    context_.prompts->message(finishedText(), QStringLiteral("Message"), MsgButtons::Ok, MsgIcon::Information);
    status_ = finishedStatus();
    storeCheck(true);
    emit displayChanged();
}

// The check is stored before the message is shown, so the record exists while the operator reads
// it.
void CalibrationSession::lineLost()
{
    status_ = lineLostStatus();
    storeCheck(false);
    emit displayChanged();
    const LinkFailure failure = LinkFailure::forCommand(LinkCommand::CalibrationStart);
    context_.prompts->message(lineLostText(), failure.title, MsgButtons::Ok, MsgIcon::Critical);
}

// With no check under way, unstored_ is already false, so storeCheck() returns at once.
void CalibrationSession::leave()
{
    if (download_)
        download_->cancel();
    run_->stop();
    storeCheck(false);
}

void CalibrationSession::stop()
{
    // This is taken before leave() ends the check. The stopped status is set only when something
    // was under way, so a finished or lost status stays.
    const bool going = isStarting() || isRunning();
    leave();
    if (going) {
        status_ = stoppedStatus();
        emit displayChanged();
    }
}

double CalibrationSession::totalSeconds() const
{
    if (!table_.hasCheck())
        return 0;
    const int steps = table_.plan().StepCount;
    // The download: byte 6 and its settling, then the step items at their pace, then the steps themselves.
    return StopSettleSeconds + PieceSeconds * (1 + 10 * steps) + CalibrationPlan::StepSeconds * steps;
}

double CalibrationSession::elapsedSeconds() const
{
    if (!table_.hasCheck())
        return 0;
    // A finished check reports the full total. A stopped or lost check freezes at its end time,
    // and a running one follows the clock, both clamped to 0 to total.
    if (endedSeconds_ >= 0 && status_ == finishedStatus())
        return totalSeconds();
    const double until = endedSeconds_ >= 0 ? endedSeconds_ : context_.clock->now();
    return std::clamp(until - startedSeconds_, 0.0, totalSeconds());
}

void CalibrationSession::storeCheck(bool completed)
{
    // Only the first ending after a Start stores. Later calls, such as leave() after endOfCheck(),
    // return here.
    if (!unstored_)
        return;
    unstored_ = false;
    // The end time is set even when no database is open, so the progress still freezes.
    endedSeconds_ = context_.clock->now();
    Database *database = context_.database;
    if (!database || !database->isOpen())
        return;
    CalibrationCheckRecord check;
    const AuditActor actor = AuditActor::current();
    check.checkedAt = table_.startedAt();
    check.workstation = actor.workstation;
    check.operatorName = actor.userName;
    check.port = port_;
    check.rotorBob = rotorBob_;
    check.fluidName = fluid_.name.trimmed();
    check.fluidViscosity = table_.plan().viscosity;
    check.fluidTemperature = fluid_.temperature.trimmed();
    check.completed = completed;
    CalibrationRecords records(database->connection());
    // The record carries the lab's tolerance as it is at the moment the check is stored.
    check.tolerance = LabSettings(database->connection()).tolerance();
    int rowNo = 0;
    for (const CalibrationRow &row : table_.rows()) {
        CalibrationReadingRecord r;
        r.rowNo = rowNo++;
        r.targetStress = row.target;
        r.speedRpm = row.speedRpm;
        r.run = row.run;
        // An unmeasured reading leaves r.measured empty. A measured one is converted to double.
        if (row.measured)
            r.measured = double(*row.measured);
        r.error = row.error;
        r.percentError = row.percentError;
        check.readings << r;
    }
    check.judge();
    // On success the new id is kept and the database checkpointed. On failure the error is shown
    // and storedCheckId_ keeps its earlier value.
    if (const auto id = records.store(check)) {
        storedCheckId_ = *id;
        database->checkpoint();
        return;
    }
    context_.prompts->message(QStringLiteral("The calibration check could not be stored: ") + records.lastError(),
                              QStringLiteral("Database Error"), MsgButtons::Ok, MsgIcon::Critical);
}
