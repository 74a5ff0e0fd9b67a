/*
 * Drives RelatedInfoEntry, the new-test and edit-test entry, through a harness. The harness gives
 * it scripted prompts, the virtual clock, a test library and a US English locale on a scratch
 * database. Each test fills the fields and calls accept, or load first when editing. It then
 * checks three things: the returned verdict, the prompts shown, and what the database and answer()
 * hold afterwards. accept can rewrite the fields it is given, so tests pass a copy and inspect it
 * after.
 */
#include "store/RelatedInfoEntry.h"
#include "tests/store/LibraryFixture.h"

#include <gtest/gtest.h>

namespace {

// The entry for a new test, or (with a name) for the open test of that name.
struct EntryHarness {
    // An empty name makes the subject a new test. The US locale makes typed dates read month
    // first.
    explicit EntryHarness(const QString &openTest = {})
        : entry{RelatedInfoSubject{openTest.isEmpty(), openTest}, fx.prompts, fx.clock, library,
                QLocale(QLocale::English, QLocale::UnitedStates)}
    {}
    // The members are built in declaration order. fx and library must come before entry, whose
    // initializer takes fx.prompts, fx.clock and library.
    LibraryFixture fx;
    TestLibrary library{fx.db()};
    RelatedInfoEntry entry;
    const RelatedInfoAnswer &answer() const { return entry.answer(); }
};

} // namespace

TEST(RelatedInfoEntry, NewTestRefusalsStoreNothingAndKeepTheDialogOpen)
{
    struct Refusal {
        const char *label;
        RelatedInfoFields fields;
        const char *text;
        const char *title;
    };
    // The date refusal has no exact text, so its message is checked by what it contains.
    const Refusal cases[] = {
        {"blank name", {"   ", "m", "", "", ""}, "Must input a test name.", "Blank Input Error."},
        {"name in other case",
         {"FIRST test", "m", "", "", ""},
         "Duplicated test name. Please enter a new test name.",
         "Test Name Error."},
        {"sample time no date", {"new", "m", "tomorrow-ish", "", ""}, nullptr, "Sample Time Error."},
    };
    for (const Refusal &c : cases) {
        // A fresh harness per case means each one starts with exactly the one stored test added
        // below.
        EntryHarness h;
        h.fx.addTest(1, "First Test");
        RelatedInfoFields fields = c.fields;
        EXPECT_FALSE(h.entry.accept(fields)) << c.label;
        EXPECT_TRUE(h.answer().RelatedOk) << c.label; // OK was pressed, even though refused
        ASSERT_NE(h.fx.prompts.lastMessage(), nullptr) << c.label;
        if (c.text)
            EXPECT_EQ(h.fx.prompts.lastMessage()->text, c.text) << c.label;
        else
            EXPECT_TRUE(h.fx.prompts.lastMessage()->text.contains("\"tomorrow-ish\" is not a date")) << c.label;
        EXPECT_EQ(h.fx.prompts.lastMessage()->title, c.title) << c.label;
        // Only the "First Test" row is present, so a refusal wrote nothing.
        EXPECT_EQ(h.fx.count("SELECT count(*) FROM RelatedInfo"), 1) << c.label;
        EXPECT_EQ(h.answer().NewTestId, 0) << c.label;
        EXPECT_EQ(h.answer().testName, "") << c.label;
    }
}

