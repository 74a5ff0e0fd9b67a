#include "realtime/RealTimeSession.h"

#include "store/AuditLog.h"
#include "store/CalibrationReminder.h"

#include "common/AppContext.h"
#include "common/ProgramInfo.h"
#include "common/ProgramState.h"
#include "link/SerialLink.h"
#include "platform/Clock.h"
#include "platform/LogCategories.h"
#include "platform/Prompts.h"
#include "realtime/ElapsedTime.h"
#include "realtime/ReadingSink.h"
#include "realtime/RealTimeProtocol.h"
#include "realtime/RealTimeReading.h"
#include "realtime/RecordedPoint.h"
#include "store/Database.h"
#include "store/NameFold.h"
#include "store/RecoveredTests.h"
#include "store/RecoveryFile.h"
#include "store/SchemaCheck.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <utility>

RealTimeSession::RealTimeSession(AppContext &context, ChartModel &chart, QObject *parent)
    : QObject(parent), context_(context), liveChart_(chart),
      run_(std::make_unique<AcquisitionRun>(context, runHandlers()))
{}

AcquisitionRun::Handlers RealTimeSession::runHandlers()
{
    AcquisitionRun::Handlers h;
    h.answered = [this] { runStarted(); };
    h.notAnswered = [this](StartHandshake::Result result) { startNotAnswered(result); };
    h.reading = [this](const RealTimeReading &reading, const QDateTime &when) { take(reading, when); };
    h.read = [this](int messages) {
        // Handed over, never waited for: the writer's thread stores them.
        sink_->hand(std::exchange(batch_, {}));
        emit lineRead(messages);
    };
    h.ticked = [this](bool dataCame) {
        watchLine(dataCame);
        emit displayChanged();
    };
    h.endOfTest = [this] { endOfTest(); };
    h.lineLost = [this] {
        abortRun(QStringLiteral("The connection to the K7100 was lost, so the test was stopped.\n\n"
                                "Every reading received before has been kept."),
                 lineLostTitle());
    };
    return h;
}

RealTimeSession::~RealTimeSession()
{
    // The program ends during a run: what the database still refuses goes into a recovery file. Nobody is
    // asked anything any more; the file's place is written to the error output.
    if (isRunning()) {
        run_->stop();
        closeRecording(false, true);
    }
    run_->stop();
    for (Closing &c : closing_)
        c.tell = false;
    finishRecordingNow();
}

qint64 RealTimeSession::storedCount() const
{
    return sink_ ? sink_->stored() : storedBefore_;
}

qsizetype RealTimeSession::waitingCount() const
{
    qsizetype n = sink_ ? sink_->waiting() : 0;
    for (const Closing &c : closing_)
        n += c.sink->waiting();
    return n;
}

qsizetype RealTimeSession::inTransitCount() const
{
    qsizetype n = sink_ ? sink_->inTransit() : 0;
    for (const Closing &c : closing_)
        n += c.sink->inTransit();
    return n;
}

QString RealTimeSession::waitingText() const
{
    const qsizetype n = waitingCount();
    if (n == 0)
        return {};
    const ReadingSink *latest = sink_ ? sink_.get() : closing_.empty() ? nullptr : closing_.back().sink.get();
    if (latest && latest->reasonKind() == StoreError::Kind::Lost)
        return (n == 1 ? QStringLiteral("1 reading waiting") : QStringLiteral("%1 readings waiting").arg(n))
            + QStringLiteral(": the connection to the database server was lost; reconnecting");
    return n == 1 ? QStringLiteral("1 reading waiting for the database")
                  : QStringLiteral("%1 readings waiting for the database").arg(n);
}

QDateTime RealTimeSession::now() const
{
    return context_.clock->currentDateTime();
}

QString RealTimeSession::discardedText() const
{
    const qint64 n = run_->framer().discardedBytes();
    return n > 0 ? QStringLiteral("Unreadable input discarded: %1 bytes").arg(n) : QString();
}

void RealTimeSession::loadCaptions()
{
    // Rows 1 to 7 are named after the stored columns; the rest have texts of their own. The column names
    // come from the table itself, so they are there on the first test of a new database too.
    captions_.fill(QString());
    const QStringList columns =
        SchemaCheck::storedColumns(context_.database->connection(), QStringLiteral("TestResult"));
    for (int i = 1; i <= 7 && i < columns.size(); ++i)
        captions_[size_t(i)] = columns[i];
    captions_[0] = QStringLiteral("Test Name");
    captions_[2] = QStringLiteral("Curr.Step Time");
    captions_[7] = QStringLiteral("Dial Reading");
    captions_[8] = QStringLiteral("Viscosity");
}

