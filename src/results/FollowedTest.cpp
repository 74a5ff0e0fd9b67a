/*
 * Reads a stored test piecemeal. readNew() selects only rows whose stored-order value exceeds the
 * last one delivered and converts them with a conversion fixed from the first row ever read. It
 * advances that cursor only after a whole read succeeds. Each read first records SQLite's data
 * version for mayHaveChanged() to compare later, and any failure clears it so the next check
 * answers true. recording() judges the claim's heartbeat and remembers a stale one, so a claim
 * that then disappears reads as Lapsed rather than Ended.
 */
#include "results/FollowedTest.h"

#include "store/RecordingClaims.h"
#include "store/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <limits>

FollowedTest::FollowedTest(const QSqlDatabase &db, int testId, bool si) : db_(db), testId_(testId), si_(si) {}

std::optional<ResultTable> FollowedTest::readNew(QString *error)
{
    // The data version is taken before the rows, so a write that lands between the two is seen next time.
    seenVersion_ = dataVersion();
    const QString order = SqlDialect::of(db_).storedOrder();
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT StepNo, Time, Temperature, Speed, Shearstress, Gel, Rbfactor, %1 "
                             "FROM TestResult WHERE TestId = ? AND %1 > ? ORDER BY %1")
                  .arg(order));
    q.addBindValue(testId_);
    q.addBindValue(lastOrder_);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        seenVersion_.reset();
        return std::nullopt;
    }
    // A NULL column becomes NaN rather than 0.
    auto value = [&q](int column) {
        const QVariant v = q.value(column);
        return v.isNull() ? std::numeric_limits<double>::quiet_NaN() : v.toDouble();
    };
    ResultTable rows;
    qint64 last = lastOrder_;
    while (q.next()) {
        const StoredPoint p{value(0), value(1), value(2), value(3), value(4), value(5), value(6)};
        if (!conversion_) {
            // The test's rotor-bob, as the open command finds it: from its first reading.
            RotorBobState rotorBob;
            ResultQuery::applyRotorBob(q.value(6).isNull() ? std::nullopt : std::optional(p.rbfactor), rotorBob);
            conversion_ = ResultConversion::of(rotorBob, si_);
        }
        rows.push_back(conversion_->convert(p));
        // Rows come in ascending stored order, so the last row read holds the highest value.
        last = q.value(7).toLongLong();
    }
    if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError) {
        // A read cut short gives nothing: the same rows are read again, whole, next time.
        if (error)
            *error = q.lastError().text();
        seenVersion_.reset();
        return std::nullopt;
    }
    lastOrder_ = last;
    held_ += qint64(rows.size());
    return rows;
}

std::optional<qint64> FollowedTest::dataVersion()
{
    // Only SQLite gives a data version. Elsewhere nullopt makes mayHaveChanged() always answer
    // true.
    if (!SqlDialect::of(db_).isSqlite())
        return std::nullopt;
    QSqlQuery q(db_);
    // SQLite changes data_version when another connection commits, not for writes made through
    // this one.
    if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

bool FollowedTest::mayHaveChanged()
{
    if (!seenVersion_)
        return true;
    const std::optional<qint64> now = dataVersion();
    return !now || *now != *seenVersion_;
}

FollowedTest::Recording FollowedTest::recording(qint64 now, QString *owner)
{
    const std::optional<RecordingClaims::Claim> claim = RecordingClaims::claimOf(db_, testId_);
    if (!claim)
        return sawLapse_ ? Recording::Lapsed : Recording::Ended;
    if (claim->heartbeat < now - RecordingClaims::StaleSeconds) {
        sawLapse_ = true;
        return Recording::Lapsed;
    }
    // A fresh heartbeat clears the remembered lapse.
    sawLapse_ = false;
    if (owner)
        *owner = claim->owner;
    return Recording::Recorded;
}