TEST(RelatedInfoEntry, NewTestGetsTheNextIdAndDefaults)
{
    EntryHarness h;
    // With id 6 stored, the new test is expected to get 7.
    h.fx.addTest(6, "older");
    // The surrounding spaces are expected to be trimmed, while the quotes and apostrophe are kept
    // as typed.
    RelatedInfoFields fields{" Run \"7\" it's ", "", "", "Acme", "notes"};
    ASSERT_TRUE(h.entry.accept(fields));
    EXPECT_TRUE(h.fx.prompts.records.isEmpty());
    EXPECT_TRUE(h.answer().RelatedOk);
    EXPECT_EQ(h.answer().NewTestId, 7);
    EXPECT_EQ(h.answer().testName, "Run \"7\" it's");
    // The dialog answers; nothing of the program's state is its to change.
    EXPECT_TRUE(h.fx.state.NewTestMode);
    EXPECT_EQ(h.fx.state.CurrentTestName, "");
    // Blank mud id and sample time come back filled in the caller's fields: "N/A" and the clock's
    // current time.
    EXPECT_EQ(fields.mudId, "N/A");
    // The virtual clock stands at 2026-01-15 09:00:00 + 1000 s.
    EXPECT_EQ(fields.sampleTime, "2026-01-15 09:16:40");
    EXPECT_EQ(h.answer().fields.mudId, "N/A");
    EXPECT_EQ(h.answer().fields.sampleTime, "2026-01-15 09:16:40");
    EXPECT_EQ(h.answer().fields.companyName, "Acme");
    // The stored form separates date and time with T, while the shown form uses a space.
    EXPECT_EQ(h.fx.value("SELECT SampleTime FROM RelatedInfo WHERE TestId = 7").toString(), "2026-01-15T09:16:40");
    EXPECT_EQ(h.fx.value("SELECT TestName FROM RelatedInfo WHERE TestId = 7").toString(), "Run \"7\" it's");
    EXPECT_EQ(h.fx.value("SELECT \"Desc\" FROM RelatedInfo WHERE TestId = 7").toString(), "notes");
}

TEST(RelatedInfoEntry, FirstTestOfAnEmptyTableIsNumberOneAndTypedTimeIsParsed)
{
    EntryHarness h;
    // In the US locale 5/6/2024 is May 6, and 7:08 PM becomes 19:08.
    RelatedInfoFields fields{"one", "F1", "5/6/2024 7:08 PM", "", ""};
    ASSERT_TRUE(h.entry.accept(fields));
    EXPECT_EQ(h.answer().NewTestId, 1);
    EXPECT_EQ(fields.sampleTime, "2024-05-06 19:08:00");
    EXPECT_EQ(h.fx.value("SELECT SampleTime FROM RelatedInfo").toString(), "2024-05-06T19:08:00");
}

TEST(RelatedInfoEntry, EditingTheOpenTestRewritesItsFieldsAndANewNameRenamesIt)
{
    // The subject is named in lower case while the row is "Open One", so load must match without
    // regard to case.
    EntryHarness h(QStringLiteral("open one"));
    h.fx.addTest(3, "Open One", 1, "M-3", "2024-01-05T10:00:00", "Acme", "old");
    const RelatedInfoEntry::Loaded loaded = h.entry.load();
    EXPECT_EQ(loaded.fields.testName, "Open One");
    EXPECT_EQ(loaded.fields.mudId, "M-3");
    // The stored T form is loaded in the shown form with a space.
    EXPECT_EQ(loaded.fields.sampleTime, "2024-01-05 10:00:00");
    EXPECT_EQ(loaded.fields.desc, "old");

    RelatedInfoFields fields = loaded.fields;
    fields.desc = "new notes";
    // On an edit a blank mud id is stored blank (checked below), unlike the "N/A" a new test gets.
    fields.mudId = "";
    ASSERT_TRUE(h.entry.accept(fields));
    EXPECT_EQ(h.fx.value("SELECT TestName FROM RelatedInfo WHERE TestId = 3").toString(), "Open One");
    EXPECT_EQ(h.fx.value("SELECT \"Desc\" FROM RelatedInfo WHERE TestId = 3").toString(), "new notes");
    EXPECT_EQ(h.fx.value("SELECT MudId FROM RelatedInfo WHERE TestId = 3").toString(), "");
    EXPECT_EQ(h.fx.count("SELECT count(*) FROM RelatedInfo"), 1);
    EXPECT_EQ(h.answer().testName, "Open One");
    EXPECT_EQ(h.answer().NewTestId, 0);
    // An unchanged name leaves renamedFrom empty and writes no rename audit row.
    EXPECT_EQ(h.answer().renamedFrom, QString()) << "the name was kept";
    EXPECT_EQ(h.fx.count("SELECT count(*) FROM AuditLog WHERE Action = 'test renamed'"), 0);
}

