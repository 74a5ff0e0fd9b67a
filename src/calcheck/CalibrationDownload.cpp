/*
 * Sends the check's paced download as a timer-driven state machine. begin() sends the stop byte
 * and arms the settling pause, and each timeout() first checks the line, then sends the next item
 * and arms the next pause. next_ tracks the progress: -1 means the start byte is due, 0 to size-1
 * index the flattened pieces, and size means only the end marker and the streaming byte remain.
 */
#include "calcheck/CalibrationDownload.h"

#include "link/DownloadStream.h"
#include "realtime/RealTimeProtocol.h"

CalibrationDownload::CalibrationDownload(AppContext &context, SerialLink &link, QList<QList<QByteArray>> steps,
                                         QObject *parent)
    : LinkExchange(context, link, parent)
{
    // The steps are flattened once, so timeout() only has to walk one index.
    for (const QList<QByteArray> &step : steps)
        pieces_ += step;
}

bool CalibrationDownload::lineHolds()
{
    return link().isOpen() && !link().hasFailed();
}

void CalibrationDownload::begin()
{
    next_ = -1;
    if (!link().writeByte(RealTimeProtocol::StopTest))
        return fail(LinkCommand::CalibrationStart);
    after(StopSettleSeconds);
}

void CalibrationDownload::timeout()
{
    if (!lineHolds())
        return fail(LinkCommand::CalibrationStart);
    if (next_ < 0) {
        if (!link().writeByte(DownloadStream::startByte))
            return fail(LinkCommand::CalibrationStart);
        next_ = 0;
        after(PieceSeconds);
        return;
    }
    if (next_ < pieces_.size()) {
        if (!link().write(pieces_[next_++]))
            return fail(LinkCommand::CalibrationStart);
        after(PieceSeconds);
        return;
    }
    // The end of the download and the start byte go out back to back.
    if (!link().write(DownloadStream::endMarker()) || !link().writeByte(RealTimeProtocol::StartStreaming))
        return fail(LinkCommand::CalibrationStart);
    finish(true);
}
