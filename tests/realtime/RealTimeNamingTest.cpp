// The naming dialog's checks, the RelatedInfo row it adds and the answer it gives.
#include "realtime/RealTimeNaming.h"

#include "store/Connection.h"
#include "store/TestLibrary.h"
#include "tests/realtime/RealTimeFixture.h"
#include "tests/support/QStringPrinting.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh scratch database from RealTimeFixture, a TestLibrary on its connection,
// and a naming object that reports through the scripted prompts and reads time from the virtual
// clock. Members are built in declaration order, so fx must stay above library and naming.
class NamingTest : public ::testing::Test {
protected:
    RealTimeFixture fx;
    TestLibrary library{fx.db()};
    // The US English locale fixes the date form that load and accept produce, such as "5/4/26
    // 2:46:40 PM" below.
    RealTimeNaming naming{fx.prompts, fx.clock, library, QLocale(QLocale::English, QLocale::UnitedStates)};

    // Inserts a RelatedInfo row directly, without the naming checks, so a test can seed existing
    // names and ids. A failed ASSERT here only leaves this helper; the calling test goes on.
    void addStored(int id, const QString &name)
    {
        QSqlQuery q(fx.db());
        q.prepare(QStringLiteral("INSERT INTO RelatedInfo (TestId, TestName) VALUES (?, ?)"));
        q.addBindValue(id);
        q.addBindValue(name);
        ASSERT_TRUE(q.exec());
    }

    // fx.count gives -1 when the query returns no row, so a missing table would show as -1 rather
    // than 0.
    int rowCount() const { return fx.count(QStringLiteral("SELECT COUNT(*) FROM RelatedInfo")); }
};

} // namespace

// Every refused entry must raise exactly one prompt with the expected text and title and must add
// no row beyond the seeded one. RelatedOk is still true afterwards, because accept sets it before
// any check runs.
TEST_F(NamingTest, RefusedEntriesKeepTheDialogOpenAndStoreNothing)
{
    // With "abc" stored, the entry "ABC" is refused, so the duplicate check ignores case.
    addStored(3, QStringLiteral("abc"));
    const QString inputError = QStringLiteral("Input error! Please check your input.");
    struct Case {
        const char *name;
        RealTimeNamingFields fields;
        bool custom;
        QString text, title;
    };
    // The field order, as the later tests show, is name, mud id, sample time, company,
    // description, stress factor and rate factor. "x1.2" has no leading number, so it reads as
    // zero and is refused like "0".
    const Case cases[] = {
        {"empty name", {"", "M1", "", "", "", "", ""}, false, "Must enter a test name.", "Blank Input Error."},
        {"blank name", {"   ", "M1", "", "", "", "", ""}, false, "Must enter a test name.", "Blank Input Error."},
        {"duplicate in other case",
         {"ABC", "", "", "", "", "", ""},
         false,
         "Duplicated test name. Please enter a new test name.",
         "Test Name Error."},
        {"custom stress factor not a number", {"New", "", "", "", "", "abc", "1.2"}, true, inputError, "Input Error"},
        {"custom rate factor zero", {"New", "", "", "", "", "1.5", "0"}, true, inputError, "Input Error"},
        {"custom rate factor negative", {"New", "", "", "", "", "1.5", "-1.2"}, true, inputError, "Input Error"},
        {"custom factor empty", {"New", "", "", "", "", "", "1.2"}, true, inputError, "Input Error"},
        {"custom factor reading as zero", {"New", "", "", "", "", "1.5", "x1.2"}, true, inputError, "Input Error"},
        {"sample time that is no date", {"New", "", "next tuesday", "", "", "", ""}, false, inputError, "Input Error"},
    };
    for (const Case &c : cases) {
        // Clearing the prompts first makes records[0] this case's prompt and no earlier one.
        fx.prompts.clear();
        // load sets RelatedOk back to false, which the next line checks, so each case starts from
        // an unconfirmed answer.
        naming.load();
        EXPECT_FALSE(naming.answer().RelatedOk) << c.name;
        naming.chooseCustom(c.custom);
        // The fields are copied because accept may rewrite them in place, as it does with mudId
        // and sampleTime further down.
        RealTimeNamingFields fields = c.fields;
        EXPECT_FALSE(naming.accept(fields)) << c.name;
        EXPECT_TRUE(naming.answer().RelatedOk) << c.name << ": set before any check";
        ASSERT_EQ(fx.prompts.records.size(), 1) << c.name;
        EXPECT_EQ(fx.prompts.records[0].text, c.text) << c.name;
        EXPECT_EQ(fx.prompts.records[0].title, c.title) << c.name;
        EXPECT_EQ(rowCount(), 1) << c.name;
    }
}

