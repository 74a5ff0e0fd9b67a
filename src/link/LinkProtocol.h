#pragma once
// The bytes and pauses of the instrument's commands that the main window and the setup screen send, named
// once: the sequence download, the stand-alone start and stop, and the stored-test upload. The formats of
// what goes with them live beside their codecs (DownloadStream: the step pieces; StoredTestRecords: the
// upload's records and the custom-factor reply); the real-time stream's bytes are in RealTimeProtocol.
#include <QByteArray>

namespace LinkProtocol {

// Sequence download: this byte, then every step's pieces, then the end marker; each piece after the
// start byte follows a pause of `Pacing` (the instrument reads at its own speed, with no handshake).
constexpr char DownloadStart = 3;
inline QByteArray downloadEnd()
{
    return QByteArrayLiteral("99");
}
// Closes every step: the rotor-bob digit is followed by these two characters.
inline QByteArray stepTerminator()
{
    return QByteArrayLiteral("11");
}
constexpr double Pacing = 0.1;

// Stand-alone test: one byte each, no reply.
constexpr char StandAloneStart = 5;
constexpr char StandAloneStop = 6;

// Stored-test upload: ask for the rotor-bob (the reply tells a custom factor), then for the records. A
// reply has ended when no byte came in during a whole `QuietTime` after the last read.
constexpr char UploadRotorBobRequest = 8;
constexpr char UploadRecordsRequest = 1;
constexpr char UploadEnd = 2;
constexpr double QuietTime = 0.4;

} // namespace LinkProtocol
