/*
 * Builds the data a report needs for one stored test, either from rows already in hand (of) or by
 * reading the test afresh by name (load). load resolves the name to a TestId through ResultQuery,
 * reads the RelatedInfo row, then the result rows, and checks how many rows came back against a
 * separate count. It then derives values and passes everything to of, which computes the rheology
 * profile and takes its first run as the models. Every failure in load returns nullopt and, when
 * error is not null, a one-line reason.
 */
#include "reports/ReportSource.h"

#include "common/ProgramState.h"
#include "results/ResultQuery.h"

#include <QSqlError>
#include <QSqlQuery>

ReportSource ReportSource::of(const ReportedTestInfo &info, ResultTable rows, const DerivedValues &derived, bool si)
{
    ReportSource s;
    s.info = info;
    s.rows = std::move(rows);
    s.derived = derived;
    s.si = si;
    // Computed from the members just set, after rows has been moved in, so it must follow those
    // assignments.
    s.profile = RheologyProfile::of(s.rows, s.derived, si);
    // A copy of the profile's first run.
    s.models = s.profile.first;
    return s;
}

std::optional<ReportSource> ReportSource::load(const QSqlDatabase &db, const QString &testName, int unitSystem,
                                               QString *error)
{
    // A state of its own: reading a test for a report changes nothing the windows share.
    ProgramState state;
    // Any value other than UnitsSI reads in EI, so an unknown unitSystem does not fail.
    state.UnitSystem = unitSystem == UnitsSI ? UnitsSI : UnitsEI;
    ResultQuery query(db, state);
    auto fail = [&](const QString &message) -> std::optional<ReportSource> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const std::optional<int> id = query.testId(testName);
    // A name with no TestId skips the RelatedInfo read and takes the same path as a missing row.
    const std::optional<ReportedTestInfo> info = id ? ReportedTestInfo::load(db, *id) : std::nullopt;
    if (!info) {
        // This probe tells an unreadable table from a name that matched nothing. A failed count
        // carries the database's error text; a working one means the name was simply not found.
        QSqlQuery check(db);
        if (!check.exec(QStringLiteral("SELECT count(*) FROM RelatedInfo")) || !check.next())
            return fail(QStringLiteral("the tests could not be read (%1)").arg(check.lastError().text().simplified()));
        return fail(QStringLiteral("no test named \"%1\"").arg(testName));
    }
    // The grid query reads the test named in CurrentTestName. The stored name is used, and the
    // typed one only when the stored name is null.
    state.CurrentTestName = info->testName.value_or(testName);
    ResultTable rows = query.dosql();
    // The rows are read without error reports; a count of its own tells a test read only in part.
    QSqlQuery count(db);
    count.prepare(QStringLiteral("SELECT count(*) FROM TestResult WHERE TestId = ?"));
    count.addBindValue(*id);
    if (!count.exec() || !count.next())
        return fail(QStringLiteral("the readings of \"%1\" could not be read (%2)")
                        .arg(testName, count.lastError().text().simplified()));
    // For example, 40 stored rows with 38 read gives "only 38 of the 40 readings".
    if (count.value(0).toLongLong() != qint64(rows.size()))
        return fail(QStringLiteral("only %1 of the %2 readings of \"%3\" could be read")
                        .arg(rows.size())
                        .arg(count.value(0).toLongLong())
                        .arg(testName));
    const DerivedValues derived = DerivedValues::fromResults(rows, state.UnitSystem);
    // isSI follows the UnitSystem set at the top, so the flag matches the units the rows were read
    // in.
    return of(*info, std::move(rows), derived, state.isSI());
}
