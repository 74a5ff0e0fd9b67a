// A database server that stops answering, or restarts, while a Database is open under the event loop of the
// thread that opened it (in the program: the windows' thread, which also runs the real-time tick).
#include "store/Database.h"
#include "tests/support/PostgresServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr int CheckMs = 200;

bool answers(const Database &database, QString *error = nullptr)
{
    QSqlQuery q(database.connection());
    const bool ok = q.exec(QStringLiteral("SELECT 1")) && q.next() && q.value(0).toInt() == 1;
    if (!ok && error)
        *error = q.lastError().text();
    return ok;
}

// Sends SIGCONT to the frozen server once: when thaw() is called, or from a thread of its own after
// `latest`, should this thread never get round to it (its event loop held up by the server).
class FreezeGuard {
public:
    FreezeGuard(PostgresServer &server, std::chrono::milliseconds latest) : server_(server)
    {
        guard_ = std::thread([this, latest] {
            std::unique_lock lock(mutex_);
            if (!wake_.wait_for(lock, latest, [this] { return thawed_; }))
                thawedByGuard_ = true;
            lock.unlock();
            thaw();
        });
    }
    ~FreezeGuard()
    {
        thaw();
        guard_.join();
    }
    FreezeGuard(const FreezeGuard &) = delete;
    FreezeGuard &operator=(const FreezeGuard &) = delete;

    void thaw()
    {
        std::lock_guard lock(mutex_);
        if (!thawed_) {
            thawed_ = true;
            server_.thaw();
        }
        wake_.notify_all();
    }
    bool thawedByGuard()
    {
        std::lock_guard lock(mutex_);
        return thawedByGuard_;
    }

private:
    PostgresServer &server_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool thawed_ = false;
    bool thawedByGuard_ = false;
    std::thread guard_;
};

} // namespace

TEST(ServerOutage, ServerStopsAnsweringForSeveralChecks_TheThreadKeepsTurningAndItsConnectionAnswersAfterwards)
{
    QString error;
    PostgresServer *server = PostgresServer::shared(&error);
    ASSERT_NE(server, nullptr) << error.toStdString();
    const QString uri = PostgresServer::newTestDatabase();
    ASSERT_FALSE(uri.isEmpty());
    Database database(CheckMs);
    ASSERT_TRUE(database.open(uri, &error)) << error.toStdString();

    // Ten checks' worth of a stopped server; a 100 ms timer stands for the windows and the real-time tick.
    constexpr int FrozenMs = 10 * CheckMs;
    constexpr int TickMs = 100;
    std::unique_ptr<FreezeGuard> frozen;
    QElapsedTimer frozenFor;
    qint64 frozenElapsed = 0;
    int ticksWhileFrozen = 0;
    QTimer tick;
    tick.setInterval(TickMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (frozen)
            ++ticksWhileFrozen;
    });
    tick.start();
    // After a few checks of the answering server.
    QTimer::singleShot(3 * CheckMs, [&] {
        if (!server->freeze(&error)) {
            QCoreApplication::quit();
            return;
        }
        frozenFor.start();
        frozen = std::make_unique<FreezeGuard>(*server, std::chrono::milliseconds(10 * FrozenMs));
        QTimer::singleShot(FrozenMs, [&] {
            frozenElapsed = frozenFor.elapsed();
            frozen->thaw();
            QCoreApplication::quit();
        });
    });
    QCoreApplication::exec();
    ASSERT_TRUE(frozen) << error.toStdString();
    const bool thawedByGuard = frozen->thawedByGuard();
    frozen.reset();
    tick.stop();

    EXPECT_FALSE(thawedByGuard) << "the thread waited for the stopped server";
    // Half of what the time allows: a loaded machine delays ticks, a thread waiting for the server loses all.
    EXPECT_GE(ticksWhileFrozen, frozenElapsed / TickMs / 2) << "over " << frozenElapsed << " ms";
    EXPECT_TRUE(answers(database, &error)) << error.toStdString();
    // Long enough for checks to fall in it.
    EXPECT_GT(frozenElapsed, 2 * CheckMs);
}

TEST(ServerOutage, ServerRestarts_TheChecksMakeTheConnectionAnew)
{
    QString error;
    PostgresServer *server = PostgresServer::shared(&error);
    ASSERT_NE(server, nullptr) << error.toStdString();
    struct Case {
        const char *name;
        int downMs; // how long the server stays stopped, under the event loop
    };
    for (const Case c :
         {Case{"at once, before any check", 0}, Case{"after a few checks of a stopped server", 3 * CheckMs}}) {
        SCOPED_TRACE(c.name);
        const QString uri = PostgresServer::newTestDatabase();
        ASSERT_FALSE(uri.isEmpty());
        Database database(CheckMs);
        ASSERT_TRUE(database.open(uri, &error)) << error.toStdString();
        ASSERT_TRUE(answers(database, &error)) << error.toStdString();

        ASSERT_TRUE(server->stop(&error)) << error.toStdString();
        bool restarted = false;
        if (c.downMs == 0)
            restarted = server->restart(&error);
        // The connection is never made anew here: only the database's own checks may do it.
        bool answered = false;
        QTimer poll;
        poll.setInterval(100);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!restarted)
                return;
            answered = answers(database);
            if (answered)
                QCoreApplication::quit();
        });
        poll.start();
        QTimer restart;
        restart.setSingleShot(true);
        QObject::connect(&restart, &QTimer::timeout, [&] {
            restarted = server->restart(&error);
            if (!restarted)
                QCoreApplication::quit();
        });
        if (!restarted)
            restart.start(c.downMs);
        // Not a measure of the checks: only that the test ends should they never reconnect.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::quit(); });
        deadline.start(60000);
        QCoreApplication::exec();
        ASSERT_TRUE(restarted) << error.toStdString();
        EXPECT_TRUE(answered);
    }
}