void RealTimeSession::load()
{
    const ProgramState &state = *context_.state;
    loadCaptions();
    sequenceName_ = state.CurrentSequence;
    // The steps are read whatever TestResult holds: a new database still needs its record rates.
    QString stepsError;
    if (!SequenceSteps::load(context_.database->connection(), sequenceName_, state.isSI(), state.RateFactor, &steps_,
                             &stepsError))
        context_.prompts->message(QStringLiteral("The steps of the sequence %1 could not be read from the database: "
                                                 "%2\n\nWithout them no reading of a run is stored.")
                                      .arg(sequenceName_, stepsError),
                                  storageFailedTitle(), MsgButtons::Ok, MsgIcon::Critical);
    rates_ = SequenceSteps::recordRates(steps_);
    liveChart_.build(now());
    named_ = false;
    testName_.clear();
    emit displayChanged();
}

void RealTimeSession::setNamed(const RealTimeNamingAnswer &answer)
{
    if (answer.RelatedOk) {
        ProgramState &state = *context_.state;
        state.CustomRB = answer.CustomRB;
        if (answer.CustomRB) {
            state.CustomStressFactor = answer.CustomStressFactor;
            state.CustomRateFactor = answer.CustomRateFactor;
        }
        naming_ = answer;
        if (isRunning()) {
            switchTest(answer);
            return;
        }
        testName_ = answer.testName;
    }
    named_ = answer.RelatedOk;
    emit displayChanged();
}

std::unique_ptr<ReadingSink> RealTimeSession::makeSink(const RelatedInfoRecord &test)
{
    auto sink = std::make_unique<ReadingSink>(context_.database->path(), test);
    ReadingSink *s = sink.get();
    connect(s, &ReadingSink::reported, this, [this, s](int state) {
        if (s == sink_.get())
            afterReport(state);
    });
    connect(s, &ReadingSink::finished, this, [this, s] { recordingClosed(s); });
    return sink;
}

void RealTimeSession::switchTest(const RealTimeNamingAnswer &answer)
{
    // The naming dialog has stored the new test; the readings from now on go to it, with its factors. The
    // first test's writer ends as at the end of a run (its claim given up, what it cannot store kept).
    const qint64 id = answer.NewTestId;
    const QString &testName = answer.testName;
    RelatedInfoRecord test =
        TestLibrary(context_.database->connection()).findById(int(id)).value_or(RelatedInfoRecord());
    test.testId = int(id);
    test.testName = testName;
    qCInfo(lcRun).noquote() << "Real-time test" << testName_ << "continues as" << testName;
    closeRecording(true, false);
    testId_ = id;
    testName_ = testName;
    info_ = test;
    factors_ = RunFactors::fromState(*context_.state);
    toldCauses_.clear(); // the notice names the test
    sink_ = makeSink(info_);
    named_ = true;
    readouts_[0] = testName_;
    emit displayChanged();
}

