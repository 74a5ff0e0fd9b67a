#pragma once
// "Get K7100 Data": asks the instrument for the test it ran stand-alone (byte 8, then byte 1), collects
// each reply until the line is quiet, checks it and parses its records, as a state machine: each reply is
// read as its bytes arrive and ends when a whole quiet time (0.4 s, from the last read) brought nothing.
// Storing the records under a name the user gives is the caller's next step (storeRetrieved), after the
// related-information dialog.
#include "link/LinkExchange.h"
#include "link/StoredTestRecords.h"
#include "store/TestPoint.h"

#include <QSqlDatabase>
#include <optional>

struct AppContext;
struct ProgramState;

struct StoredTestUploadResult {
    std::vector<StoredTestRecord> records;
    bool customRB = false;
    double customRateFactor = 0; // shear rate per rpm when customRB
};

class StoredTestUpload : public LinkExchange {
    Q_OBJECT
public:
    static QString retrievingText() { return QStringLiteral("Retrieving Data From K7100 ..."); }
    static QString finishedText() { return QStringLiteral("Retrieving Data Finished Successfully!"); }
    static QString noResponseText() { return QStringLiteral("No response from K7100, please check connection."); }
    static QString badReplyText()
    {
        return QStringLiteral("Communication error from K7100, please download data again.");
    }
    static QString communicationTitle() { return QStringLiteral("Communication Error"); }

    // The exchange, not started yet. statusChanged() carries the texts for the status bar. On any failure
    // the user has been told (no response, a reply not ending in the end byte, a reply longer than a full
    // memory gives or with its last record cut short, a port that cannot be opened, too many records) by
    // the time finished(false) comes. The reply to 8 tells a custom rotor-bob (customRB, customRateFactor
    // of the result); it belongs to the retrieved test, never to the instrument's set-up.
    explicit StoredTestUpload(AppContext &context, QObject *parent = nullptr);
    // What finished(true) brought; nullopt before that or after a failure.
    const std::optional<StoredTestUploadResult> &result() const { return result_; }

    // Appends the records as the points of test testId in one transaction, in stored units. Rbfactor is the
    // rotor-bob code, or the custom factor x 1000 when customRB. Returns false (nothing stored) on a
    // database error, with the engine's text in *error.
    static bool storeRecords(QSqlDatabase db, qint64 testId, const StoredTestUploadResult &upload,
                             QString *error = nullptr);

    // The records as data points in stored units.
    static TestPoints points(const StoredTestUploadResult &upload);

    // The retrieve command's storing, after the related-information dialog made the test testId: the points
    // go into that test in one transaction, tried up to `attempts` times a second apart (on the clock's
    // timer: nothing waits meanwhile) while the database refuses them. A test deleted meanwhile is stored
    // again under a free name. What the database still refuses is written to a recovery file beside it and
    // the user is told where. `done` gets the test that holds the points (id and name) when they are in the
    // database, nullopt otherwise; it runs before storeRetrieved returns when the first try settles it.
    struct StoredAs {
        int testId = 0;
        QString testName;
    };
    using StoredDone = std::function<void(const std::optional<StoredAs> &)>;
    static void storeRetrieved(AppContext &context, const StoredTestUploadResult &upload, int testId,
                               const QString &testName, StoredDone done, int attempts = 3);

private:
    enum class Phase { RotorBobReply, RecordsReply };
    void begin() override;
    void timeout() override;
    void bytesArrived() override;
    void request(char code, Phase phase);
    // Takes what waits into the reply; false once the exchange has ended (line lost, reply too long).
    bool readMore();
    void replyEnded();
    void rotorBobReplyEnded();
    void recordsReplyEnded();
    void tellCommunicationError(const QString &text);

    Phase phase_ = Phase::RotorBobReply;
    QByteArray reply_;
    bool arrivedInWindow_ = false;
    StoredTestUploadResult collected_;
    std::optional<StoredTestUploadResult> result_;
};
