/*
 * Loads several tests by name into one TestComparison and presents them through the code that
 * shows a single test's profile. load reads each test through ReportSource::load, checks the
 * chosen run against it, and keeps the tests in the order named. asProfile turns each test's shown
 * models into one run of a synthetic profile. The table rows, the JSON and the chart are then
 * built from that profile. ComparedTest::models picks which run of a test is shown, and every view
 * goes through it.
 */
#include "reports/TestComparison.h"

#include "results/RheologyProfileCharts.h"
#include "store/SampleTime.h"

#include <QJsonArray>

namespace {

std::optional<QString> shownSampleTime(const ReportedTestInfo &info)
{
    if (!info.sampleTime)
        return std::nullopt;
    return SampleTime::displayStored(*info.sampleTime);
}

} // namespace

QString ComparedTest::name() const
{
    return info.testName.value_or(QString());
}

const RheologyModels &ComparedTest::models() const
{
    // An index out of range falls back to the first run. This covers index 0 for a test with no
    // runs, which then shows profile.first.
    return run >= 0 && run < int(profile.runs.size()) ? profile.runs[size_t(run)] : profile.first;
}

QString ComparedTest::legend() const
{
    QStringList about;
    // A null or empty fluid id is left out of the legend.
    if (info.mudId && !info.mudId->isEmpty())
        about << *info.mudId;
    if (models().temperature)
        about << RheologyProfileTable::runHeading(models(), profile.si);
    // For example, "Mud A" alone when neither a fluid id nor a temperature is known, and "Mud A
    // (WBM-7, ...)" otherwise.
    return about.isEmpty() ? name()
                           : name() + QStringLiteral(" (") + about.join(QStringLiteral(", ")) + QLatin1Char(')');
}

std::optional<TestComparison> TestComparison::load(const QSqlDatabase &db, const QStringList &names, int unitSystem,
                                                   std::optional<int> run, QString *error)
{
    auto fail = [&](const QString &message) -> std::optional<TestComparison> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // All argument checks run before any test is read, so a bad request touches no table.
    if (names.isEmpty())
        return fail(QStringLiteral("no test to compare"));
    if (names.size() > MaxTests)
        return fail(QStringLiteral("at most %1 tests can be compared").arg(MaxTests));
    if (run && *run < 1)
        return fail(QStringLiteral("runs count from 1"));
    TestComparison c;
    for (const QString &name : names) {
        QString reason;
        std::optional<ReportSource> source = ReportSource::load(db, name, unitSystem, &reason);
        if (!source)
            return fail(reason);
        // Every test is read with the same unitSystem, so each pass sets the same value.
        c.si = source->si;
        // The 1-based run becomes an index into profile.runs, for example run 2 becomes index 1.
        // With no run chosen, the index is 0.
        ComparedTest test{source->info, std::move(source->profile), run ? *run - 1 : 0};
        // This check applies only when a run was chosen. A test with 2 runs fails for run 3, and a
        // test with no runs fails for any chosen run.
        if (run && *run > int(test.profile.runs.size()))
            return fail(QStringLiteral("\"%1\" has %2 flow-curve run(s), not %3")
                            .arg(test.name())
                            .arg(test.profile.runs.size())
                            .arg(*run));
        c.tests.push_back(std::move(test));
    }
    return c;
}

RheologyProfile TestComparison::asProfile() const
{
    RheologyProfile p;
    p.si = si;
    for (const ComparedTest &t : tests)
        p.runs.push_back(t.models());
    // first is set to the first test's models so that code reading a profile's first run sees the
    // first test. With no tests, first stays default.
    if (!p.runs.empty())
        p.first = p.runs.front();
    return p;
}

QStringList TestComparison::headings() const
{
    QStringList out{QStringLiteral("Model"), QStringLiteral("Parameter"), QStringLiteral("Unit")};
    for (const ComparedTest &t : tests)
        out << t.name();
    return out;
}

std::vector<QStringList> TestComparison::textRows() const
{
    QStringList fluid{QString(), QStringLiteral("Fluid ID"), QString()};
    QStringList sample{QString(), QStringLiteral("Sample Time"), QString()};
    QStringList runs{QString(), QStringLiteral("Run"), QString()};
    for (const ComparedTest &t : tests) {
        fluid << t.info.mudId.value_or(QString());
        sample << shownSampleTime(t.info).value_or(QString());
        // For example "2 of 3". A test without flow-curve runs shows "none".
        runs << (t.profile.runs.empty() ? QStringLiteral("none")
                                        : QStringLiteral("%1 of %2").arg(t.run + 1).arg(t.profile.runs.size()));
    }
    return {fluid, sample, runs};
}

std::vector<ProfileRow> TestComparison::rows() const
{
    return RheologyProfileTable::rows(asProfile());
}

QJsonObject TestComparison::json() const
{
    QJsonArray list;
    for (const ComparedTest &t : tests) {
        // The per-test object is built from the whole profile, and then models and readings are
        // replaced with those of the shown run.
        QJsonObject one = RheologyProfileTable::json({t.name(), t.info.mudId, shownSampleTime(t.info)}, t.profile);
        // The run compared stands where a single test's first run stands.
        one.insert(QStringLiteral("models"), RheologyTable::modelsJson(t.models(), si));
        one.insert(QStringLiteral("readings"), RheologyTable::readingsJson(t.models(), si));
        // run is null for a test with no runs, where the shown models are the test's first flow
        // curve.
        one.insert(QStringLiteral("run"), t.profile.runs.empty() ? QJsonValue() : QJsonValue(t.run + 1));
        list.append(one);
    }
    return QJsonObject{{QStringLiteral("units"), si ? QStringLiteral("SI") : QStringLiteral("EI")},
                       {QStringLiteral("convention"), RheologyTable::convention(si)},
                       {QStringLiteral("tests"), list}};
}

QString TestComparison::text() const
{
    std::vector<QStringList> lines{headings()};
    for (const QStringList &row : textRows())
        lines.push_back(row);
    QString group;
    for (const ProfileRow &row : rows()) {
        // The group is blank when it repeats the row above, as in the sheet and the window.
        QStringList line{row.group == group ? QString() : row.group, row.name, row.unit};
        group = row.group;
        for (size_t i = 0; i < tests.size(); ++i)
            line << row.text(i);
        lines.push_back(line);
    }
    QList<int> right;
    // The test columns run from index 3 to tests.size() + 2 and are right-aligned. For example, 2
    // tests give columns 3 and 4.
    for (int c = 3; c < int(tests.size()) + 3; ++c)
        right << c;
    return QStringLiteral("Comparison of %1 tests (%2 units)\n\n")
               .arg(tests.size())
               .arg(si ? QStringLiteral("SI") : QStringLiteral("EI"))
        + RheologyTable::aligned(lines, right) + QLatin1Char('\n') + RheologyTable::convention(si) + QLatin1Char('\n');
}

void TestComparison::fillCurves(ChartModel &model) const
{
    RheologyProfileCharts::fillFlowCurves(model, asProfile());
    model.setTitle(QStringLiteral("Flow Curves"));
    // Both counts bound the loop, so a chart with fewer series than tests gets only the labels it
    // can hold.
    for (int i = 0; i < int(tests.size()) && i < model.seriesCount(); ++i)
        model.setSeriesLabel(i, tests[size_t(i)].legend());
}
