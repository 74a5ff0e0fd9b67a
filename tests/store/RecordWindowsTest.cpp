// The record windows of the File menu on a database file and on a server: Deleted Tests restores a test
// (asking for another name when its own is taken), the Audit Log narrows its rows by the fields above it,
// and renaming tells a taken or blank name and asks again.
#include "platform/RecordListWindow.h"
#include "store/AuditLog.h"
#include "store/DeletedTests.h"
#include "store/RecordViews.h"
#include "store/TestLibrary.h"
#include "store/frmRecords.h"
#include "tests/store/LibraryFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class RecordWindows : public EngineTest {};

QStringList column(const RecordListWindow &window, int c)
{
    QStringList out;
    for (int r = 0; r < window.table()->rowCount(); ++r)
        out << window.table()->item(r, c)->text();
    return out;
}

} // namespace

K7_ON_BOTH_ENGINES(RecordWindows);

TEST_P(RecordWindows, DeletedTestsRestoresAndAsksForAnotherNameWhenItsOwnIsTaken)
{
    LibraryFixture fx(GetParam());
    fx.addTest(1, "Kept", 2);
    fx.addTest(2, "Gone", 4);
    fx.addTest(3, "Gone too", 1);
    TestLibrary library(fx.db());
    ASSERT_EQ(library.deleteTest("Gone"), TestLibrary::DeleteOutcome::Deleted);
    ASSERT_EQ(library.deleteTest("Gone too"), TestLibrary::DeleteOutcome::Deleted);
    fx.addTest(7, "GONE", 1); // the name is taken again

    const auto window = frmRecords::deletedTests(fx.context);
    EXPECT_EQ(window->windowTitle(), "Deleted Tests");
    EXPECT_EQ(column(*window, 0), QStringList({"Gone too", "Gone"}));
    EXPECT_EQ(column(*window, 4), QStringList({"1", "4"}));
    for (const char *name : {"cmdRestore", "cmdRestoreAs", "cmdClose"})
        EXPECT_FALSE(window->findChild<QPushButton *>(name)->accessibleName().isEmpty()) << name;
    EXPECT_FALSE(window->table()->accessibleName().isEmpty());

    // "Gone": refused under its own name, then restored under the name typed.
    window->table()->selectRow(1);
    fx.prompts.inputAnswers = {QString("   "), QString("Gone (kept)")};
    window->findChild<QPushButton *>("cmdRestore")->click();
    ASSERT_GE(fx.prompts.records.size(), 4);
    EXPECT_EQ(fx.prompts.records[0].text, DeletedTests::nameTakenText("Gone"));
    EXPECT_EQ(fx.prompts.records[2].text, "Must input a test name.");
    EXPECT_EQ(fx.prompts.records.last().text, "The test Gone (kept) was restored with 4 readings.");
    EXPECT_EQ(library.readingCount(library.find("Gone (kept)")->testId), 4);
    EXPECT_EQ(column(*window, 0), QStringList({"Gone too"}));

    // Enter on the list restores the chosen one under its own name.
    fx.prompts.clear();
    window->show();
    window->table()->selectRow(0);
    window->table()->setFocus();
    QTest::keyClick(window->table(), Qt::Key_Return);
    EXPECT_TRUE(library.find("Gone too").has_value());
    EXPECT_EQ(window->table()->rowCount(), 0);
    EXPECT_FALSE(window->findChild<QPushButton *>("cmdRestore")->isEnabled());
}

TEST_P(RecordWindows, AuditLogNarrowsItsRowsByTheFieldsAbove)
{
    LibraryFixture fx(GetParam());
    TestLibrary library(fx.db());
    RelatedInfoRecord r;
    for (const char *name : {"Alpha", "Beta"}) {
        r.testName = name;
        ASSERT_TRUE(library.addTest(r).has_value());
    }
    ASSERT_EQ(library.deleteTest("Alpha"), TestLibrary::DeleteOutcome::Deleted);

    const auto window = frmRecords::auditLog(fx.context);
    EXPECT_EQ(column(*window, 3), QStringList({"test recorded", "test recorded", "test deleted"}));
    auto field = [&](const char *name) { return window->findChild<QLineEdit *>(name); };
    for (const char *name : {"txtFrom", "txtTo", "txtAction", "txtObject", "txtUser"})
        EXPECT_FALSE(field(name)->accessibleName().isEmpty()) << name;

    field("txtObject")->setText("alp");
    QTest::keyClick(field("txtObject"), Qt::Key_Return);
    EXPECT_EQ(column(*window, 3), QStringList({"test recorded", "test deleted"}));
    field("txtAction")->setText("test deleted");
    window->findChild<QPushButton *>("cmdShow")->click();
    EXPECT_EQ(column(*window, 5), QStringList({"Alpha"}));
    // Up to today (the whole day) keeps them; up to yesterday leaves none.
    field("txtTo")->setText(QDate::currentDate().toString(Qt::ISODate));
    window->refill();
    EXPECT_EQ(window->table()->rowCount(), 1);
    field("txtTo")->setText(QDate::currentDate().addDays(-1).toString(Qt::ISODate));
    window->refill();
    EXPECT_EQ(window->table()->rowCount(), 0);

    // A date that is none is told, and the rows stay as they were.
    field("txtTo")->clear();
    window->refill();
    field("txtFrom")->setText("last winter");
    window->refill();
    ASSERT_EQ(fx.prompts.records.size(), 1);
    EXPECT_EQ(fx.prompts.records[0].title, "Audit Log");
    EXPECT_EQ(window->table()->rowCount(), 1);
}

TEST_P(RecordWindows, RenameTellsABlankOrTakenNameAndAsksAgain)
{
    LibraryFixture fx(GetParam());
    fx.addTest(1, "Old", 1);
    fx.addTest(2, "Other", 1);
    TestLibrary library(fx.db());
    fx.prompts.inputAnswers = {QString(""), QString("OTHER"), QString("New 'name'")};
    EXPECT_EQ(RecordViews::renameTest(fx.prompts, library, 1, "Old"), QString("New 'name'"));
    QStringList titles;
    for (const PromptRecord &p : fx.prompts.records)
        titles << p.title;
    EXPECT_EQ(titles,
              QStringList({"Rename Test", "Blank Input Error.", "Rename Test", "Test Name Error.", "Rename Test"}));
    EXPECT_EQ(library.findById(1)->testName, "New 'name'");
    fx.prompts.clear();
    fx.prompts.inputAnswers = {std::nullopt};
    EXPECT_EQ(RecordViews::renameTest(fx.prompts, library, 1, "New 'name'"), std::nullopt);
    EXPECT_EQ(library.findById(1)->testName, "New 'name'");
}
