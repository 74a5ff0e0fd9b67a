// The program asked to end by the system (SIGTERM, SIGHUP) while a run records and another program holds
// the database's write lock: the real windows' start-up and ending path in a child process (the driver
// program beside this test), the lock held here by a second SQLite connection. What the instrument sent
// must all be found again: stored during the run, or in the recovery file the ending wrote, which is then
// imported, none twice.
#include "sequence/SequenceLibrary.h"
#include "store/Database.h"
#include "store/RecoveredTests.h"
#include "store/RecoveryFile.h"
#include "store/WaitingRecoveryFiles.h"
#include "tests/app/EndingRun.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

struct EndingCase {
    const char *name;
    int signal;
    int secondSignal; // sent while the program is saving; 0: none
};

void PrintTo(const EndingCase &c, std::ostream *os)
{
    *os << c.name;
}

// The driver's standard output, line by line, with blocking waits (no event loop runs in this test).
class DriverOutput {
public:
    explicit DriverOutput(QProcess &process) : process_(process) {}

    // The first line from now on that `accept` takes; empty after timeoutMs or when the driver ended.
    QString waitFor(const std::function<bool(const QString &)> &accept, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            while (process_.canReadLine()) {
                const QString line = QString::fromLocal8Bit(process_.readLine()).trimmed();
                seen_ << line;
                if (line.startsWith(QLatin1String("failed:")))
                    return {};
                if (accept(line))
                    return line;
            }
            const qint64 left = timeoutMs - timer.elapsed();
            if (left <= 0 || process_.state() == QProcess::NotRunning)
                return {};
            process_.waitForReadyRead(int(std::min<qint64>(left, 200)));
        }
    }

    std::string seen() const { return seen_.join(QStringLiteral(" | ")).toStdString(); }

private:
    QProcess &process_;
    QStringList seen_;
};

// "recorded <n> waiting <m>"
bool progress(const QString &line, qint64 *recorded, qint64 *waiting)
{
    static const QRegularExpression pattern(QStringLiteral("^recorded (\\d+) waiting (\\d+)$"));
    const QRegularExpressionMatch m = pattern.match(line);
    if (!m.hasMatch())
        return false;
    *recorded = m.captured(1).toLongLong();
    *waiting = m.captured(2).toLongLong();
    return true;
}

class ProgramEnding : public ::testing::TestWithParam<EndingCase> {
protected:
    void SetUp() override
    {
        // The database the program finds: the one short sequence, so the setup screen shows it.
        Database db;
        QString error;
        ASSERT_TRUE(db.open(dir.file(Database::defaultFileName()), &error)) << error.toStdString();
        SequenceLibrary(db.connection()).create(EndingRun::sequenceName(), 1, {{1, 600, 77, 600, 1}});
        // Recovery files go beside the database first; the home and temporary folders are the test's own.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("home")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("tmp")));
    }

    void TearDown() override
    {
        if (driver.state() != QProcess::NotRunning) {
            driver.kill();
            driver.waitForFinished(5000);
        }
    }

    QSqlQuery exec(const QString &sql)
    {
        QSqlQuery q(other.connection());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q;
    }

    qint64 scalar(const QString &sql)
    {
        QSqlQuery q = exec(sql);
        return q.next() ? q.value(0).toLongLong() : -1;
    }

    TempDir dir;
    QProcess driver;
    Database other; // the second program, which holds the write lock
};

} // namespace

