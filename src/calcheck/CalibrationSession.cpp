#include "calcheck/CalibrationSession.h"

#include "common/AppContext.h"
#include "common/ProgramInfo.h"
#include "common/ProgramState.h"
#include "common/RotorBobTable.h"
#include "link/DownloadStream.h"
#include "link/SerialLink.h"
#include "platform/Prompts.h"
#include "realtime/RealTimeReading.h"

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
    h.reading = [this](const RealTimeReading &reading, const QDateTime &) { table_.take(reading); };
    h.ticked = [this](bool) { emit displayChanged(); };
    h.endOfTest = [this] { endOfCheck(); };
    h.lineLost = [this] { lineLost(); };
    return h;
}

void CalibrationSession::load()
{
    run_->stop();
    run_->link().initialCommport();
}

void CalibrationSession::start(const QString &viscosityText)
{
    Prompts &prompts = *context_.prompts;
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

    if (!run_->open()) {
        run_->link().reportFailure(LinkCommand::CalibrationStart);
        return;
    }
    const CalibrationPlan plan = CalibrationPlan::forViscosity(*viscosity);
    table_.reset(plan, context_.clock->currentDateTime());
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
    if (!ok) {
        // The port message has been shown and the port closed.
        emit displayChanged();
        return;
    }
    status_ = inProgressStatus();
    run_->beginTicking();
    emit displayChanged();
}

void CalibrationSession::tick()
{
    run_->tick();
}

void CalibrationSession::endOfCheck()
{
    // The operator reads the message first; the status bar says the check is over once it is closed.
    context_.prompts->message(finishedText(), QStringLiteral("Message"), MsgButtons::Ok, MsgIcon::Information);
    status_ = finishedStatus();
    emit displayChanged();
}

void CalibrationSession::lineLost()
{
    status_ = lineLostStatus();
    emit displayChanged();
    const LinkFailure failure = LinkFailure::forCommand(LinkCommand::CalibrationStart);
    context_.prompts->message(lineLostText(), failure.title, MsgButtons::Ok, MsgIcon::Critical);
}

void CalibrationSession::leave()
{
    if (download_)
        download_->cancel();
    run_->stop();
}
