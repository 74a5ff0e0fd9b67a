/*
 * Reads a sequence's steps from the database and sends them to the instrument one piece per timer
 * tick. begin() loads every step and builds all of its pieces before the port is opened, then
 * writes the start byte and arms the first pause. Each timeout() writes the next piece and moves
 * the step_/piece_ cursor on. After the last piece it writes the end marker, sets SequenceSent and
 * finishes. Every error path goes through failDownload, which hides the bar only if it is showing.
 */
#include "link/SequenceDownload.h"

#include "store/NameLookup.h"

#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "link/DownloadProgress.h"
#include "store/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// There are three outcomes. The result is nullopt when the connection is unusable or the lookup,
// prepare, exec or row iteration fails. It is an empty list when no sequence has that name.
// Otherwise it holds the rows ordered by StepNo.
std::optional<QList<DownloadStep>> SequenceDownload::loadSteps(const QSqlDatabase &db, const QString &sequenceName)
{
    if (!db.isValid() || !db.isOpen())
        return std::nullopt;
    QSqlError lookupError;
    const std::optional<qint64> sequenceId =
        NameLookup::firstId(db, NameLookup::Table::Sequences, sequenceName, &lookupError);
    if (lookupError.isValid())
        return std::nullopt;
    // A missing sequence is not an error. The download then has no pieces: the first tick shows a
    // bar of 0, writes only the end marker and still marks SequenceSent.
    if (!sequenceId)
        return QList<DownloadStep>();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT StepNo, Time, Temperature, Speed FROM SequenceSetup "
                                  "WHERE SequenceId = ? ORDER BY StepNo")))
        return std::nullopt;
    q.addBindValue(*sequenceId);
    if (!q.exec())
        return std::nullopt;
    QList<DownloadStep> steps;
    while (q.next()) {
        DownloadStep s;
        s.stepNo = q.value(0).toInt();
        s.seconds = q.value(1).toDouble();
        s.temperatureF = q.value(2).toDouble();
        s.speedRpm = q.value(3).toDouble();
        steps.append(s);
    }
    // An error raised during next() would otherwise pass for a shorter sequence, so it is turned
    // into a read failure.
    if (q.lastError().isValid())
        return std::nullopt;
    return steps;
}

SequenceDownload::SequenceDownload(AppContext &context, DownloadProgress &progress, QString sequenceName, int rotorBob,
                                   QObject *parent)
    : LinkExchange(context, parent), progress_(progress), sequenceName_(std::move(sequenceName)), rotorBob_(rotorBob)
{}

void SequenceDownload::failDownload()
{
    if (barShown_)
        progress_.hideProgress();
    fail(LinkCommand::SequenceDownload);
}

void SequenceDownload::begin()
{
    AppContext &ctx = context();
    // With no database, the download fails the same way as when the database cannot be read.
    const auto steps =
        ctx.database ? loadSteps(ctx.database->connection(), sequenceName_) : std::optional<QList<DownloadStep>>();
    if (!steps)
        return failDownload();
    pieces_.clear();
    for (const DownloadStep &step : *steps)
        pieces_.append(DownloadStream::stepItems(step, rotorBob_));
    // The cursor and the bar flag are reset so that each begin() sends from the first piece.
    step_ = 0;
    piece_ = 0;
    barShown_ = false;

    link().initialCommport();
    if (!link().open() || !link().writeByte(DownloadStream::startByte))
        return failDownload();
    progress_.setStatus(sendingText());
    // The first piece also waits one Pacing after the start byte.
    after(LinkProtocol::Pacing);
}

void SequenceDownload::timeout()
{
    // The pause may have let the driver report a lost line.
    if (link().hasFailed())
        return failDownload();
    if (!barShown_) {
        progress_.showProgress(int(pieces_.size()));
        barShown_ = true;
    }
    if (step_ < pieces_.size()) {
        // The bar shows a step before its first piece goes out.
        if (piece_ == 0)
            progress_.setProgress(int(step_) + 1);
        if (!link().write(pieces_[step_][piece_]))
            return failDownload();
        // Take two steps of three pieces each: ticks 1 to 6 send them in order, and tick 7 writes
        // the end marker.
        if (++piece_ == pieces_[step_].size()) {
            piece_ = 0;
            ++step_;
        }
        after(LinkProtocol::Pacing);
        return;
    }
    // No pause after the end marker: the stream is complete once it is written.
    if (!link().write(DownloadStream::endMarker()))
        return failDownload();
    progress_.hideProgress();
    progress_.setStatus(finishedText());
    // This is the only place SequenceSent is set, reached only after the end marker has been
    // written.
    context().state->SequenceSent = true;
    finish(true);
}