TEST_P(ProgramEnding, EveryReadingIsStoredOrRecoveredAndImportedOnce)
{
    const EndingCase c = GetParam();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir.file(QStringLiteral("home")));
    env.insert(QStringLiteral("TMPDIR"), dir.file(QStringLiteral("tmp")));
    driver.setProcessEnvironment(env);
    driver.setWorkingDirectory(dir.path());
    driver.start(QStringLiteral(K7100_ENDING_DRIVER), {});
    ASSERT_TRUE(driver.waitForStarted(10000)) << driver.errorString().toStdString();
    DriverOutput out(driver);

    ASSERT_FALSE(out.waitFor([](const QString &l) { return l == EndingRun::runningLine(); }, 30000).isEmpty())
        << out.seen();
    // Some readings stored first, so that the run's rows and the recovered ones must fit together. The
    // recording's writer stores them on its own thread, shortly after the tick handed them over.
    qint64 recorded = 0;
    qint64 waiting = 0;
    ASSERT_FALSE(
        out.waitFor([&](const QString &l) { return progress(l, &recorded, &waiting) && recorded > 0 && waiting == 0; },
                    10000)
            .isEmpty())
        << out.seen();
    ASSERT_EQ(waiting, 0) << out.seen();

    QString error;
    ASSERT_TRUE(other.open(dir.file(Database::defaultFileName()), &error)) << error.toStdString();
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    ASSERT_FALSE(
        out.waitFor(
               [&](const QString &l) { return progress(l, &recorded, &waiting) && recorded == EndingRun::kReadings; },
               15000)
            .isEmpty())
        << out.seen();
    ASSERT_GT(waiting, 0) << out.seen();
    const qint64 storedBefore = recorded - waiting;

    ASSERT_EQ(::kill(pid_t(driver.processId()), c.signal), 0);
    if (c.secondSignal != 0) {
        QThread::msleep(500); // well inside the saving, which waits for the database for seconds
        ASSERT_EQ(::kill(pid_t(driver.processId()), c.secondSignal), 0);
    }
    ASSERT_TRUE(driver.waitForFinished(30000)) << "the program did not end";
    const QString errors = QString::fromLocal8Bit(driver.readAllStandardError());
    EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(driver.exitCode(), 0) << errors.toStdString();
    exec(QStringLiteral("ROLLBACK"));

    // What the program said went to its error output, one line, instead of a box nobody would close.
    EXPECT_TRUE(errors.contains(QStringLiteral("asked to end (%1)").arg(c.name))) << errors.toStdString();
    // Every window (the setup and real-time screens too) was gone before the database closed.
    EXPECT_FALSE(errors.contains(QStringLiteral("removeDatabase"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QRegularExpression(QStringLiteral("\\n[^\\n]*: %1 readings of the test %2 could not be "
                                                                  "stored in the database: [^\\n]*Import Recovered")
                                                       .arg(waiting)
                                                       .arg(EndingRun::testName()))))
        << errors.toStdString();

    const qint64 testId = [&] {
        QSqlQuery q(other.connection());
        q.prepare(QStringLiteral("SELECT TestId FROM RelatedInfo WHERE TestName = ?"));
        q.addBindValue(EndingRun::testName());
        return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
    }();
    ASSERT_GT(testId, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM TestResult WHERE TestId = %1").arg(testId)), storedBefore);

    const QStringList files = QDir(dir.path()).entryList({WaitingRecoveryFiles::namePattern()}, QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(QStringLiteral(", ")).toStdString();
    const QString file = dir.file(files.first());
    EXPECT_EQ(WaitingRecoveryFiles::find(other.connection(), RecoveryFile::foldersFor(other.path())),
              QStringList{file});
    const std::optional<RecoveredTest> recovered = RecoveryFile::read(file, &error);
    ASSERT_TRUE(recovered) << error.toStdString();
    EXPECT_EQ(recovered->points.size(), waiting);

    const RecoveredTests::Outcome outcome = RecoveredTests::restore(other.connection(), *recovered);
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.kind, RecoveredTests::Outcome::Kind::AddedToTest);
    EXPECT_EQ(outcome.added, waiting);
    EXPECT_EQ(outcome.alreadyStored, 0);

    // Every reading the instrument sent, each once, one a second from the first on.
    const QString ofTest = QStringLiteral(" FROM TestResult WHERE TestId = %1").arg(testId);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*)") + ofTest), EndingRun::kReadings);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT StepNo, Time") + ofTest + ")"),
              EndingRun::kReadings);
    EXPECT_EQ(scalar(QStringLiteral("SELECT max(Time) - min(Time) + 1") + ofTest), EndingRun::kReadings);
    EXPECT_TRUE(WaitingRecoveryFiles::find(other.connection(), RecoveryFile::foldersFor(other.path())).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramEnding,
                         ::testing::Values(EndingCase{"SIGTERM", SIGTERM, 0},
                                           // a logout, then the service manager's own request while saving
                                           EndingCase{"SIGHUP", SIGHUP, SIGTERM}),
                         [](const auto &tested) { return std::string(tested.param.name); });