// A name typed over the open test's own renames it, checked like a new test's name, with an audit row.
TEST(RelatedInfoEntry, ANewNameRenamesTheOpenTestUnlessAnotherTestHasIt)
{
    struct Case {
        const char *typed;
        bool renamed;
        const char *storedAfter;
    };
    const Case cases[] = {
        {"Mud 7 hot rolled", true, "Mud 7 hot rolled"},
        {"OPEN ONE", true, "OPEN ONE"},    // its own name in another case
        {"other TEST", false, "Open One"}, // another test's name in any case is refused
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from the same two stored tests, so refusals and renames do not carry
        // over.
        EntryHarness h(QStringLiteral("open one"));
        h.fx.addTest(3, "Open One", 1, "M-3", "2024-01-05T10:00:00", "Acme", "old");
        h.fx.addTest(4, "Other Test", 1, "M-4", "2024-01-05T10:00:00", "Acme", "");
        RelatedInfoFields fields = h.entry.load().fields;
        fields.testName = QString::fromUtf8(c.typed);
        fields.desc = "notes";
        EXPECT_EQ(h.entry.accept(fields), c.renamed);
        EXPECT_EQ(h.fx.value("SELECT TestName FROM RelatedInfo WHERE TestId = 3").toString(), c.storedAfter);
        EXPECT_EQ(h.fx.count("SELECT count(*) FROM AuditLog WHERE Action = 'test renamed' AND ObjectId = 3"),
                  c.renamed ? 1 : 0);
        if (c.renamed) {
            EXPECT_EQ(h.answer().renamedFrom, "Open One");
            EXPECT_EQ(h.answer().editedTestId, 3);
            EXPECT_EQ(h.answer().testName, QString::fromUtf8(c.typed));
            EXPECT_EQ(h.fx.value("SELECT \"Desc\" FROM RelatedInfo WHERE TestId = 3").toString(), "notes");
            EXPECT_TRUE(h.fx.prompts.records.isEmpty());
        } else {
            ASSERT_EQ(h.fx.prompts.messageTexts().size(), 1);
            EXPECT_EQ(h.fx.prompts.messageTexts()[0], "Duplicated test name. Please enter a new test name.");
            EXPECT_EQ(h.fx.value("SELECT \"Desc\" FROM RelatedInfo WHERE TestId = 3").toString(), "old")
                << "a refused name stores nothing";
        }
    }
}

TEST(RelatedInfoEntry, EditingAMissingRowStoresNothingAndCloses)
{
    // No stored test has this name, so load finds nothing.
    EntryHarness h(QStringLiteral("deleted meanwhile"));
    h.fx.addTest(3, "other", 1, "M", "2024-01-05T10:00:00", "Acme", "keep");
    const RelatedInfoEntry::Loaded loaded = h.entry.load();
    EXPECT_TRUE(loaded.fields.testName.isEmpty());
    RelatedInfoFields fields{"other", "x", "", "y", "changed"};
    // accept still returns true, so the dialog closes, yet the other row keeps its fields. The
    // answer carries the typed fields all the same.
    EXPECT_TRUE(h.entry.accept(fields));
    EXPECT_EQ(h.fx.value("SELECT \"Desc\" FROM RelatedInfo WHERE TestId = 3").toString(), "keep");
    EXPECT_EQ(h.fx.count("SELECT count(*) FROM RelatedInfo"), 1);
    EXPECT_EQ(h.answer().fields.mudId, "x");
}

TEST(RelatedInfoEntry, CancelClearsRelatedOk)
{
    EntryHarness h;
    // All-blank fields are refused like a blank name, and RelatedOk stays set until cancel clears
    // it.
    RelatedInfoFields fields{"", "", "", "", ""};
    EXPECT_FALSE(h.entry.accept(fields));
    EXPECT_TRUE(h.answer().RelatedOk);
    h.entry.cancel();
    EXPECT_FALSE(h.answer().RelatedOk);
}
