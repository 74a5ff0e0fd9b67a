#pragma once
// A stored test read as it grows, while another program (or this one) records it: each read returns only
// the readings stored since the last, in the order they were stored, converted with the test's own
// rotor-bob (found from its first reading) in the chosen unit system; and the recording's state comes from
// its claim (recorded now, ended, or lapsed because the recording program vanished).
//
// A read is one short statement, so following never holds the database against the recorder. On a file,
// mayHaveChanged() tells from SQLite's data version whether anything was written since the last look, so a
// follower that finds nothing new costs one pragma.
#include "results/ResultQuery.h"
#include "results/ResultRow.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

class FollowedTest {
public:
    enum class Recording {
        Recorded, // a live claim: readings are still coming
        Ended,    // no claim (released at the end of the run, or never made)
        Lapsed,   // the claim's heartbeat stopped: the recording program is gone
    };

    FollowedTest(const QSqlDatabase &db, int testId, bool si);

    // The readings stored after those already read, in stored order (all of them the first time).
    // nullopt with the reason in *error when the read failed; nothing is lost then: the next read starts
    // where the last good one ended.
    std::optional<ResultTable> readNew(QString *error = nullptr);
    // False only when the database certainly holds nothing new since the last readNew().
    bool mayHaveChanged();
    // The recording's state at `now` (seconds since the epoch), with its owner when recorded.
    Recording recording(qint64 now, QString *owner = nullptr);

    qint64 heldRows() const { return held_; }
    int testId() const { return testId_; }

private:
    std::optional<qint64> dataVersion();

    QSqlDatabase db_;
    int testId_ = 0;
    bool si_ = false;
    std::optional<ResultConversion> conversion_; // known once the first reading was read
    qint64 lastOrder_ = 0;                       // the stored order (rowid, RowNo) of the last reading read
    qint64 held_ = 0;
    std::optional<qint64> seenVersion_;
    bool sawLapse_ = false;
};
