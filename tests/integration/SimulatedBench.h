#pragma once
// The program, the database and the simulated instrument on one pseudo-terminal, at twenty times the real
// pace on both sides of the line: a sequence of steps stored and sent, a test named as the naming dialog
// names it, and a run ticked once a simulated second; with the points the record rates call for and the
// points the database holds.
#include "link/SequenceDownload.h"
#include "realtime/RealTimeNaming.h"
#include "realtime/RealTimeSession.h"
#include "store/Database.h"
#include "store/SqlDialect.h"
#include "store/TestLibrary.h"
#include "tests/integration/RealTimeScaledClock.h"
#include "tests/integration/SimulatedLine.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>

inline constexpr double kRate = 20.0; // simulated seconds per real second, on both sides of the line

struct Step {
    int seconds;
    int temperatureF;
    double rpm;
    int recordRate;
};

// The program, the database and the simulated instrument on one pseudo-terminal.
class SimulatedBench {
public:
    // failures: simulator failure modes ("quiet-after=10:15", ...).
    // rate: simulated seconds per real second (1 runs in real time).
    explicit SimulatedBench(const QString &dbPath, const QStringList &failures = {}, double rate = kRate)
        : clock(rate), line(options(failures, rate), clock)
    {
        QString error;
        ok = line.ok && db.open(dbPath, &error);
        lastError = line.ok ? error : line.error;
        ctx.database = &db;
    }

    static SimulatorOptions options(const QStringList &failures, double rate = kRate)
    {
        SimulatorOptions o;
        o.rate = rate;
        o.heaterTimeConstant = 0.0;
        o.failures.splitDelayMs = 300; // each message arrives in two pieces, often in different ticks
        for (const QString &f : failures)
            EXPECT_TRUE(o.failures.add(f).isEmpty()) << f.toStdString();
        return o;
    }

    bool addSequence(const QString &name, const QList<Step> &steps)
    {
        QSqlQuery q(db.connection());
        q.prepare(QStringLiteral("INSERT INTO SequenceName (SequenceId, SequenceName, Rbfactor) VALUES (1, ?, 1)"));
        q.addBindValue(name);
        if (!q.exec())
            return false;
        int n = 1;
        for (const Step &s : steps) {
            q.prepare(QStringLiteral("INSERT INTO SequenceSetup VALUES (1, ?, ?, ?, ?, ?)"));
            for (const QVariant &v : {QVariant(n++), QVariant(s.seconds), QVariant(s.temperatureF), QVariant(s.rpm),
                                      QVariant(s.recordRate)})
                q.addBindValue(v);
            if (!q.exec())
                return false;
        }
        state.CurrentSequence = name;
        return true;
    }

    // Sends the sequence and names the test; true when the instrument holds the steps and the test is named.
    bool prepare(const QString &sequence, const QString &testName, RealTimeSession &session)
    {
        SequenceDownload download(ctx, progress, sequence, 1);
        if (runOnEventLoop(download) != true)
            return false;
        if (!QTest::qWaitFor([&] { return host->simulator().downloadsReceived() == 1; }, 5000))
            return false;
        TestLibrary library(db.connection());
        RealTimeNaming naming(prompts, clock, library);
        naming.load();
        RealTimeNamingFields fields{testName,  QString(), QString(), QStringLiteral("Lab"),
                                    QString(), QString(), QString()};
        if (!naming.accept(fields))
            return false;
        session.load();
        session.setNamed(naming.answer());
        namedTestId = naming.testId();
        return true;
    }

    // Start, with events processed until the instrument has answered or not (3 to 11 simulated seconds).
    static void start(RealTimeSession &session)
    {
        session.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !session.isStarting(); }, 15000)) << "the start never ended";
    }

    // Ticks the session once a simulated second until it stops (or the real-time limit passes); `afterTick`
    // runs after each tick.
    void run(RealTimeSession &session, int limitMs, const std::function<void()> &afterTick = {})
    {
        session.timer()->stop(); // this loop is the timer, at the simulated pace
        QElapsedTimer limit;
        limit.start();
        while (session.isRunning() && limit.elapsed() < limitMs) {
            clock.pass(1.0);
            session.tick();
            if (afterTick)
                afterTick();
        }
        settle(session);
    }

    // The run's writer has made its last tries and the session has said what it left.
    static void settle(const RealTimeSession &session)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !session.isRunning() && !session.isFinishing(); }, 15000)
                    || session.isRunning());
    }

    RealTimeScaledClock clock;
    SimulatedLine line;
    PtyHost *host = &line.host;
    ProgramState &state = line.state;
    ScriptedPrompts &prompts = line.prompts;
    AppContext &ctx = line.ctx;
    bool ok = false;
    int namedTestId = 0; // the test prepare() named
    QString lastError;
    Database db;
    SilentProgress progress;
};

inline QList<QPair<int, int>> expectedPoints(const QList<Step> &steps)
{
    QList<QPair<int, int>> out;
    for (int n = 0; n < steps.size(); ++n)
        for (int s = 1; s <= steps[n].seconds; ++s)
            if (s % steps[n].recordRate == 0)
                out << qMakePair(n + 1, s);
    return out;
}

inline QList<QPair<int, int>> storedPoints(const QSqlDatabase &db, int testId)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT StepNo, Time FROM TestResult WHERE TestId = ? ORDER BY ")
              + SqlDialect::of(db).storedOrder());
    q.addBindValue(testId);
    q.exec();
    QList<QPair<int, int>> out;
    while (q.next())
        out << qMakePair(q.value(0).toInt(), q.value(1).toInt());
    return out;
}
