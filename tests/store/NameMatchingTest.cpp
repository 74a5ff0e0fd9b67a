// Test and sequence names are the same name without regard to letter case in every script, on a file and on
// servers whose databases were made with other locales and encodings: every lookup by name finds the same
// row, every uniqueness rule refuses the same names, and the copy's clash check agrees with both.
#include "link/SequenceDownload.h"
#include "realtime/SequenceSteps.h"
#include "results/ResultQuery.h"
#include "sequence/SequenceLibrary.h"
#include "store/DatabaseCopy.h"
#include "store/TestLibrary.h"
#include "tests/store/LibraryFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

struct Engine {
    const char *label;
    SqlDialect::Engine engine;
    PostgresServer::Locale locale;
};

void PrintTo(const Engine &engine, std::ostream *os)
{
    *os << engine.label;
}

class NameMatching : public ::testing::TestWithParam<Engine> {
protected:
    LibraryFixture fx{GetParam().engine, GetParam().locale};

    void exec(const QString &sql)
    {
        QSqlQuery q(fx.db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
};

INSTANTIATE_TEST_SUITE_P(
    , NameMatching,
    ::testing::Values(Engine{"Sqlite", SqlDialect::Engine::Sqlite, PostgresServer::Locale::Server},
                      Engine{"Postgres", SqlDialect::Engine::Postgres, PostgresServer::Locale::Server},
                      Engine{"PostgresCLocale", SqlDialect::Engine::Postgres, PostgresServer::Locale::C},
                      Engine{"PostgresSqlAscii", SqlDialect::Engine::Postgres, PostgresServer::Locale::SqlAscii}),
    [](const ::testing::TestParamInfo<Engine> &engine) { return std::string(engine.param.label); });

// The step times of the sequence found under `name` by each reader of steps; they must agree.
QList<double> stepTimes(const QSqlDatabase &db, const QString &name)
{
    QList<SequenceStepRow> rows;
    QString error;
    EXPECT_TRUE(SequenceSteps::load(db, name, false, 1.0f, &rows, &error)) << error.toStdString();
    QList<double> times;
    for (const SequenceStepRow &r : rows)
        times << r.time;
    const std::optional<QList<DownloadStep>> download = SequenceDownload::loadSteps(db, name);
    EXPECT_TRUE(download.has_value());
    QList<double> downloadTimes;
    for (const DownloadStep &s : download.value_or(QList<DownloadStep>()))
        downloadTimes << s.seconds;
    EXPECT_EQ(downloadTimes, times) << "the download and the real-time screen found different sequences";
    return times;
}

} // namespace

TEST_P(NameMatching, EveryLookupAndUniquenessRuleIgnoresLetterCaseInEveryScriptAndNothingElse)
{
    struct Case {
        const char *stored;
        const char *asked;
        bool same;
    };
    const Case cases[] = {
        {"Mud A 120F", "mud a 120f", true},
        {"Ünïcødé", "ÜNÏCØDÉ", true},
        {"Λάσπη", "ΛΆΣΠΗ", true},
        {"Раствор", "РАСТВОР", true},
        // Deseret: letters beyond 16 bits, two UTF-16 units each
        {"𐐔𐐯𐑅𐐨𐑉𐐯𐐻", "𐐔𐐇𐐝𐐀𐐡𐐇𐐓", true},
        {"\u212A-factor mud", "k-FACTOR MUD", true}, // the Kelvin sign is a capital K
        {"Λάσπη B", "ΛΑΣΠΗ B", false},               // an accent is not letter case
        {"Straße", "STRASSE", false},                // one letter is not two
    };
    TestLibrary tests(fx.db());
    SequenceLibrary sequences(fx.db());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        fx.addTest(i + 1, QString::fromUtf8(cases[i].stored));
        sequences.create(QString::fromUtf8(cases[i].stored), 1, {{1, 60.0 * (i + 1), 100, 300, 10}});
    }
    ProgramState state;
    ResultQuery results(fx.db(), state);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        const QString asked = QString::fromUtf8(c.asked);
        SCOPED_TRACE(std::string(c.stored) + " asked as " + c.asked);
        const std::optional<int> expectedId = c.same ? std::optional<int>(i + 1) : std::nullopt;

