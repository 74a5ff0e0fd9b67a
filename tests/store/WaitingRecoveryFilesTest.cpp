// Which recovery files still hold readings the database lacks: read back from real files in real folders
// against a real database, by the rule an import follows (the same step and time are the same reading).
#include "store/WaitingRecoveryFiles.h"
#include "store/RecoveredTests.h"
#include "store/RecoveryFile.h"
#include "store/StoredPoints.h"
#include "tests/store/LibraryFixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TestPoint point(qint64 step, double time)
{
    return TestPoint{step, time, 120, 600, 80 + time, 0, 1};
}

} // namespace

TEST(WaitingRecoveryFiles, FilesWhoseReadingsAreNotAllStoredAreFoundOnce)
{
    LibraryFixture fx;
    fx.addTest(7, "Mud 7", 0);
    ASSERT_TRUE(StoredPoints::insert(fx.db(), 7, {point(1, 1), point(1, 2)}));
    // A file imported when its test was gone: the points now live in a new test of the file's name.
    fx.addTest(12, "Mud 11", 0);
    ASSERT_TRUE(StoredPoints::insert(fx.db(), 12, {point(1, 1)}));

    const QString first = fx.dir.file("first");
    const QString second = fx.dir.file("second");
    ASSERT_TRUE(QDir().mkpath(first));
    ASSERT_TRUE(QDir().mkpath(second));

    struct Case {
        const char *name;
        const char *folder;
        int testId;
        const char *testName;
        TestPoints points;
        bool waiting;
    };
    const Case cases[] = {
        {"none of its readings stored", "first", 7, "Mud 7", {point(1, 3), point(1, 4)}, true},
        {"all stored (imported)", "first", 7, "Mud 7", {point(1, 1), point(1, 2)}, false},
        {"one of two stored", "second", 7, "Mud 7", {point(1, 2), point(1, 3)}, true},
        {"the same time of another step", "second", 7, "Mud 7", {point(2, 1)}, true},
        {"its test is gone", "second", 9, "Mud 9", {point(1, 1)}, true},
        {"its id names another test now", "second", 12, "Mud 12", {point(1, 1)}, true},
        {"imported as a new test of its name", "first", 11, "Mud 11", {point(1, 1)}, false},
    };
    QStringList expected[2];
    QDateTime when(QDate(2026, 3, 1), QTime(8, 0, 0));
    for (const Case &c : cases) {
        RecoveredTest test;
        test.info.testId = c.testId;
        test.info.testName = QString::fromUtf8(c.testName);
        test.reason = QStringLiteral("the database is busy");
        test.points = c.points;
        const bool inFirst = QByteArray(c.folder) == "first";
        when = when.addSecs(1);
        const QString path = RecoveryFile::write(test, {inFirst ? first : second}, when);
        ASSERT_FALSE(path.isEmpty()) << c.name;
        if (c.waiting)
            expected[inFirst ? 0 : 1] << path;
    }
    // Neither a file of that name that is no recovery file nor a recovery file under another name.
    QFile junk(QDir(first).filePath("K7100 recovered - notes.csv"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("StepNo,Time\n1,2\n");
    junk.close();
    ASSERT_TRUE(QFile::copy(expected[0].first(), QDir(first).filePath("copy of a recovery file.csv")));

    expected[0].sort();
    expected[1].sort();
    EXPECT_EQ(WaitingRecoveryFiles::find(fx.db(), {first, second, first + "/", "", fx.dir.file("missing")}),
              expected[0] + expected[1])
        << "in the order of the folders, each folder once";
    EXPECT_EQ(fx.count("SELECT count(*) FROM TestResult"), 3) << "only read";
}

TEST(WaitingRecoveryFiles, AFileIsNoLongerWaitingOnceImported)
{
    LibraryFixture fx;
    fx.addTest(3, "Mud 3", 0);
    ASSERT_TRUE(StoredPoints::insert(fx.db(), 3, {point(1, 1)}));
    RecoveredTest test;
    test.info.testId = 3;
    test.info.testName = QStringLiteral("Mud 3");
    test.points = {point(1, 2), point(1, 3)};
    const QString path = RecoveryFile::write(test, {fx.dir.path()}, QDateTime::currentDateTime());
    ASSERT_EQ(WaitingRecoveryFiles::find(fx.db(), {fx.dir.path()}), QStringList{path});
    ASSERT_TRUE(RecoveredTests::restore(fx.db(), *RecoveryFile::read(path)).ok());
    EXPECT_TRUE(WaitingRecoveryFiles::find(fx.db(), {fx.dir.path()}).isEmpty());
}
