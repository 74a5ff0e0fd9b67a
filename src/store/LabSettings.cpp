/*
 * Reads and writes the lab-wide settings as text rows of LabSetting, one row per name, and turns
 * them into the tolerance and day counts the rest of the program uses. Every read goes through
 * value(), which yields nothing when the record tables are absent, the row is missing or the query
 * fails, so the getters fall back to their defaults. Every change goes through write(), which
 * compares with the stored text, replaces the row and adds a "setting changed" audit row in one
 * write transaction.
 */
#include "store/LabSettings.h"

#include "store/AuditLog.h"
#include "store/RecordTables.h"
#include "store/StoreError.h"
#include "store/WriteTransaction.h"

#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {
const QString ToleranceCpName = QStringLiteral("CalibrationToleranceCp");
const QString TolerancePercentName = QStringLiteral("CalibrationTolerancePercent");
const QString IntervalName = QStringLiteral("CalibrationIntervalDays");
const QString DeletedDaysName = QStringLiteral("DeletedTestDays");

QString numberText(double v)
{
    // Fifteen significant digits: 1.5 is stored as "1.5", not "1.500000".
    return QString::number(v, 'g', 15);
}

// A stored number: "" is "not set", which differs from the setting never written.
std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Text that is no number (the empty "not set" value included), infinite, NaN or negative
    // yields nullopt.
    return ok && std::isfinite(v) && v >= 0 ? std::optional<double>(v) : std::nullopt;
}
} // namespace

bool CalibrationTolerance::accepts(double errorCp, double percentError) const
{
    if (!cp && !percent)
        return true;
    // The 1e-9 slack lets an error exactly on the bound pass despite rounding: with cp 1.5, an
    // error of -1.5 cP passes even when the percent tolerance alone would refuse it.
    return (cp && std::fabs(errorCp) <= *cp + 1e-9) || (percent && std::fabs(percentError) <= *percent + 1e-9);
}

QString CalibrationTolerance::text() const
{
    QStringList parts;
    if (cp)
        parts << QStringLiteral("±%1 cP").arg(numberText(*cp));
    if (percent)
        parts << QStringLiteral("±%1 %").arg(numberText(*percent));
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(" or "));
}

std::optional<QString> LabSettings::value(const QString &name) const
{
    if (!RecordTables::present(db_))
        return std::nullopt;
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("SELECT Value FROM LabSetting WHERE Name = ?"));
    q.addBindValue(name);
    // Only a failed query sets lastError_; a missing row leaves it untouched, which is how write()
    // tells "never written" from a failure.
    if (!q.exec()) {
        lastError_ = StoreError::describe(q.lastError());
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

CalibrationTolerance LabSettings::tolerance() const
{
    CalibrationTolerance t;
    // A missing row keeps the struct's default of 1.5 cP; a row holding "" gives nullopt, i.e. no
    // cP tolerance.
    if (const auto cp = value(ToleranceCpName))
        t.cp = number(*cp);
    if (const auto percent = value(TolerancePercentName))
        t.percent = number(*percent);
    return t;
}

int LabSettings::calibrationIntervalDays() const
{
    const auto v = value(IntervalName);
    // A missing row, text such as "abc" (toInt gives 0) or a stored 0 all fall back to
    // DefaultIntervalDays.
    const int days = v ? v->toInt() : 0;
    return days >= 1 ? days : DefaultIntervalDays;
}

int LabSettings::deletedTestDays() const
{
    const auto v = value(DeletedDaysName);
    const int days = v ? v->toInt() : 0;
    return days >= 1 ? days : DefaultDeletedTestDays;
}

bool LabSettings::write(const QString &name, const QString &newValue)
{
    lastError_.clear();
    WriteTransaction transaction(db_);
    if (!transaction.isOpen()) {
        lastError_ = StoreError::describe(transaction.error());
        return false;
    }
    // Read inside the transaction, after lastError_ was cleared, so the check below sees only this
    // read's failure.
    const std::optional<QString> old = value(name);
    if (!lastError_.isEmpty())
        return false;
    // An unchanged value succeeds without writing a row or an audit entry.
    if (old && *old == newValue)
        return true; // nothing changes, nothing to record
    auto fail = [&](const QSqlError &error) {
        transaction.fail(error);
        lastError_ = StoreError::describe(error);
        return false;
    };
    QSqlQuery q(db_);
    // Delete then insert, so the same two statements serve a row that exists and one that does
    // not.
    q.prepare(QStringLiteral("DELETE FROM LabSetting WHERE Name = ?"));
    q.addBindValue(name);
    if (!q.exec())
        return fail(q.lastError());
    q.prepare(QStringLiteral("INSERT INTO LabSetting (Name, Value) VALUES (?, ?)"));
    q.addBindValue(name);
    q.addBindValue(newValue);
    if (!q.exec())
        return fail(q.lastError());
    // Setting percent to 2 for the first time records "default -> 2"; clearing a cp of 1.5 records
    // "1.5 -> not set".
    const QString detail =
        QStringLiteral("%1 -> %2")
            .arg(old ? (old->isEmpty() ? QStringLiteral("not set") : *old) : QStringLiteral("default"),
                 newValue.isEmpty() ? QStringLiteral("not set") : newValue);
    QSqlError error;
    if (!AuditLog::append(db_, AuditAction::settingChanged(), std::nullopt, name, detail, &error))
        return fail(error);
    if (!transaction.commit()) {
        lastError_ = StoreError::describe(transaction.error());
        return false;
    }
    return true;
}

bool LabSettings::setTolerance(const CalibrationTolerance &tolerance)
{
    if ((tolerance.cp && *tolerance.cp < 0) || (tolerance.percent && *tolerance.percent < 0)) {
        lastError_ = QStringLiteral("a tolerance cannot be negative");
        return false;
    }
    // Two separate writes, each in its own transaction: the percent is written only after the cp
    // write succeeded, and a failed percent write leaves the new cp stored.
    return write(ToleranceCpName, tolerance.cp ? numberText(*tolerance.cp) : QString())
        && write(TolerancePercentName, tolerance.percent ? numberText(*tolerance.percent) : QString());
}

bool LabSettings::setCalibrationIntervalDays(int days)
{
    if (days < 1) {
        lastError_ = QStringLiteral("the interval is at least one day");
        return false;
    }
    return write(IntervalName, QString::number(days));
}

bool LabSettings::setDeletedTestDays(int days)
{
    if (days < 1) {
        lastError_ = QStringLiteral("deleted tests are kept at least one day");
        return false;
    }
    return write(DeletedDaysName, QString::number(days));
}
