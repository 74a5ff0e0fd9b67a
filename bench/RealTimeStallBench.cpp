// A real-time run on the simulated instrument in real time (one reading a second over a pseudo-terminal,
// the session's own one-second timer) while the database stalls for 30 s in the middle of it: another
// connection holding the SQLite file's write lock, or the PostgreSQL server stopped with SIGSTOP. Reports the
// largest interval between two reads of the serial line over the run (target: at most 1.1 s), and checks
// afterwards that every reading was stored.
#include "platform/ChartModel.h"
#include "store/Connection.h"
#include "tests/integration/SimulatedBench.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlQuery>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int kStallMs = 30000;
const QList<Step> kSteps = {{55, 120, 300, 1}};

void stalledRun(benchmark::State &state, bool server)
{
    for (auto _ : state) {
        TempDir dir;
        PostgresServer *postgres = nullptr;
        QString location = dir.file(Database::defaultFileName());
        if (server) {
            QString error;
            postgres = PostgresServer::shared(&error);
            if (!postgres) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            location = postgres->createDatabase(&error);
            if (location.isEmpty()) {
                state.SkipWithError(qPrintable(error));
                return;
            }
        }
        SimulatedBench bench(location, {}, 1.0);
        if (!bench.ok || !bench.addSequence(QStringLiteral("Stall"), kSteps)) {
            state.SkipWithError("no simulated bench");
            return;
        }
        ChartModel chart;
        RealTimeSession session(bench.ctx, chart);
        if (!bench.prepare(QStringLiteral("Stall"), QStringLiteral("Stalled"), session)) {
            state.SkipWithError("the test could not be named");
            return;
        }
        const int testId = bench.namedTestId;
        QElapsedTimer clock;
        clock.start();
        QList<qint64> reads;
        QObject::connect(&session, &RealTimeSession::lineRead, &session, [&](int) { reads << clock.elapsed(); });

        Connection other;
        std::thread thawer;
        QElapsedTimer stalled;
        bool released = false;
        QTimer control;
        control.setInterval(100);
        QEventLoop loop;
        QObject::connect(&control, &QTimer::timeout, &control, [&] {
            if (!stalled.isValid() && session.storedCount() >= 10) {
                if (server) {
                    // Let go from another thread: a windows' thread waiting on the stopped server could not.
                    postgres->freeze();
                    thawer = std::thread([postgres] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(kStallMs));
                        postgres->thaw();
                    });
                } else if (other.open(bench.db.path(), 0)) {
                    QSqlQuery(other.db()).exec(QStringLiteral("BEGIN IMMEDIATE"));
                }
                stalled.start();
            } else if (stalled.isValid() && !released && stalled.elapsed() >= kStallMs) {
                if (!server)
                    QSqlQuery(other.db()).exec(QStringLiteral("ROLLBACK"));
                released = true;
            }
            if (!session.isRunning() && !session.isFinishing())
                loop.quit();
        });
        session.start();
        control.start();
        loop.exec(); // the session's own timer reads the line once a second
        if (thawer.joinable())
            thawer.join();

        qint64 gap = 0;
        for (qsizetype i = 1; i < reads.size(); ++i)
            gap = std::max(gap, reads[i] - reads[i - 1]);
        const qsizetype stored = storedPoints(bench.db.connection(), testId).size();
        state.counters["largest_read_gap_s"] = double(gap) / 1000.0;
        state.counters["reads"] = double(reads.size());
        state.counters["stored"] = double(stored);
        state.counters["expected"] = double(expectedPoints(kSteps).size());
        state.counters["stall_s"] = released ? kStallMs / 1000.0 : 0.0;
    }
}

} // namespace

BENCHMARK_CAPTURE(stalledRun, sqlite_write_lock_held_30s, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(stalledRun, server_sigstop_30s, true)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PostgresServer::stopShared();
    return 0;
}