// The new id is one above the largest TestId, whatever the insert order. For example, ids 3, 7 and
// 5 give 8, and an empty table gives 1.
TEST_F(NamingTest, NewIdIsOneAboveTheLargest)
{
    struct Case {
        const char *name;
        QList<int> existing;
        int expected;
    };
    const Case cases[] = {{"empty table", {}, 1}, {"ids 3, 7, 5", {3, 7, 5}, 8}, {"one test", {41}, 42}};
    for (const Case &c : cases) {
        // A fixture per case starts from an empty RelatedInfo table, whereas the shared fx would
        // keep the rows of earlier cases.
        RealTimeFixture local;
        TestLibrary lib(local.db());
        RealTimeNaming n(local.prompts, local.clock, lib, QLocale::c());
        for (int id : c.existing) {
            QSqlQuery q(local.db());
            q.prepare(QStringLiteral("INSERT INTO RelatedInfo (TestId, TestName) VALUES (?, ?)"));
            q.addBindValue(id);
            q.addBindValue(QStringLiteral("T%1").arg(id));
            ASSERT_TRUE(q.exec());
        }
        n.load();
        RealTimeNamingFields f{"Run", "", "", "", "", "", ""};
        ASSERT_TRUE(n.accept(f)) << c.name;
        EXPECT_EQ(n.testId(), c.expected) << c.name;
        EXPECT_EQ(n.answer().NewTestId, c.expected) << c.name;
    }
}

// The existing comment puts now() 1000 s after the start time, so 14:30:00 + 1000 s = 14:46:40.
// load returns that moment in the locale's form.
TEST_F(NamingTest, BlankFluidIdAndSampleTimeAreStoredAsNaAndNow)
{
    fx.clock.setStartDateTime(QDateTime(QDate(2026, 5, 4), QTime(14, 30, 0))); // now() is 1000 s later
    EXPECT_EQ(naming.load(), QStringLiteral("5/4/26 2:46:40 PM")) << "the locale's general date form";
    // The quotes in the name must come back from the table unchanged.
    RealTimeNamingFields f{"Cement 'A' \"B\"", "", "", "Acme", "Hot roll", "", ""};
    ASSERT_TRUE(naming.accept(f));
    EXPECT_TRUE(fx.prompts.records.isEmpty());
    // accept fills blank fields in place: the mud id becomes "N/A" and a blank sample time takes
    // the time that load returned.
    EXPECT_EQ(f.mudId, QStringLiteral("N/A"));
    EXPECT_EQ(f.sampleTime, QStringLiteral("5/4/26 2:46:40 PM"));

    QSqlQuery q(fx.db());
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT TestId, TestName, MudId, SampleTime, CompanyName, \"Desc\" FROM RelatedInfo")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("Cement 'A' \"B\""));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("N/A"));
    // The sample time is read back with toDateTime, so the stored value is compared as a moment
    // rather than as the displayed text.
    EXPECT_EQ(q.value(3).toDateTime(), QDateTime(QDate(2026, 5, 4), QTime(14, 46, 40)));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("Acme"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("Hot roll"));
    EXPECT_FALSE(q.next());

    const RealTimeNamingAnswer &answer = naming.answer();
    EXPECT_TRUE(answer.RelatedOk);
    EXPECT_EQ(answer.NewTestId, 1);
    EXPECT_EQ(answer.CurrentMudId, QStringLiteral("N/A"));
    EXPECT_EQ(answer.CurrentSampleTime, QStringLiteral("5/4/26 2:46:40 PM"));
    EXPECT_EQ(answer.CurrentCompany, QStringLiteral("Acme"));
    EXPECT_EQ(answer.testName, QStringLiteral("Cement 'A' \"B\""));
    EXPECT_FALSE(answer.CustomRB);
}

TEST_F(NamingTest, CustomChoiceSetsTheFactorsAndTheNextLoadStartsAtNo)
{
    naming.load();
    naming.chooseCustom(true);
    EXPECT_TRUE(naming.isCustom());
    // A sample time typed as "2026-01-02 03:04" is accepted and rewritten into the locale form
    // "1/2/26 3:04:00 AM".
    RealTimeNamingFields f{"Custom run", "M2", "2026-01-02 03:04", "", "", " 1.5 ", "1.2345"};
    ASSERT_TRUE(naming.accept(f));
    EXPECT_TRUE(naming.answer().CustomRB);
    EXPECT_DOUBLE_EQ(naming.answer().CustomStressFactor, 1.5);
    EXPECT_DOUBLE_EQ(naming.answer().CustomRateFactor, 1.2345);
    EXPECT_EQ(f.sampleTime, QStringLiteral("1/2/26 3:04:00 AM"));
    // chooseCustom affects only the answer; the shared ProgramState keeps its own CustomRB.
    EXPECT_FALSE(fx.state.CustomRB) << "the dialog only answers";

    // Each load sets the custom choice back to No.
    naming.load();
    EXPECT_FALSE(naming.isCustom());
    // With No the factor fields are not read at all.
    RealTimeNamingFields g{"Standard run", "", "", "", "", "abc", ""};
    ASSERT_TRUE(naming.accept(g));
    EXPECT_FALSE(naming.answer().CustomRB);
    EXPECT_EQ(naming.answer().CustomRateFactor, 0.0);
}

