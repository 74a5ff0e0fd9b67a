// Real-time runs on the simulated instrument while the database does not answer, and a run renamed in the
// middle (Save Result As): the serial line is read every tick whatever the database does, and every reading
// ends up stored once, in order, under the test it was taken for.
#include "platform/ChartModel.h"
#include "store/Connection.h"
#include "tests/integration/SimulatedBench.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The reads of the serial line a session made: when (real milliseconds) and how many messages each brought.
struct LineReads {
    explicit LineReads(RealTimeSession &session)
    {
        clock.start();
        QObject::connect(&session, &RealTimeSession::lineRead, &session,
                         [this](int messages) { reads << qMakePair(clock.elapsed(), messages); });
    }
    qint64 messagesSince(qsizetype read) const
    {
        qint64 n = 0;
        for (qsizetype i = read; i < reads.size(); ++i)
            n += reads[i].second;
        return n;
    }
    qint64 largestGapMs() const
    {
        qint64 gap = 0;
        for (qsizetype i = 1; i < reads.size(); ++i)
            gap = std::max(gap, reads[i].first - reads[i - 1].first);
        return gap;
    }
    QElapsedTimer clock;
    QList<QPair<qint64, int>> reads;
};

QStringList recoveryFiles(const QString &dbPath)
{
    return QFileInfo(dbPath).dir().entryList({QStringLiteral("K7100 recovered - *.csv")}, QDir::Files);
}

// Another program that keeps the database from taking writes until released: a second connection to the
// file holding its write lock, or the whole server stopped (SIGSTOP) as behind a network fault.
class Stall {
public:
    virtual ~Stall() = default;
    virtual bool begin() = 0;
    virtual void end() = 0;
};

class FileLock : public Stall {
public:
    explicit FileLock(QString path) : path_(std::move(path)) {}
    bool begin() override
    {
        // Waits for the recording's own short transactions, which run on its thread meanwhile.
        QSqlQuery q(other_.open(path_, 2000) ? other_.db() : QSqlDatabase());
        return q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    void end() override { QSqlQuery(other_.db()).exec(QStringLiteral("ROLLBACK")); }

private:
    QString path_;
    Connection other_;
};

class FrozenServer : public Stall {
public:
    explicit FrozenServer(PostgresServer &server) : server_(server) {}
    ~FrozenServer() override
    {
        end();
        if (guard_.joinable())
            guard_.join();
    }
    bool begin() override
    {
        if (!server_.freeze())
            return false;
        // Should the run not go on while the server is stopped (its tick waiting on the server), nothing on
        // this thread would ever wake it: the server is let go after a while from another thread.
        guard_ = std::thread([this] {
            for (int i = 0; i < 100 && !ended_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!ended_)
                thawedByGuard = true;
            end();
        });
        return true;
    }
    void end() override
    {
        if (!ended_.exchange(true))
            server_.thaw();
    }
    std::atomic<bool> thawedByGuard{false};

private:
    PostgresServer &server_;
    std::thread guard_;
    std::atomic<bool> ended_{false};
};

} // namespace

