#pragma once
// Several stored tests side by side: a base mud against the same mud with 1, 2 and 3 ppb of an additive,
// say. Each test is represented by one of its flow-curve runs (its first by default, or the run chosen),
// and the comparison shows them as the profile of one test shows its runs: a column per test with the dial
// readings and every model, the flow curves in a chart, each test in its own colour. The Compare Tests
// window, its PDF page and workbook, and `k7100daq compare` all read it from here.
#include "platform/ChartModel.h"
#include "reports/ReportSource.h"
#include "results/RheologyProfile.h"
#include "results/RheologyProfileTable.h"

#include <QJsonObject>
#include <QSqlDatabase>
#include <QStringList>
#include <optional>
#include <vector>

struct ComparedTest {
    ReportedTestInfo info;
    RheologyProfile profile;
    int run = 0; // index of the run shown, into profile.runs (0 when the test has none)

    QString name() const;
    // The models shown: the chosen run's, or the test's flow curve as a single test shows it when it has
    // no run.
    const RheologyModels &models() const;
    // "Mud A (WBM-7, 120.0 °F)": the legend text of the test's curve.
    QString legend() const;
};

struct TestComparison {
    static constexpr int MaxTests = 8;

    bool si = false;
    std::vector<ComparedTest> tests;

    // The tests named (letter case ignored), in the order given, in EI (1) or SI (2); run: the run to show
    // of each (1 = its first), nullopt for the first. nullopt with the reason in *error when a test is
    // missing, cannot be read, lacks that run, or more than MaxTests (or none) are named.
    static std::optional<TestComparison> load(const QSqlDatabase &db, const QStringList &names, int unitSystem,
                                              std::optional<int> run, QString *error);

    // The tests' shown models as the runs of one profile: the rows and charts of a profile then serve.
    RheologyProfile asProfile() const;
    // The table: the text rows "Fluid ID", "Sample Time", "Run", then the profile's rows (temperature, dial
    // readings, every model), a column per test.
    QStringList headings() const; // "Model", "Parameter", "Unit", then the tests' names
    std::vector<QStringList> textRows() const;
    std::vector<ProfileRow> rows() const;

    // {"units", "convention", "tests": [the object `k7100daq rheology --json` prints for each test]}; with
    // a run chosen, each test's "models" and "readings" are that run's.
    QJsonObject json() const;
    // The flow curves: each test's shown run, one point per speed with its fitted curve, each test in its
    // own colour, the legend with its name, fluid id and temperature.
    void fillCurves(ChartModel &model) const;
    // Aligned text: the table, then the convention.
    QString text() const;
};
