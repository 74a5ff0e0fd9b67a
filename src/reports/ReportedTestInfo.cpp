/*
 * Reads one RelatedInfo row by TestId into a ReportedTestInfo and keeps database nulls as unset
 * values. It then adds the calibration state when the calibration record tables exist.
 */
#include "reports/ReportedTestInfo.h"

#include "store/CalibrationRecords.h"
#include "store/RecordTables.h"
#include "store/SampleTime.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// Only a null turns into nullopt; an empty string stays set as an empty string.
std::optional<QString> textOf(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

} // namespace

std::optional<ReportedTestInfo> ReportedTestInfo::load(const QSqlDatabase &db, int testId)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT TestId, TestName, MudId, SampleTime, CompanyName, \"Desc\" FROM RelatedInfo WHERE TestId = ?"));
    q.addBindValue(testId);
    // A failed query and an absent row both give nullopt, and the caller cannot tell them apart.
    if (!q.exec() || !q.next())
        return std::nullopt;
    ReportedTestInfo r;
    r.testId = q.value(0).toInt();
    r.testName = textOf(q.value(1));
    r.mudId = textOf(q.value(2));
    // Printed as the dialogs show it ("2024-05-06 07:08:09"), not in its stored form.
    if (!q.value(3).isNull())
        r.sampleTime = SampleTime::displayStored(q.value(3));
    r.companyName = textOf(q.value(4));
    r.desc = textOf(q.value(5));
    // Closes the result set before CalibrationRecords runs its own queries on the same connection.
    q.finish();
    if (RecordTables::present(db))
        r.calibration = CalibrationRecords(db).stateOfTest(testId).value();
    return r;
}