void RealTimeSession::start()
{
    if (isRunning() || isStarting())
        return;
    const ProgramState &state = *context_.state;
    Prompts &prompts = *context_.prompts;
    elapsedCount_ = 0;
    if (!named_) {
        prompts.message(notNamedText(), QStringLiteral("Communication Error"), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    if (!state.SequenceSent) {
        prompts.message(notSentText(), QStringLiteral("Operation Error"), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    testId_ = naming_.NewTestId;
    // The test must still be stored (another program may have deleted it since it was named); its writer
    // claims it as soon as the run has started.
    const std::optional<RelatedInfoRecord> stored = TestLibrary(context_.database->connection()).findById(int(testId_));
    if (!stored || !NameFold::same(stored->testName, testName_)) {
        named_ = false;
        emit displayChanged();
        prompts.message(QStringLiteral("The test %1 is no longer in the database: it was deleted after it was "
                                       "named. Name the test again with 'Save Result As'.")
                            .arg(testName_),
                        storageFailedTitle(), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    info_ = *stored;
    info_.testId = int(testId_);
    info_.testName = testName_;

    readouts_[0] = testName_;
    liveChart_.build(now());
    statusBeforeStart_ = status_;
    // A notice, never a question: the run goes on whether the check is due or not.
    if (context_.calibrationReminder)
        context_.calibrationReminder->tellIfDue(prompts, context_.database->connection(),
                                                AuditActor::current().workstation, context_.clock->currentDateTime());
    if (!run_->open() || !run_->sendStart()) {
        run_->link().reportFailure(LinkCommand::RealTimeStartStop);
        emit displayChanged();
        return;
    }
    status_ = inProgressText();
    emit displayChanged();
}

void RealTimeSession::startNotAnswered(StartHandshake::Result result)
{
    status_ = statusBeforeStart_;
    if (result == StartHandshake::Result::TimedOut) {
        emit displayChanged();
        context_.prompts->message(noResponseText(), QStringLiteral("Communication Error"), MsgButtons::Ok,
                                  MsgIcon::Exclamation);
        return;
    }
    run_->link().reportFailure(LinkCommand::RealTimeStartStop);
    emit displayChanged();
}

void RealTimeSession::runStarted()
{
    liveChart_.startAt(now());
    sink_ = makeSink(info_);
    // The run computes with the factors it starts with; naming the next test meanwhile does not change them.
    factors_ = RunFactors::fromState(*context_.state);
    toldCauses_.clear();
    recoveryFile_.clear();
    elapsed_ = ElapsedTime::text(0);
    qCInfo(lcRun).noquote() << "Real-time test" << testName_ << "started on" << run_->link().device();
    emit displayChanged();
}

void RealTimeSession::tick()
{
    run_->tick();
}

void RealTimeSession::take(const RealTimeReading &reading, const QDateTime &when)
{
    if (reading.isValid()) {
        if (rates_.shouldRecord(reading))
            batch_ << RecordedPoint::from(reading, testId_, factors_);
        const RealTimeReadouts r = RealTimeReadouts::compute(reading, factors_);
        for (int i = 1; i < RealTimeReadouts::Count; ++i)
            readouts_[size_t(i)] = r.texts[size_t(i)];
        liveChart_.addReading(when, r);
    }
    ++elapsedCount_;
    elapsed_ = ElapsedTime::text(elapsedCount_);
}

void RealTimeSession::afterReport(int state)
{
    if (state == int(TestResultWriter::State::TestGone)) {
        if (isRunning())
            testGone();
        return;
    }
    if (state == int(TestResultWriter::State::Written)) {
        emit displayChanged();
        return;
    }
    emit displayChanged();
    // A cause already told in this run is only counted in the status bar, however often it comes back. The
    // cause is the kind of refusal (the engine's wording of one kind changes from try to try).
    const StoreError::Kind kind = sink_->reasonKind();
    const QString cause = kind == StoreError::Kind::Other ? sink_->reason() : QString::number(int(kind));
    if (toldCauses_.contains(cause))
        return;
    toldCauses_ << cause;
    qCInfo(lcRun).noquote() << "Real-time test" << testName_ << "-" << sink_->waiting()
                            << "readings wait for the database:" << sink_->reason();
    // Not modal: the run must go on reading and storing while the operator reads it.
    context_.prompts->notify(QStringLiteral("The readings of the test %1 cannot be stored in the database at the "
                                            "moment: %2.\n\nThe test goes on. The readings wait in memory, in "
                                            "order, and are stored as soon as the database accepts them; the "
                                            "status bar shows how many are waiting.")
                                 .arg(testName_, sink_->reason()),
                             storageFailedTitle(), MsgIcon::Exclamation);
}

void RealTimeSession::watchLine(bool dataCame)
{
    if (dataCame)
        status_ = inProgressText();
    else if (run_->isSilent())
        status_ = noDataText(run_->lastDataTime());
}

void RealTimeSession::testGone()
{
    // Someone deleted the test despite its claim. The instrument is stopped; what had not been written yet
    // becomes a test of its own (when the writer has ended) instead of rows under an id that may soon name
    // another test.
    if (run_->link().isOpen())
        (void)run_->link().writeByte(RealTimeProtocol::StopTest);
    endRun(stoppedText());
    closeRecording(true, true);
}

QString RealTimeSession::writeRecoveryFile(const RecoveredTest &test)
{
    QString error;
    recoveryFile_ = RecoveryFile::write(test, RecoveryFile::foldersFor(context_.database->path()), now(), &error);
    if (recoveryFile_.isEmpty())
        return QStringLiteral("The %1 readings could not be written to a recovery file either (%2).")
            .arg(test.points.size())
            .arg(error);
    return QStringLiteral("The %1 readings were saved in the file\n%2\nUse \"Import Recovered Test...\" in the main "
                          "window's File menu to store them once the database accepts them again.")
        .arg(test.points.size())
        .arg(QDir::toNativeSeparators(recoveryFile_));
}

void RealTimeSession::closeRecording(bool tell, bool ofCurrentTest, const QString &afterText, const QString &afterTitle,
                                     MsgIcon afterIcon)
{
    if (!sink_) {
        if (tell && !afterText.isEmpty())
            context_.prompts->message(afterText, afterTitle, MsgButtons::Ok, afterIcon);
        return;
    }
    storedBefore_ = sink_->stored();
    sink_->finish(FinalAttempts);
    closing_.push_back(Closing{std::move(sink_), tell, ofCurrentTest, afterText, afterTitle, afterIcon});
}

void RealTimeSession::recordingClosed(ReadingSink *sink)
{
    const auto it =
        std::find_if(closing_.begin(), closing_.end(), [sink](const Closing &c) { return c.sink.get() == sink; });
    if (it == closing_.end())
        return;
    Closing closing = std::move(*it);
    closing_.erase(it);
    settle(closing);
    // Its own signal is being delivered: it goes once that is over.
    closing.sink.release()->deleteLater();
    emit displayChanged();
}

void RealTimeSession::finishRecordingNow()
{
    while (!closing_.empty()) {
        Closing closing = std::move(closing_.front());
        closing_.erase(closing_.begin());
        closing.sink->finishNow(FinalAttempts);
        settle(closing);
    }
}

void RealTimeSession::settle(Closing &closing)
{
    const RecordingWriter::Outcome &outcome = closing.sink->outcome();
    const RelatedInfoRecord &test = closing.sink->test();
    qCInfo(lcRun).noquote() << "Real-time test" << test.testName << "-" << outcome.written << "readings stored,"
                            << outcome.left.size() << "not stored";
    if (closing.ofCurrentTest)
        storedBefore_ = outcome.written;
    QString text;
    if (outcome.state == TestResultWriter::State::TestGone) {
        QString kept;
        if (!outcome.left.isEmpty()) {
            RecoveredTest recovered{test, QStringLiteral("the test was deleted while it was being recorded"),
                                    outcome.left};
            const RecoveredTests::Outcome stored =
                RecoveredTests::storeAsNew(context_.database->connection(), recovered);
            if (stored.ok()) {
                Database::checkpoint(context_.database->connection());
                kept = QStringLiteral(" The %1 readings not yet stored were kept as the test %2.")
                           .arg(stored.added)
                           .arg(stored.testName);
            } else {
                kept = QLatin1Char(' ') + writeRecoveryFile(recovered);
            }
        }
        text = QStringLiteral("The test %1 was deleted from the database by another program while it was being "
                              "recorded, so the run was stopped.%2")
                   .arg(test.testName, kept);
    } else if (!outcome.left.isEmpty()) {
        RecoveredTest recovered{test, outcome.reason, outcome.left};
        const QString where = writeRecoveryFile(recovered);
        text = QStringLiteral("%1 readings of the test %2 could not be stored in the database: %3.\n\n%4")
                   .arg(outcome.left.size())
                   .arg(test.testName, outcome.reason, where);
    }
    if (!text.isEmpty()) {
        if (closing.tell)
            context_.prompts->message(text, storageFailedTitle(), MsgButtons::Ok, MsgIcon::Critical);
        else
            std::fprintf(stderr, "%s: %s\n", qPrintable(ProgramInfo::name()), qPrintable(text));
    }
    if (closing.tell && !closing.afterText.isEmpty())
        context_.prompts->message(closing.afterText, closing.afterTitle, MsgButtons::Ok, closing.afterIcon);
}

void RealTimeSession::endRun(const QString &status)
{
    qCInfo(lcRun).noquote() << "Real-time test" << testName_ << "ended:" << status;
    run_->stop();
    named_ = false;
    status_ = status;
    emit displayChanged();
}

void RealTimeSession::endOfTest()
{
    // Nothing is sent: the instrument has finished on its own.
    endRun(finishedText());
    closeRecording(true, true, finishedText(), QStringLiteral("Message"), MsgIcon::Information);
}

void RealTimeSession::abortRun(const QString &text, const QString &title)
{
    // As Stop: tell the instrument to stop (when the line still works) and end the run. The timer is off
    // before the message is up, so no tick runs while the operator reads it.
    if (run_->link().isOpen())
        (void)run_->link().writeByte(RealTimeProtocol::StopTest);
    endRun(stoppedText());
    closeRecording(true, true, text, title, MsgIcon::Critical);
}

void RealTimeSession::stop()
{
    const bool sent = run_->sendStop();
    if (isRunning()) {
        endRun(stoppedText());
        closeRecording(true, true);
    } else if (isStarting()) {
        // The start is given up before the instrument answered.
        run_->stop();
        status_ = statusBeforeStart_;
        emit displayChanged();
    }
    if (!sent)
        run_->link().reportFailure(LinkCommand::RealTimeStartStop);
}

bool RealTimeSession::mayLeave()
{
    if (!isRunning() && !isStarting())
        return true;
    context_.prompts->message(leaveRefusedText(), QStringLiteral("Communication Error"), MsgButtons::Ok,
                              MsgIcon::Exclamation);
    return false;
}
