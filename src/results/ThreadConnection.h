#pragma once
// A connection to the program's database for the thread that makes it. A Qt database connection may only
// be used by the thread that opened it, so work on a worker thread reads through one of these, opened on
// the same file with the same options; it is closed and forgotten when it goes. Made on the connection's
// own thread, it simply is that connection.
#include "platform/LongWork.h"

#include <QSqlDatabase>
#include <QString>
#include <QThread>

#include <memory>

class ThreadConnection {
public:
    // `home`: the thread `db` belongs to (the user-interface thread).
    ThreadConnection(const QSqlDatabase &db, QThread *home);
    ~ThreadConnection();
    ThreadConnection(const ThreadConnection &) = delete;
    ThreadConnection &operator=(const ThreadConnection &) = delete;

    QSqlDatabase connection() const { return db_; }
    bool isOpen() const { return db_.isOpen(); }
    // Why the connection could not be opened ("" when it is open).
    QString error() const;

    // Runs read(connection, progress) as long work on a connection of the worker's own, then
    // done(outcome) on the calling thread. Should that connection not open, the reading is done once more
    // on the calling thread with db itself, as it was done before there were workers, so a test never
    // shows up empty for that reason. `read` is kept until done has run: what it fills must be shared.
    template <typename Read>
    static void read(LongWork &work, const QString &label, const QSqlDatabase &db, Read read, LongWork::Done done);

private:
    QSqlDatabase db_;
    QString ownName_; // set when this object opened a connection of its own
};

template <typename Read>
void ThreadConnection::read(LongWork &work, const QString &label, const QSqlDatabase &db, Read read,
                            LongWork::Done done)
{
    QThread *home = QThread::currentThread();
    auto opened = std::make_shared<bool>(true);
    auto reader = std::make_shared<Read>(std::move(read));
    work.start(
        label, LongWork::Stop::NotOffered,
        [db, home, opened, reader](WorkProgress &progress) {
            const ThreadConnection connection(db, home);
            *opened = connection.isOpen();
            if (*opened)
                (*reader)(connection.connection(), progress);
        },
        [db, opened, reader, done = std::move(done)](const LongWork::Outcome &outcome) {
            LongWork::Outcome result = outcome;
            if (!*opened && !outcome.failure) {
                WorkProgress here;
                try {
                    (*reader)(db, here);
                } catch (...) {
                    result.failure = std::current_exception();
                }
            }
            if (done)
                done(result);
        });
}
