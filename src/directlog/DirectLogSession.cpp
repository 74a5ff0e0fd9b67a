/*
 * Runs the direct-logging screen: sends the chosen speed to the instrument, starts and stops a run
 * through AcquisitionRun, charts every valid reading and, while recording is on, turns readings at
 * the chosen rate into data-file lines. Lines gathered in batch_ are handed to a DirectLogWriter
 * on its own worker thread, which reports how many lines it received and wrote; the session only
 * counts and displays these. Ending a run posts a finish to the writer with a last number of
 * tries, then collects its outcome and tells of lines left unwritten and where they were saved.
 * displayChanged follows each change of state.
 */
#include "directlog/DirectLogSession.h"

#include "common/AppContext.h"
#include "common/NumberText.h"
#include "common/ProgramInfo.h"
#include "common/ProgramState.h"
#include "common/RotorBobTable.h"
#include "directlog/DirectLogEntries.h"
#include "directlog/DirectLogValues.h"
#include "link/SerialLink.h"
#include "platform/ChartModel.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "realtime/RealTimeProtocol.h"
#include "realtime/RealTimeReading.h"
#include "store/Database.h"
#include "store/ProtectedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <utility>

DirectLogSession::DirectLogSession(AppContext &context, ChartModel &chart, QObject *parent)
    : QObject(parent), context_(context), chart_(chart), liveChart_(chart, ChartPoints, XWindow),
      run_(std::make_unique<AcquisitionRun>(context, runHandlers()))
{}

AcquisitionRun::Handlers DirectLogSession::runHandlers()
{
    AcquisitionRun::Handlers h;
    h.answered = [this] { runStarted(); };
    // A timed-out handshake gets its own message; any other failed handshake is reported as a link
    // failure of the run command.
    h.notAnswered = [this](StartHandshake::Result result) {
        emit displayChanged();
        if (result == StartHandshake::Result::TimedOut)
            context_.prompts->message(noResponseText(), QStringLiteral("Communication Error"), MsgButtons::Ok,
                                      MsgIcon::Exclamation);
        else
            run_->link().reportFailure(LinkCommand::DirectLogRun);
    };
    h.reading = [this](const RealTimeReading &reading, const QDateTime &when) { take(reading, when); };
    h.read = [this](int) {
        if (batch_.isEmpty())
            return;
        // Handed over, not written: the tick never waits for the file.
        recordedLines_ += batch_.size();
        // std::exchange moves the batch into the posted task and leaves batch_ empty for the next
        // reading; recordedLines_ counts every line handed over, and the writer's counts are set
        // to it once the writer is collected.
        writer_->post([lines = std::exchange(batch_, {})](DirectLogWriter &w) { w.append(lines); });
    };
    h.ticked = [this](bool) { emit displayChanged(); };
    h.endOfTest = [this] {
        // The instrument ended its run; the buttons stay as they are until Stop.
        endRun();
        emit displayChanged();
        context_.prompts->message(finishedText(), QStringLiteral("Message"), MsgButtons::Ok, MsgIcon::Information);
    };
    h.lineLost = [this] { lineLost(); };
    return h;
}

DirectLogSession::~DirectLogSession()
{
    // On destruction a live run is stopped and the writer is waited for; a report of unwritten
    // lines goes to stderr, not to a dialog.
    exit(false);
}

QString DirectLogSession::statusText() const
{
    QStringList parts;
    if (run_->isSilent())
        parts << AcquisitionRun::noDataText(run_->lastDataTime());
    const qsizetype waiting = waitingLines();
    if (waiting > 0)
        parts << (waiting == 1 ? QStringLiteral("1 line waiting for the data file")
                               : QStringLiteral("%1 lines waiting for the data file").arg(waiting));
    return parts.join(QStringLiteral("; "));
}

void DirectLogSession::buildChart()
{
    liveChart_.build(context_.clock->currentDateTime());
    // This screen names the dial axis with a capital D.
    chart_.setYLabel(QStringLiteral("Dial Reading (Degree)"), LiveChart::DialAxis);
}

