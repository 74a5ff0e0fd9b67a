#pragma once
// Asks a database server whether it still answers, on a thread of its own with a connection of its own, so
// that the thread that asks (the windows' thread, which also runs the real-time tick) never waits for a
// server that has stopped answering without closing its connections. Owns that thread and its connection.
//
// The answer comes back as answered() on the asking thread. While a question is out (the server holds it
// up), further ones are not sent: the server is not piled up with probes it will answer all at once.
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class ServerProbe : public QObject {
    Q_OBJECT
public:
    // How long the server may take over the probe's statement before it is cancelled; the connection's
    // own connect_timeout bounds reaching the server.
    static constexpr int StatementTimeoutMs = 3000;

    // A connection of the asking thread as the server knows it: its server process, and when that started
    // (a restarted server may give the number to another). Invalid when the server did not say.
    struct Backend {
        qint64 pid = 0;
        qint64 startedUs = 0;
        bool isValid() const { return pid > 0; }
    };
    // Asks on `db`, a connection to a PostgreSQL server, on the caller's thread.
    static Backend backendOf(const QSqlDatabase &db);

    // `location`: the server's connection URI, as Connection::open takes it.
    explicit ServerProbe(const QString &location, QObject *parent = nullptr);
    // Does not wait for a probe the server is holding up: that one ends on its own, unheard.
    ~ServerProbe() override;
    ServerProbe(const ServerProbe &) = delete;
    ServerProbe &operator=(const ServerProbe &) = delete;

    // Sends a probe unless one is out already (false then). A valid `watched` is looked for among the
    // server's connections.
    bool probe(const Backend &watched);
    bool isProbing() const { return probing_; }

signals:
    // `answers`: the server answered; else `problem` is the client library's reason. `othersLost`: other
    // connections to the server are likely gone too: the probe's own connection was lost and made anew (the
    // server restarted, the network failed), or the watched one is no longer among the server's.
    void answered(bool answers, bool othersLost, const QString &problem);

private:
    struct Shared;
    void receive(bool answers, bool othersLost, const QString &problem);

    std::shared_ptr<Shared> shared_;
    bool probing_ = false;
};
