#pragma once
// Sending the selected sequence to the instrument (the setup screen's Send to K7100 and Sequence > Send).
// A one-way stream with every piece paced by 0.1 s on the clock, about one second per step, run as a state
// machine: byte 3 when it begins, then one piece per timer. Only a stream that went out whole marks
// SequenceSent; any failure hides the bar and shows the download's port message ("Comm port Error").
#include "link/DownloadStream.h"
#include "link/LinkExchange.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class DownloadProgress;

class SequenceDownload : public LinkExchange {
    Q_OBJECT
public:
    static QString sendingText() { return QStringLiteral("Sending Setup Steps ..."); }
    static QString finishedText() { return QStringLiteral("Finished sending test steps."); }

    // The stored steps of the named sequence in step order (stored units: s, degF, rpm); empty when
    // the sequence has no steps or does not exist; nullopt when the database cannot be read.
    static std::optional<QList<DownloadStep>> loadSteps(const QSqlDatabase &db, const QString &sequenceName);

    // The download of the named sequence for the rotor-bob code `rotorBob` (1..6, the one the setup screen
    // shows), reporting to `progress`, which must outlive it. The steps are read when it begins, before
    // anything goes out: a database error must not leave the instrument with half a sequence.
    SequenceDownload(AppContext &context, DownloadProgress &progress, QString sequenceName, int rotorBob,
                     QObject *parent = nullptr);

private:
    void begin() override;
    void timeout() override;
    void failDownload();

    DownloadProgress &progress_;
    QString sequenceName_;
    int rotorBob_;
    QList<QList<QByteArray>> pieces_; // each step's writes, in sending order
    qsizetype step_ = 0;
    qsizetype piece_ = 0;
    bool barShown_ = false;
};