void DirectLogSession::load()
{
    // Any run still going is stopped before speed and rate return to their defaults; the default
    // speed is then sent.
    run_->stop();
    speed_ = DirectLogEntries::DefaultSpeed;
    rate_ = DirectLogEntries::DefaultRate;
    buttons_ = Buttons{};
    buildChart();
    emit displayChanged();
    sendRunSpeed();
}

void DirectLogSession::sendRunSpeed()
{
    // The command carries the code of the rotor-bob fitted to the instrument, taken from the
    // program state.
    const QByteArray command =
        DirectLogEntries::runSpeedCommand(speed_, RotorBobTable::instrumentCode(*context_.state));
    SerialLink &link = run_->link();
    // While a run holds the port, the speed goes over it; a failed write is handled as a lost
    // line, which ends the run.
    if (isRunning() || isStarting()) {
        // The run keeps its port; the instrument changes speed at once.
        if (!link.write(command))
            lineLost();
        return;
    }
    // Outside a run, the port is opened for this one command and closed again.
    link.initialCommport();
    if (!link.open() || !link.write(command)) {
        link.reportFailure(LinkCommand::DirectLogSpeedOrStop);
        return;
    }
    link.close();
}

QString DirectLogSession::speedEntered(const QString &text)
{
    QString shown = text;
    // An entry that does not parse is answered with a message; the default speed is used and the
    // first list item is shown, and the speed is sent either way.
    if (const std::optional<double> v = DirectLogEntries::speedFrom(text)) {
        speed_ = *v;
    } else {
        context_.prompts->message(DirectLogEntries::invalidSpeedText(), ProgramInfo::name(), MsgButtons::Ok,
                                  MsgIcon::Exclamation);
        speed_ = DirectLogEntries::DefaultSpeed;
        shown = DirectLogEntries::speedItems().first();
    }
    sendRunSpeed();
    return shown;
}

QString DirectLogSession::rateEntered(const QString &text)
{
    // The rate is not sent to the instrument; it only decides which readings are recorded.
    if (const std::optional<double> v = DirectLogEntries::rateFrom(text)) {
        rate_ = *v;
        return text;
    }
    context_.prompts->message(DirectLogEntries::invalidRateText(), ProgramInfo::name(), MsgButtons::Ok,
                              MsgIcon::Exclamation);
    rate_ = DirectLogEntries::DefaultRate;
    return DirectLogEntries::rateItems().first();
}

bool DirectLogSession::replaceExistingFile(const QString &path)
{
    QFile file(path);
    // A missing path, a path that is not a regular file, or an empty file needs no question.
    if (!QFileInfo(path).isFile() || file.size() == 0)
        return true; // nothing there (a folder in the way is reported when the file is created)
    // A file holding nothing but its header line has no readings to lose.
    if (file.open(QIODevice::ReadOnly)
        && file.readAll() == (DirectLogDataFile::header() + QStringLiteral("\r\n")).toLatin1())
        return true;
    // Run starts the file afresh: make sure an earlier recording is not wiped by a name typed again.
    return context_.prompts->message(QStringLiteral("The data file\n%1\nalready holds data. Run starts it again "
                                                    "and its present contents will be lost.\n\nReplace it?")
                                         .arg(QDir::toNativeSeparators(path)),
                                     QStringLiteral("Data File"), MsgButtons::YesNo, MsgIcon::Question)
        == MsgAnswer::Yes;
}

