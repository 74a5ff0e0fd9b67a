/*
 * Runs the upload as two request-and-reply phases on one open port. request() writes a code, takes
 * whatever already waits and arms a quiet-time timer. bytesArrived() and timeout() keep extending
 * the window while bytes keep coming, and replyEnded() dispatches on the phase. The rotor-bob
 * phase records an optional custom factor and then asks for the records. The records phase closes
 * the port, checks the framing, parses and fills result_. points() converts records to stored
 * units and storeRecords writes them in one transaction. storeRetrieved hands them to a
 * self-retrying helper that falls back to a recovery file.
 */
#include "link/StoredTestUpload.h"

#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "store/Database.h"
#include "store/RecoveredTests.h"
#include "store/StoreError.h"
#include "store/StoredPoints.h"
#include "store/WriteTransaction.h"

#include <QDir>
#include <QSqlError>

#include <algorithm>
#include <cmath>
#include <memory>

StoredTestUpload::StoredTestUpload(AppContext &context, QObject *parent) : LinkExchange(context, parent) {}

void StoredTestUpload::begin()
{
    // Both are cleared so that a failure never reports an earlier run's data.
    result_.reset();
    collected_ = StoredTestUploadResult();
    link().initialCommport();
    if (!link().open())
        return fail(LinkCommand::StoredTestUpload);
    emit statusChanged(retrievingText());
    // The rotor-bob question comes first; its reply ends by the same quiet-time rule as the
    // records.
    request(LinkProtocol::UploadRotorBobRequest, Phase::RotorBobReply);
}

void StoredTestUpload::request(char code, Phase phase)
{
    phase_ = phase;
    // The reply is cleared for each phase, so the records reply never starts with the rotor-bob
    // bytes.
    reply_.clear();
    if (!link().writeByte(code))
        return fail(LinkCommand::StoredTestUpload);
    // Whatever is there already belongs to the reply; then one quiet time at a time until one brings nothing.
    if (!readMore())
        return;
    // The flag is reset just before arming, so only bytes that arrive in this window keep the
    // reply open.
    arrivedInWindow_ = false;
    after(LinkProtocol::QuietTime);
}

bool StoredTestUpload::readMore()
{
    const QByteArray in = link().readAvailable();
    // readAvailable() returns empty on a failed line, which looks like silence, so the failure is
    // checked here.
    if (link().hasFailed()) {
        fail(LinkCommand::StoredTestUpload);
        return false;
    }
    reply_ += in;
    // A line that never pauses: stop at once, before the reply grows any further.
    if (reply_.size() > StoredTestRecords::MaxReplyBytes) {
        // Each phase handler first checks the size and reports a bad reply; returning false stops
        // the caller from arming another window.
        replyEnded();
        return false;
    }
    return true;
}

void StoredTestUpload::bytesArrived()
{
    const qsizetype before = reply_.size();
    // Only growth counts, so a notification that brought no new bytes does not extend the window.
    if (readMore() && reply_.size() > before)
        arrivedInWindow_ = true;
}

void StoredTestUpload::timeout()
{
    if (link().hasFailed())
        return fail(LinkCommand::StoredTestUpload);
    // Bytes at 0.1 s into a window keep the reply open for another 0.4 s after this tick.
    // bytesAvailable() also catches bytes whose notification has not come yet.
    if (arrivedInWindow_ || link().bytesAvailable() != 0) {
        if (!readMore())
            return;
        arrivedInWindow_ = false;
        after(LinkProtocol::QuietTime);
        return;
    }
    replyEnded();
}

void StoredTestUpload::replyEnded()
{
    if (phase_ == Phase::RotorBobReply)
        rotorBobReplyEnded();
    else
        recordsReplyEnded();
}

void StoredTestUpload::tellCommunicationError(const QString &text)
{
    finish(false,
           [this, text] { context().prompts->message(text, communicationTitle(), MsgButtons::Ok, MsgIcon::None); });
}

void StoredTestUpload::rotorBobReplyEnded()
{
    if (reply_.size() > StoredTestRecords::MaxReplyBytes)
        return tellCommunicationError(badReplyText());
    // Any reply that is not in the custom-factor form leaves customRB false, so the records' own
    // rotor-bob codes are used.
    if (const auto factor = StoredTestRecords::customFactorFromReply(reply_)) {
        collected_.customRB = true;
        collected_.customRateFactor = *factor;
    }
    request(LinkProtocol::UploadRecordsRequest, Phase::RecordsReply);
}

void StoredTestUpload::recordsReplyEnded()
{
    // The port is closed before any check, so every outcome of the records phase releases the
    // device.
    link().close();
    // A reply that never pauses is no upload: reading stopped at the limit and nothing of it is kept.
    if (reply_.size() > StoredTestRecords::MaxReplyBytes)
        return tellCommunicationError(badReplyText());
    // Emptiness must be tested first, because back() on an empty array is undefined.
    if (reply_.isEmpty())
        return tellCommunicationError(noResponseText());
    if (reply_.back() != StoredTestRecords::EndByte)
        return tellCommunicationError(badReplyText());
    emit statusChanged(finishedText());

    StoredTestParse parsed = StoredTestRecords::parse(reply_);
    // Bytes lost on the line: the instrument still holds the test, so it can be asked again.
    if (parsed.cutShort)
        return tellCommunicationError(badReplyText());
    // Errors other than a cut-short record, such as too many records, show the command's
    // LinkFailure message rather than the communication error.
    if (!parsed.ok()) {
        return finish(false, [this] {
            const LinkFailure failure = LinkFailure::forCommand(LinkCommand::StoredTestUpload);
            context().prompts->message(failure.text, failure.title, MsgButtons::Ok, MsgIcon::None);
        });
    }
    collected_.records = std::move(parsed.records);
    // result_ is filled only on this path, so result() is nullopt after any failure.
    result_ = std::move(collected_);
    finish(true);
}