        const std::optional<RelatedInfoRecord> found = tests.find(asked);
        EXPECT_EQ(found ? std::optional<int>(found->testId) : std::nullopt, expectedId);
        EXPECT_EQ(results.testId(asked), expectedId);
        EXPECT_EQ(stepTimes(fx.db(), asked), c.same ? QList<double>{60.0 * (i + 1)} : QList<double>{});

        EXPECT_EQ(tests.isNameTaken(asked), c.same);
        EXPECT_EQ(sequences.nameTaken(asked), c.same);
        const std::optional<int> added = tests.addTest({0, asked, "N/A", {}, {}, {}, {}});
        EXPECT_EQ(added.has_value(), !c.same) << tests.lastError().toStdString();
        if (c.same) {
            EXPECT_TRUE(tests.lastError().contains("was stored meanwhile")) << tests.lastError().toStdString();
        }
    }
}

TEST_P(NameMatching, OfSeveralRowsOfOneNameTheLowestIdIsFound)
{
    // Older databases and hand-made ones may hold a name twice; the server's own index would refuse it.
    if (GetParam().engine == SqlDialect::Engine::Postgres) {
        exec("DROP INDEX RelatedInfo_Name");
        exec("DROP INDEX SequenceName_Name");
    }
    fx.addTest(9, "ünïcødé");
    fx.addTest(4, "ÜNÏCØDÉ");
    fx.addTest(6, "Ünïcødé");
    exec("INSERT INTO SequenceName VALUES (8, 'раствор', 1), (5, 'РАСТВОР', 1), (7, 'Раствор', 1)");
    exec("INSERT INTO SequenceSetup VALUES (8, 1, 80, 100, 300, 10), (5, 1, 50, 100, 300, 10), "
         "(7, 1, 70, 100, 300, 10)");

    const std::optional<RelatedInfoRecord> found = TestLibrary(fx.db()).find("Ünïcødé");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->testId, 4);
    EXPECT_EQ(found->testName, "ÜNÏCØDÉ");
    ProgramState state;
    EXPECT_EQ(ResultQuery(fx.db(), state).testId("ünïcødé"), 4);
    EXPECT_EQ(stepTimes(fx.db(), "Раствор"), QList<double>{50});
}

TEST_P(NameMatching, CopyRefusesNamesTheTargetHasInAnotherCaseAndLetsDifferentNamesThrough)
{
    LibraryFixture source; // a file, copied to the engine under test
    source.addTest(1, "\u212Aelvin mud");
    source.addTest(2, "Straße");
    source.addTest(3, "\u212Bngström"); // the Angstrom sign is a capital Å
    source.addTest(4, "åNGSTRÖM");
    SequenceLibrary(source.db()).create("\u2126 run", 1); // the Ohm sign is a capital omega
    SequenceLibrary(source.db()).create("Раствор", 1);
    fx.addTest(1, "KELVIN MUD");
    fx.addTest(2, "STRASSE");
    SequenceLibrary(fx.db()).create("ω RUN", 1);
    SequenceLibrary(fx.db()).create("Раствор 2", 1);

    DatabaseCopy::Plan plan;
    QString error;
    EXPECT_FALSE(DatabaseCopy::copy(source.db(), fx.db(), &plan, &error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(plan.clashes,
              QStringList(
                  {"test \"\u212Aelvin mud\"", "test \"åNGSTRÖM\" (twice in the source)", "sequence \"\u2126 run\""}));
    EXPECT_EQ(fx.count("SELECT count(*) FROM RelatedInfo"), 2);
    EXPECT_EQ(fx.count("SELECT count(*) FROM SequenceName"), 2);
}