TEST(RealTimeWriterOnSimulator, DatabaseStalledMidRun_TheLineIsReadEveryTickAndEveryReadingIsStoredOnceInOrder)
{
    struct Case {
        const char *name;
        bool server;
    };
    for (const Case c : {Case{"a second connection holds the file's write lock", false},
                         Case{"the database server is stopped with SIGSTOP", true}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        PostgresServer *server = nullptr;
        QString location = dir.file(Database::defaultFileName());
        if (c.server) {
            QString error;
            server = PostgresServer::shared(&error);
            ASSERT_NE(server, nullptr) << error.toStdString();
            location = PostgresServer::newTestDatabase();
        }
        SimulatedBench bench(location);
        ASSERT_TRUE(bench.ok) << bench.lastError.toStdString();
        const QList<Step> steps = {{300, 120, 300, 1}}; // 15 s at twenty times the pace
        ASSERT_TRUE(bench.addSequence(QStringLiteral("Long"), steps));
        ChartModel chart;
        RealTimeSession session(bench.ctx, chart);
        ASSERT_TRUE(bench.prepare(QStringLiteral("Long"), QStringLiteral("Stalled run"), session));
        const int testId = bench.namedTestId;
        std::unique_ptr<Stall> stall;
        if (server)
            stall = std::make_unique<FrozenServer>(*server);
        else
            stall = std::make_unique<FileLock>(bench.db.path());
        LineReads reads(session);
        SimulatedBench::start(session);
        ASSERT_TRUE(session.isRunning());

        // Once readings are stored the database stalls; it is let go when the session has read sixty
        // simulated seconds of readings (three real ones) meanwhile, which it only can if its ticks go on.
        qsizetype stallRead = -1;
        qint64 storedAtStall = 0;
        qsizetype mostWaiting = 0;
        bool released = false;
        bench.run(session, 40000, [&] {
            mostWaiting = std::max(mostWaiting, session.waitingCount());
            if (stallRead < 0 && session.storedCount() >= 10) {
                ASSERT_TRUE(stall->begin());
                stallRead = reads.reads.size();
                storedAtStall = session.storedCount() + session.waitingCount(); // handed over before it
            } else if (stallRead >= 0 && !released && reads.messagesSince(stallRead) >= 60) {
                EXPECT_LE(session.storedCount(), storedAtStall) << "nothing was stored while the database stalled";
                stall->end();
                released = true;
            }
        });
        if (auto *frozen = dynamic_cast<FrozenServer *>(stall.get())) {
            stall->end();
            EXPECT_FALSE(frozen->thawedByGuard) << "the run stood still while the server was stopped";
        }
        stall.reset();
        RecordProperty(c.server ? "server_largest_read_gap_ms" : "file_largest_read_gap_ms", int(reads.largestGapMs()));
        EXPECT_TRUE(released) << "the line was read on while the database stalled";
        EXPECT_FALSE(session.isRunning());
        EXPECT_GE(mostWaiting, 60);
        EXPECT_EQ(session.elapsedCount(), 300);
        EXPECT_EQ(storedPoints(bench.db.connection(), testId), expectedPoints(steps));
        EXPECT_EQ(bench.prompts.messageTexts(), QStringList{RealTimeSession::finishedText()});
        EXPECT_LE(bench.prompts.noticeTexts().size(), 1);
        if (!server) {
            EXPECT_TRUE(recoveryFiles(bench.db.path()).isEmpty());
        }
    }
}

TEST(RealTimeWriterOnSimulator, SaveResultAsDuringARun_ReadingsBeforeAndAfterLandInTheirOwnTests)
{
    TempDir dir;
    SimulatedBench bench(dir.file(Database::defaultFileName()));
    ASSERT_TRUE(bench.ok) << bench.lastError.toStdString();
    const QList<Step> steps = {{60, 120, 300, 1}, {40, 150, 600, 2}};
    ASSERT_TRUE(bench.addSequence(QStringLiteral("Two steps"), steps));
    ChartModel chart;
    RealTimeSession session(bench.ctx, chart);
    ASSERT_TRUE(bench.prepare(QStringLiteral("Two steps"), QStringLiteral("First"), session));
    const int firstId = bench.namedTestId;
    SimulatedBench::start(session);
    ASSERT_TRUE(session.isRunning());

    // Save Result As in the middle of the run, with a custom rotor-bob for the new test.
    int secondId = 0;
    bench.run(session, 20000, [&] {
        if (secondId != 0 || session.elapsedCount() < 30)
            return;
        TestLibrary library(bench.db.connection());
        RealTimeNaming naming(bench.prompts, bench.clock, library);
        naming.load();
        naming.chooseCustom(true);
        RealTimeNamingFields fields{QStringLiteral("Second"), QString(), QString(),
                                    QStringLiteral("Lab"),    QString(), QStringLiteral("1.5"),
                                    QStringLiteral("1.2345")};
        ASSERT_TRUE(naming.accept(fields)) << bench.prompts.messageTexts().join(" | ").toStdString();
        session.setNamed(naming.answer());
        secondId = naming.testId();
        EXPECT_EQ(session.testId(), secondId);
        EXPECT_EQ(session.testName(), QStringLiteral("Second"));
    });
    ASSERT_NE(secondId, 0);
    EXPECT_FALSE(session.isRunning());
    EXPECT_EQ(bench.prompts.messageTexts(), QStringList{RealTimeSession::finishedText()});
    EXPECT_TRUE(recoveryFiles(bench.db.path()).isEmpty());

    // Together the two tests hold every point the record rates call for, once, in order, none under the
    // wrong test: the first test's with the table's rotor-bob, the second's with the custom factor.
    const QList<QPair<int, int>> first = storedPoints(bench.db.connection(), firstId);
    const QList<QPair<int, int>> second = storedPoints(bench.db.connection(), secondId);
    EXPECT_GE(first.size(), 20);
    EXPECT_FALSE(second.isEmpty());
    EXPECT_EQ(first + second, expectedPoints(steps));
    QSqlQuery q(bench.db.connection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT TestId, MIN(Rbfactor), MAX(Rbfactor), COUNT(*) FROM TestResult "
                                      "GROUP BY TestId ORDER BY TestId")));
    QList<QList<int>> byTest;
    while (q.next())
        byTest << QList<int>{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
    EXPECT_EQ(byTest,
              (QList<QList<int>>{{firstId, 1, 1, int(first.size())}, {secondId, 1234, 1234, int(second.size())}}));
    // Neither test is claimed any more: both writers have ended.
    TestLibrary library(bench.db.connection());
    EXPECT_EQ(library.deleteTest(QStringLiteral("First")), TestLibrary::DeleteOutcome::Deleted);
    EXPECT_EQ(library.deleteTest(QStringLiteral("Second")), TestLibrary::DeleteOutcome::Deleted);
}