TestPoints StoredTestUpload::points(const StoredTestUploadResult &upload)
{
    // A custom factor is kept as factor x 1000 (read back as Rbfactor / 1000).
    const double customCode = std::round(upload.customRateFactor * 1000.0);
    TestPoints out;
    out.reserve(qsizetype(upload.records.size()));
    for (const StoredTestRecord &r : upload.records) {
        TestPoint p;
        p.stepNo = r.step;
        p.time = static_cast<double>(r.seconds);
        p.temperature = static_cast<double>(r.temperatureF);
        p.speed = StoredTestRecords::storedSpeed(r.speedRpm);
        p.shearStress = static_cast<double>(r.stress);
        p.gel = static_cast<double>(r.gel);
        // When customRB is set, the custom code replaces every record's own rotor-bob code.
        p.rbFactor = upload.customRB ? customCode : static_cast<double>(r.rotorBob);
        out << p;
    }
    return out;
}

bool StoredTestUpload::storeRecords(QSqlDatabase db, qint64 testId, const StoredTestUploadResult &upload,
                                    QString *error)
{
    WriteTransaction transaction(db);
    QSqlError failure;
    // The error from insert is preferred. When the transaction did not open or the commit failed,
    // failure is still invalid and the transaction's error is used.
    if (!transaction.isOpen() || !StoredPoints::insert(db, testId, points(upload), &failure) || !transaction.commit()) {
        if (!failure.isValid())
            failure = transaction.error();
        if (error)
            *error = StoreError::describe(failure);
        return false;
    }
    return true;
}

namespace {

// One retrieved test being stored: its tries, a second apart on the clock, and what is told at the end.
struct RetrievedStoring : std::enable_shared_from_this<RetrievedStoring> {
    AppContext &context;
    RecoveredTest test;
    StoredTestUpload::StoredDone done;
    int attemptsLeft = 0;

    RetrievedStoring(AppContext &c, RecoveredTest t, StoredTestUpload::StoredDone d, int attempts)
        : context(c), test(std::move(t)), done(std::move(d)), attemptsLeft(attempts)
    {}

    void attempt()
    {
        QSqlDatabase db = context.database->connection();
        const RecoveredTests::Outcome outcome = RecoveredTests::restore(db, test, AuditAction::testRetrieved());
        // Every try counts, the first included: with attempts 3, the tries run at 0, 1 and 2
        // seconds.
        --attemptsLeft;
        if (outcome.ok()) {
            Database::checkpoint(db);
            // A test stored as new is found again by its new name. If it is not found, the id
            // comes from a default RelatedInfoRecord.
            if (outcome.kind == RecoveredTests::Outcome::Kind::StoredAsNew)
                finish(StoredTestUpload::StoredAs{
                    TestLibrary(db).find(outcome.testName).value_or(RelatedInfoRecord()).testId, outcome.testName});
            else
                finish(StoredTestUpload::StoredAs{test.info.testId, test.info.testName});
            return;
        }
        if (attemptsLeft > 0) {
            context.clock->startTimer(1.0, [self = shared_from_this()] { self->attempt(); });
            return;
        }
        // The reason is recorded on the test before the test is written to the recovery file.
        test.reason = outcome.error;
        tellRecoveryFile(outcome.error);
        finish(std::nullopt);
    }

    void tellRecoveryFile(const QString &error)
    {
        QString fileError;
        const QString file = RecoveryFile::write(test, RecoveryFile::foldersFor(context.database->path()),
                                                 context.clock->currentDateTime(), &fileError);
        // An empty path means the recovery file could not be written, and the message then gives
        // the file error instead.
        const QString where = file.isEmpty()
            ? QStringLiteral("They could not be written to a recovery file either (%1).").arg(fileError)
            : QStringLiteral("They were saved in the file\n%1\nUse \"Import Recovered Test...\" in the File menu to "
                             "store them once the database accepts them again.")
                  .arg(QDir::toNativeSeparators(file));
        context.prompts->message(QStringLiteral("The %1 readings of the retrieved test %2 could not be stored in the "
                                                "database: %3.\n\n%4\n\nThe K7100 still holds the test as well.")
                                     .arg(test.points.size())
                                     .arg(test.info.testName, error, where),
                                 QStringLiteral("Database Error"), MsgButtons::Ok, MsgIcon::Critical);
    }

    void finish(const std::optional<StoredTestUpload::StoredAs> &storedAs)
    {
        // done may be empty, in which case the outcome is not reported.
        if (done)
            done(storedAs);
    }
};

} // namespace

void StoredTestUpload::storeRetrieved(AppContext &context, const StoredTestUploadResult &upload, int testId,
                                      const QString &testName, StoredDone done, int attempts)
{
    RecoveredTest test;
    // Related information already stored for testId is reused, but the id and name always come
    // from the caller.
    test.info = TestLibrary(context.database->connection()).findById(testId).value_or(RelatedInfoRecord());
    test.info.testId = testId;
    test.info.testName = testName;
    test.points = points(upload);
    // std::max makes a count of 0 or less still try once. The first attempt runs synchronously, so
    // done can run before this returns.
    std::make_shared<RetrievedStoring>(context, std::move(test), std::move(done), std::max(1, attempts))->attempt();
}