void DirectLogSession::run(const QString &fileName)
{
    if (isRunning() || isStarting())
        return;
    // The last run's writer ends first; Run is not offered while it still tries lines, so this is at once.
    finishFile(tellFinish_, true);
    const ProgramState &state = *context_.state;
    Prompts &prompts = *context_.prompts;
    // A RateFactor of 0 means no rotor-bob has been chosen on the setup screen in this run.
    if (state.RateFactor == 0) {
        prompts.message(notSetUpText(), QStringLiteral("Operation Error"), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    if (fileName.trimmed().isEmpty()) {
        prompts.message(noFileNameText(), QStringLiteral("Operation Error"), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    const QString path = DirectLogDataFile::pathFor(context_.workDir, fileName);
    if (ProtectedFiles::refused(prompts, QStringLiteral("Operation Error"), path,
                                context_.database ? context_.database->path() : QString(), context_.workDir))
        return;
    if (!replaceExistingFile(path))
        return;

    buildChart();
    // The chart is rebuilt before the start command; a failed open or send is reported as a
    // failure of the run command and nothing else changes.
    if (!run_->open() || !run_->sendStart()) {
        run_->link().reportFailure(LinkCommand::DirectLogRun);
        return;
    }
    // The path waits here until the handshake is answered; runStarted reads it.
    startingPath_ = path;
    emit displayChanged();
}

void DirectLogSession::runStarted()
{
    const QString path = startingPath_;
    dataFilePath_ = path;
    recordedLines_ = receivedLines_ = writtenLines_ = 0;
    writerStarted_ = false;
    noticeShown_ = false;
    recoveryFile_.clear();
    batch_.clear();
    writer_ = std::make_unique<WorkerThread<DirectLogWriter>>(QStringLiteral("Data file"), path);
    // writerRun_ rises with every run, and the connections compare it, so a signal from an earlier
    // writer that arrives after a new one has started is ignored.
    const int run = ++writerRun_;
    connect(writer_->worker(), &DirectLogWriter::reported, this,
            [this, run](qint64 received, qint64 written, const QString &reason) {
                if (run == writerRun_ && writer_)
                    writerReported(received, written, reason);
            });
    connect(writer_->worker(), &DirectLogWriter::finished, this, [this, run] {
        if (run == writerRun_ && writer_)
            collectWriter();
    });
    // The start is posted first, so on the worker's queue it comes ahead of every batch of lines.
    writer_->post([](DirectLogWriter &w) { w.start(); });

    // The factors are read once, at the start, so one conversion holds for the whole run.
    factors_ = RunFactors::fromState(*context_.state);
    liveChart_.startAt(context_.clock->currentDateTime());
    setRunningButtons();
    emit displayChanged();
}

void DirectLogSession::setRunningButtons()
{
    // Recording left on by an earlier run goes on; the buttons say so.
    buttons_ = Buttons{false, true, !recording_, recording_};
}

void DirectLogSession::tick()
{
    run_->tick();
}

void DirectLogSession::take(const RealTimeReading &reading, const QDateTime &when)
{
    if (!reading.isValid())
        return;
    const DirectLogValues v = DirectLogValues::from(reading, factors_);
    liveChart_.addPoint(when, v.stress, v.viscosity, v.temperature, v.dial);
    if (recording_ && DirectLogEntries::shouldRecord(reading.secondsInStep(), rate_))
        batch_ << DirectLogDataFile::line(reading.secondsInStep(), when.time(), reading.shearStress(),
                                          double(reading.speedHundredths()) / 100.0, v.viscosity);
}

void DirectLogSession::writerReported(qint64 received, qint64 written, const QString &reason)
{
    // Any report means the writer has started its file.
    writerStarted_ = true;
    receivedLines_ = received;
    writtenLines_ = written;
    if (!reason.isEmpty()) {
        fileRefused(reason);
    } else if (written == received) {
        noticeShown_ = false; // a later stoppage is told again
    }
    emit displayChanged();
}

void DirectLogSession::fileRefused(const QString &reason)
{
    // One notice per stoppage: further refusals only update the counts.
    if (noticeShown_)
        return;
    noticeShown_ = true;
    emit displayChanged();
    // Not modal: the run goes on reading while the operator reads this.
    context_.prompts->notify(QStringLiteral("The data file\n%1\ncannot be written at the moment (%2).\n\nLogging "
                                            "and recording go on: the lines wait in memory, in order, and are "
                                            "written as soon as the file takes them. The status line shows how "
                                            "many are waiting.")
                                 .arg(QDir::toNativeSeparators(dataFilePath_), reason),
                             dataFileTitle(), MsgIcon::Exclamation);
}

void DirectLogSession::endRun(bool tell)
{
    stopRun();
    // The finish is posted without waiting; the writer's finished signal calls collectWriter later
    // through the event loop.
    finishFile(tell, false);
}

void DirectLogSession::stopRun()
{
    run_->stop();
}

void DirectLogSession::finishFile(bool tell, bool wait)
{
    if (!writer_)
        return;
    // Stored on every call, so the latest caller decides whether the outcome goes to a dialog or
    // to stderr.
    tellFinish_ = tell;
    // finishing_ makes sure the finish is posted once, even when endRun and exit both come before
    // the writer ends.
    if (!finishing_) {
        finishing_ = true;
        const QDateTime when = context_.clock->currentDateTime();
        writer_->post([when](DirectLogWriter &w) { w.finish(FinalAttempts, when); });
    }
    if (wait)
        collectWriter();
}

void DirectLogSession::collectWriter()
{
    // The writer has ended its thread (or is about to, after its last tries): only then is its outcome ours.
    writer_->wait();
    const DirectLogWriter::Outcome outcome = writer_->worker()->outcome();
    writer_.reset();
    finishing_ = false;
    // The counters are set equal because each recorded line is now either written or reported
    // below, so nothing shows as pending.
    receivedLines_ = writtenLines_ = recordedLines_; // written, or kept elsewhere as said below
    emit displayChanged();
    // Every line was written: nothing to tell.
    if (outcome.left == 0)
        return;
    recoveryFile_ = outcome.recoveryFile;
    const QString where = recoveryFile_.isEmpty()
        ? QStringLiteral("They could not be saved in another file either (%1).").arg(outcome.saveError)
        : QStringLiteral("They were saved in the file\n%1").arg(QDir::toNativeSeparators(recoveryFile_));
    const QString text = QStringLiteral("%1 lines could not be written to the data file\n%2\n(%3).\n\n%4")
                             .arg(outcome.left)
                             .arg(QDir::toNativeSeparators(dataFilePath_), outcome.reason, where);
    // Without a caller to tell, the text goes to stderr, so that no dialog opens while the screen
    // or the program closes.
    if (tellFinish_)
        context_.prompts->message(text, dataFileTitle(), MsgButtons::Ok, MsgIcon::Critical);
    else
        std::fprintf(stderr, "%s: %s\n", qPrintable(ProgramInfo::name()), qPrintable(text));
}

void DirectLogSession::lineLost()
{
    endRun();
    buttons_ = Buttons{};
    emit displayChanged();
    context_.prompts->message(QStringLiteral("The connection to the K7100 was lost, so logging was stopped.\n\n"
                                             "Every line written to the data file before has been kept."),
                              LinkFailure::forCommand(LinkCommand::DirectLogRun).title, MsgButtons::Ok,
                              MsgIcon::Critical);
}

void DirectLogSession::stop()
{
    // The stop is sent before endRun, while the run still holds the link; a failed send is
    // reported after the screen has been reset.
    const bool sent = run_->sendStop();
    endRun();
    buttons_ = Buttons{};
    emit displayChanged();
    if (!sent)
        run_->link().reportFailure(LinkCommand::DirectLogSpeedOrStop);
}

void DirectLogSession::startRecording()
{
    recording_ = true;
    buttons_ = Buttons{false, true, false, true};
    emit displayChanged();
}

void DirectLogSession::stopRecording()
{
    recording_ = false;
    buttons_ = Buttons{false, true, true, false};
    emit displayChanged();
}

bool DirectLogSession::mayLeave()
{
    // Leaving without a run or a start in progress needs no question.
    if (!isRunning() && !isStarting())
        return true;
    return context_.prompts->message(leaveRunText(), leaveRunTitle(), MsgButtons::YesNoDefaultNo, MsgIcon::Question)
        == MsgAnswer::Yes;
}

void DirectLogSession::exit(bool tell)
{
    if (isRunning() || isStarting()) {
        // The stop byte's result is ignored: the screen is going either way.
        if (run_->link().isOpen())
            (void)run_->link().writeByte(RealTimeProtocol::StopTest);
        stopRun();
    }
    // The screen or the program is going: no event loop may be left to hear the writer's end, so its last
    // tries are waited for here (they run on its thread; this one only waits).
    finishFile(tell, true);
}