// The factors are read by their leading number; the sample time may be the locale's form or a time of day.
TEST_F(NamingTest, FactorsAreReadByTheirLeadingNumberAndATimeOfDayIsToday)
{
    // This start date is what places the time-of-day cases on 2026-12-13.
    fx.clock.setStartDateTime(QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0)));
    struct Case {
        const char *stress;
        const char *rate;
        double stressWant;
        double rateWant;
        const char *sampleTime;
        QDateTime stored;
    };
    // Traced values: "2x" reads as 2, "1,5" as 1, "0.25 rpm" as 0.25 and "1e-1" as 0.1. "14:30"
    // and "2:30 PM" both become 14:30 on the clock's date.
    const Case cases[] = {
        {"2x", "1,5", 2, 1, "14:30", QDateTime(QDate(2026, 12, 13), QTime(14, 30))},
        {" 1.5 ", "0.25 rpm", 1.5, 0.25, "2:30 PM", QDateTime(QDate(2026, 12, 13), QTime(14, 30))},
        {"3", "1e-1", 3, 0.1, "12/1/26 7:05:00 AM", QDateTime(QDate(2026, 12, 1), QTime(7, 5))},
    };
    // The counter keeps every name distinct so that no case is refused as a duplicate.
    int n = 0;
    for (const Case &c : cases) {
        naming.load();
        naming.chooseCustom(true);
        RealTimeNamingFields f{QStringLiteral("Run %1").arg(++n), "", c.sampleTime, "", "", c.stress, c.rate};
        ASSERT_TRUE(naming.accept(f)) << c.stress << " " << c.rate << " " << c.sampleTime;
        EXPECT_TRUE(fx.prompts.records.isEmpty()) << c.stress;
        EXPECT_DOUBLE_EQ(naming.answer().CustomStressFactor, c.stressWant) << c.stress;
        EXPECT_DOUBLE_EQ(naming.answer().CustomRateFactor, c.rateWant) << c.rate;
        QSqlQuery q(fx.db());
        ASSERT_TRUE(
            q.exec(QStringLiteral("SELECT SampleTime FROM RelatedInfo WHERE TestId = %1").arg(naming.testId())));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toDateTime(), c.stored) << c.sampleTime;
    }
}

// One load serves two accepts. Each accept stores a new row with the next id, and the answer
// describes the latest one. cancel clears only RelatedOk.
TEST_F(NamingTest, CancelClearsRelatedOkAndTwoConfirmationsMakeTwoTests)
{
    naming.load();
    RealTimeNamingFields a{"First", "", "", "", "", "", ""};
    RealTimeNamingFields b{"Second", "", "", "", "", "", ""};
    ASSERT_TRUE(naming.accept(a));
    ASSERT_TRUE(naming.accept(b));
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(naming.answer().NewTestId, 2);
    EXPECT_EQ(naming.answer().testName, QStringLiteral("Second"));
    EXPECT_TRUE(naming.answer().RelatedOk);
    naming.cancel();
    EXPECT_FALSE(naming.answer().RelatedOk);
}

TEST_F(NamingTest, DatabaseHeldByAnotherProgram_IsToldAndNamingCanBeTriedAgain)
{
    // The 100 ms busy timeout limits how long the insert waits on the locked database.
    QSqlQuery(fx.db()).exec(QStringLiteral("PRAGMA busy_timeout = 100")); // keep the test short
    Connection other;
    ASSERT_TRUE(other.open(fx.database.path(), 0));
    // The exclusive transaction on the second connection holds the lock, so the insert made by
    // accept fails after the timeout.
    ASSERT_TRUE(QSqlQuery(other.db()).exec(QStringLiteral("BEGIN EXCLUSIVE")));
    naming.load();
    RealTimeNamingFields f{"Run", "", "", "", "", "", ""};
    EXPECT_FALSE(naming.accept(f));
    // The failure gives exactly one message, titled "Database Error", and stores no row.
    ASSERT_EQ(fx.prompts.messageTexts().size(), 1);
    EXPECT_TRUE(fx.prompts.messageTexts()[0].startsWith(
        QStringLiteral("The test could not be stored: the database is in use by another program")));
    EXPECT_EQ(fx.prompts.lastMessage()->title, QStringLiteral("Database Error"));
    // After the rollback the same fields are accepted, so the failed attempt left nothing that
    // blocks a retry.
    ASSERT_TRUE(QSqlQuery(other.db()).exec(QStringLiteral("ROLLBACK")));
    EXPECT_EQ(rowCount(), 0);
    EXPECT_TRUE(naming.accept(f));
    EXPECT_EQ(rowCount(), 1);
}
