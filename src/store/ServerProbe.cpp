#include "store/ServerProbe.h"

#include "store/Connection.h"
#include "store/StoreError.h"

#include <QSqlError>
#include <QSqlQuery>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Microseconds since 1970 as the server counts them, so that two connections compare the same instant.
const char *const StartedUs = "(extract(epoch FROM backend_start) * 1000000)::bigint";

struct Answer {
    bool answers = false;
    bool othersLost = false;
    QString problem;
};

// The probe's connection: opened, used and closed on the probe's thread only.
class ProbeConnection {
public:
    explicit ProbeConnection(QString location) : location_(std::move(location)) {}

    Answer ask(const ServerProbe::Backend &watched)
    {
        bool reconnected = false;
        if (!connection_.isOpen()) {
            QString error;
            if (!open(&error))
                return {false, false, error};
            // Only a connection made after an earlier one was lost tells of a loss; the first one does not.
            reconnected = hadConnection_;
            hadConnection_ = true;
        }
        QSqlQuery q(connection_.db());
        if (watched.isValid()) {
            q.prepare(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ? AND %1 = ?")
                          .arg(QLatin1String(StartedUs)));
            q.addBindValue(watched.pid);
            q.addBindValue(watched.startedUs);
        } else {
            q.prepare(QStringLiteral("SELECT 1"));
        }
        if (q.exec()) {
            const bool watchedGone = watched.isValid() && q.next() && q.value(0).toLongLong() == 0;
            return {true, reconnected || watchedGone, {}};
        }
        // An error other than a lost connection (the statement timed out on a busy server) is an answer too.
        if (StoreError::kindOf(q.lastError()) != StoreError::Kind::Lost)
            return {true, reconnected, {}};
        const QString problem = q.lastError().text().trimmed();
        q.finish();
        connection_.close();
        // A connection lost since the last probe is made anew at once; one lost as soon as made is not.
        if (reconnected)
            return {false, false, problem};
        return ask(watched);
    }

private:
    bool open(QString *error)
    {
        // Reaching the server is bounded by the connection's connect_timeout; the statements by the timeout
        // set here, as far as the server still counts time.
        if (!connection_.open(location_, ServerProbe::StatementTimeoutMs, Connection::Mode::ReadWrite, error))
            return false;
        QSqlQuery q(connection_.db());
        if (q.exec(QStringLiteral("SET statement_timeout = %1").arg(ServerProbe::StatementTimeoutMs)))
            return true;
        if (error)
            *error = q.lastError().text().trimmed();
        q.finish();
        connection_.close();
        return false;
    }

    QString location_;
    Connection connection_;
    bool hadConnection_ = false;
};

} // namespace

ServerProbe::Backend ServerProbe::backendOf(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT pid, %1 FROM pg_stat_activity WHERE pid = pg_backend_pid()")
                    .arg(QLatin1String(StartedUs)))
        || !q.next())
        return {};
    return {q.value(0).toLongLong(), q.value(1).toLongLong()};
}

// What the asking thread and the probe's thread share; the probe's thread keeps it alive after the
// ServerProbe has gone, until its last probe ends.
struct ServerProbe::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    ServerProbe *receiver = nullptr; // nullptr once the ServerProbe goes: answers are then dropped
    bool asked = false;
    Backend watched;
    bool busy = false;
    bool stop = false;
    std::thread thread;
};

ServerProbe::ServerProbe(const QString &location, QObject *parent)
    : QObject(parent), shared_(std::make_shared<Shared>())
{
    shared_->receiver = this;
    shared_->thread = std::thread([shared = shared_, location] {
        ProbeConnection connection(location);
        std::unique_lock lock(shared->mutex);
        for (;;) {
            shared->wake.wait(lock, [&shared] { return shared->asked || shared->stop; });
            if (shared->stop)
                break;
            shared->asked = false;
            shared->busy = true;
            const Backend watched = shared->watched;
            lock.unlock();
            const Answer answer = connection.ask(watched);
            lock.lock();
            shared->busy = false;
            // Under the lock: the receiver cannot go while the answer is posted to it; should it go before
            // the answer is delivered, Qt drops the answer with it.
            if (ServerProbe *receiver = shared->receiver) {
                QMetaObject::invokeMethod(
                    receiver,
                    [receiver, answer] { receiver->receive(answer.answers, answer.othersLost, answer.problem); },
                    Qt::QueuedConnection);
            }
        }
    });
}

ServerProbe::~ServerProbe()
{
    std::unique_lock lock(shared_->mutex);
    shared_->receiver = nullptr;
    shared_->stop = true;
    const bool busy = shared_->busy;
    shared_->wake.notify_all();
    lock.unlock();
    // A thread waiting for the next question ends at once. One in a probe may wait for the server as long as
    // the client library lets it (a stopped server holds it until it runs again): it is left to end on its
    // own, closing its connection, so that closing the database never waits for the server.
    if (busy)
        shared_->thread.detach();
    else
        shared_->thread.join();
}

bool ServerProbe::probe(const Backend &watched)
{
    if (probing_)
        return false;
    probing_ = true;
    const std::lock_guard lock(shared_->mutex);
    shared_->asked = true;
    shared_->watched = watched;
    shared_->wake.notify_all();
    return true;
}

void ServerProbe::receive(bool answers, bool othersLost, const QString &problem)
{
    probing_ = false;
    emit answered(answers, othersLost, problem);
}
