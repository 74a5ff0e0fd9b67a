/*
 * Finds the recovery files whose readings are not all in the database yet. find walks each folder
 * once, reads every file matching namePattern through RecoveryFile::read, and keeps a file when
 * allStored finds one of its (StepNo, Time) pairs absent from the stored test. storedTestOf
 * chooses that test: the file's TestId while that test still has the file's name (letter case
 * ignored), otherwise the first test with the file's name. Nothing is written.
 */
#include "store/WaitingRecoveryFiles.h"

#include "store/RecoveryFile.h"
#include "store/StoredPoints.h"
#include "store/TestLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QPair>
#include <QSet>

namespace WaitingRecoveryFiles {

namespace {

// The stored test an import would add the points to; 0 when there is none.
qint64 storedTestOf(const QSqlDatabase &db, const RecoveredTest &test)
{
    // A TestId counts only while its name still matches: if id 5 now holds "Run B" and the file
    // names "Run A", the name lookup below decides instead.
    if (test.info.testId > 0) {
        QSqlError error;
        const std::optional<QString> name = StoredPoints::testName(db, test.info.testId, &error);
        if (name && name->compare(test.info.testName, Qt::CaseInsensitive) == 0)
            return test.info.testId;
    }
    // An import that found the test gone stored the points as a new test under the file's name.
    const std::optional<RelatedInfoRecord> byName = TestLibrary(db).find(test.info.testName);
    return byName ? byName->testId : 0;
}

bool allStored(const QSqlDatabase &db, const RecoveredTest &test)
{
    // With no matching test, a file without points counts as stored and a file with any point is
    // waiting.
    const qint64 testId = storedTestOf(db, test);
    if (testId <= 0)
        return test.points.isEmpty();
    QSqlError error;
    const TestPoints stored = StoredPoints::read(db, testId, &error);
    // A read error makes the file count as waiting, so it is listed rather than hidden.
    if (error.isValid() && error.type() != QSqlError::NoError)
        return false;
    // Points match only on the exact pair, and time is a double compared exactly: a stored 30.0
    // does not match a file's 30.0001.
    QSet<QPair<qint64, double>> present;
    for (const TestPoint &p : stored)
        present.insert({p.stepNo, p.time});
    for (const TestPoint &p : test.points) {
        if (!present.contains({p.stepNo, p.time}))
            return false;
    }
    return true;
}

} // namespace

QString namePattern()
{
    return QStringLiteral("K7100 recovered - *.csv");
}

QStringList find(const QSqlDatabase &db, const QStringList &folders)
{
    QStringList waiting;
    QSet<QString> seen;
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        // canonicalFilePath is empty for a folder that does not exist, so such a folder is
        // skipped; two spellings of one folder collapse to one entry and its files are listed
        // once.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical))
            continue;
        seen.insert(canonical);
        const QDir dir(canonical);
        const QStringList names = dir.entryList({namePattern()}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString &name : names) {
            const QString path = dir.filePath(name);
            // A file that RecoveryFile::read cannot parse gives nullopt and is left out.
            const std::optional<RecoveredTest> test = RecoveryFile::read(path);
            if (test && !allStored(db, *test))
                waiting << path;
        }
    }
    return waiting;
}

} // namespace WaitingRecoveryFiles
