/*
 * Runs a private PostgreSQL server for tests: binDir() finds the server programs, start() creates
 * a temporary data folder (handed to an unprivileged user when running as root), runs initdb,
 * launches a detached watcher and then starts the server on a free loopback port. Every program
 * runs through runAsOwner(), so it runs as the same user as the data folder. shared() keeps one
 * lazily started server per test program, and newTestDatabase() and createDatabase() hand out
 * numbered databases on it. stop(), restart(), freeze() and thaw() change the running server,
 * tracked by running_, for tests of outages.
 */
#include "tests/support/PostgresServer.h"

#include <csignal>

#include <QFile>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

const QString kUnprivileged = QStringLiteral("nobody");

// A port nobody listens on just now: the kernel's choice for a socket bound to port 0.
int freePort()
{
    // Bind and getsockname failures yield port 0; the socket is closed again before the server
    // binds, so start() retries with a fresh port if another process takes it in between.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

std::unique_ptr<PostgresServer> &sharedServer()
{
    // Held at namespace scope rather than inside shared() so that stopShared() can destroy the
    // server, whose destructor stops it.
    static std::unique_ptr<PostgresServer> server;
    return server;
}

} // namespace

PostgresServer::PostgresServer() = default;

PostgresServer::~PostgresServer()
{
    stop();
}

PostgresServer *PostgresServer::shared(QString *error)
{
    // A failed start is remembered: later calls return nullptr with the same reason and do not try
    // again.
    static QString startError;
    std::unique_ptr<PostgresServer> &server = sharedServer();
    if (!server && startError.isEmpty()) {
        auto started = std::make_unique<PostgresServer>();
        if (started->start(&startError))
            server = std::move(started);
    }
    if (!server && error)
        *error = startError;
    return server.get();
}

void PostgresServer::stopShared()
{
    sharedServer().reset();
}

QString PostgresServer::binDir(QString *error)
{
    const QString chosen = qEnvironmentVariable("K7100_POSTGRES_BIN");
    QStringList candidates;
    if (!chosen.isEmpty()) {
        candidates << chosen;
    } else {
        QDir versions(QStringLiteral("/usr/lib/postgresql"));
        QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Sorts version folders numerically and newest first, so "16" comes before "9"; a
        // non-numeric name counts as 0 and goes last.
        std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
        for (const QString &v : found)
            candidates << versions.filePath(v + QStringLiteral("/bin"));
    }
    for (const QString &dir : candidates) {
        // The first candidate holding all three programs wins, so a version folder without the
        // server package installed is skipped.
        if (QFileInfo(dir + QStringLiteral("/initdb")).isExecutable()
            && QFileInfo(dir + QStringLiteral("/pg_ctl")).isExecutable()
            && QFileInfo(dir + QStringLiteral("/postgres")).isExecutable())
            return dir;
    }
    if (error)
        *error = QStringLiteral("No PostgreSQL server programs (initdb, pg_ctl, postgres) in %1: install Debian's "
                                "postgresql package (apt-get install postgresql) or set K7100_POSTGRES_BIN.")
                     .arg(chosen.isEmpty() ? QStringLiteral("/usr/lib/postgresql/<version>/bin") : chosen);
    return {};
}

bool PostgresServer::runAsOwner(const QStringList &command, QString *output) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // dir_ must already exist; stop() only gets here when running_ is set, which requires a
    // successful start().
    process.setWorkingDirectory(dir_->path());
    if (owner_.isEmpty())
        process.start(command.first(), command.mid(1));
    else
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), owner_, QStringLiteral("--")} + command);
    // Gives up after 60 seconds; a process still running then counts as a failure.
    const bool finished = process.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PostgresServer::start(QString *error, bool durable)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // Any server from an earlier start is stopped first; replacing dir_ below discards the old
    // temporary folder.
    stop();
    durable_ = durable;
    bin_ = binDir(error);
    if (bin_.isEmpty())
        return false;
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/k7100-postgres-XXXXXX"));
    if (!dir_->isValid())
        return fail(QStringLiteral("No temporary folder for the PostgreSQL server: ") + dir_->errorString());
    owner_.clear();
    // Only when the effective user is root is owner_ set; otherwise the programs run directly as
    // the test user.
    if (::geteuid() == 0) {
        // The server refuses to run as root: the folder and the server belong to an unprivileged user.
        const passwd *user = ::getpwnam(kUnprivileged.toLocal8Bit().constData());
        if (!user)
            return fail(QStringLiteral("No user %1 to run the PostgreSQL server as").arg(kUnprivileged));
        if (::chown(QFile::encodeName(dir_->path()).constData(), user->pw_uid, user->pw_gid) != 0)
            return fail(QStringLiteral("The folder %1 could not be given to %2").arg(dir_->path(), kUnprivileged));
        owner_ = kUnprivileged;
    }
    QString output;
    // Trust authentication lets the superuser named by user() connect without a password, and
    // --no-sync skips flushing the new cluster to disk.
    if (!runAsOwner({bin_ + QStringLiteral("/initdb"), QStringLiteral("-D"), dir_->filePath(QStringLiteral("data")),
                     QStringLiteral("-U"), user(), QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
                     QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
                    &output))
        return fail(QStringLiteral("initdb failed: ") + output);

    // The watcher: should this program die without stopping the server, the server goes too.
    const QString script =
        QStringLiteral("while [ -d /proc/%1 ]; do sleep 1; done; '%2/pg_ctl' -D '%3' -m immediate stop; rm -rf '%4'")
            .arg(QCoreApplication::applicationPid())
            .arg(bin_, dir_->filePath(QStringLiteral("data")), dir_->path());
    // Started detached so it outlives this process; it polls /proc for this program's id each
    // second, then stops the server immediately and removes the folder. It runs as the owner so it
    // can touch the data folder.
    QProcess watcher;
    watcher.setStandardInputFile(QProcess::nullDevice());
    watcher.setStandardOutputFile(QProcess::nullDevice());
    watcher.setStandardErrorFile(QProcess::nullDevice());
    if (owner_.isEmpty()) {
        watcher.setProgram(QStringLiteral("sh"));
        watcher.setArguments({QStringLiteral("-c"), script});
    } else {
        watcher.setProgram(QStringLiteral("runuser"));
        watcher.setArguments(
            {QStringLiteral("-u"), owner_, QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script});
    }
    watcher.startDetached();

    // Each attempt picks a new port, covering a port taken between freePort() and the server
    // binding it; after five failed attempts *error holds the last failure.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freePort();
        if (startServer(error))
            return true;
    }
    return false;
}

bool PostgresServer::startServer(QString *error)
{
    // The socket directory (-k) is the temporary folder, so the server never uses the system's
    // shared socket directory.
    QString options =
        QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -k %2 -c max_connections=50").arg(port_).arg(dir_->path());
    if (!durable_)
        options += QStringLiteral(" -c fsync=off -c synchronous_commit=off -c full_page_writes=off");
    QString output;
    // With -w and -t 60, pg_ctl returns only once the server accepts connections or 60 seconds
    // have passed.
    if (!runAsOwner({bin_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dir_->filePath(QStringLiteral("data")),
                     QStringLiteral("-l"), dir_->filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                     QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"), options,
                     QStringLiteral("start")},
                    &output)) {
        // The last 2000 bytes of the server log are added to the error, as pg_ctl's own output
        // seldom says why the start failed.
        QFile log(dir_->filePath(QStringLiteral("server.log")));
        log.open(QIODevice::ReadOnly);
        if (error)
            *error = QStringLiteral("The PostgreSQL server did not start: %1\n%2")
                         .arg(output, QString::fromLocal8Bit(log.readAll().right(2000)));
        return false;
    }
    running_ = true;
    return true;
}

// A server that is not running counts as stopped; a failed stop leaves running_ set so a later
// stop() tries again.
bool PostgresServer::stop(QString *error)
{
    if (!running_)
        return true;
    QString output;
    const bool stopped =
        runAsOwner({bin_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dir_->filePath(QStringLiteral("data")),
                    QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
                   &output);
    if (!stopped && error)
        *error = QStringLiteral("The PostgreSQL server did not stop: ") + output;
    running_ = !stopped;
    return stopped;
}

bool PostgresServer::restart(QString *error)
{
    // Keeps port_, dir_ and durable_ from start(), so the same data and URIs remain valid after a
    // stop().
    return running_ || startServer(error);
}

QString PostgresServer::uri(const QString &database) const
{
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3?sslmode=disable").arg(user()).arg(port_).arg(database);
}

bool PostgresServer::run(const QString &database, const QStringList &statements, QString *error) const
{
    // A UUID in the connection name keeps concurrent or repeated calls from sharing one Qt
    // connection.
    const QString name = QStringLiteral("k7test-admin-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(port_);
        db.setUserName(user());
        db.setDatabaseName(database);
        // When opening fails, the statement loop below exits before running any statement.
        if (!db.open()) {
            ok = false;
            if (error)
                *error = db.lastError().text();
        }
        QSqlQuery q(db);
        // Stops at the first failing statement; *error names it with the server's message.
        for (const QString &statement : statements) {
            if (!ok)
                break;
            if (!q.exec(statement)) {
                ok = false;
                if (error)
                    *error = statement + QStringLiteral(": ") + q.lastError().text();
            }
        }
    }
    // The inner block ensures the QSqlDatabase and QSqlQuery are destroyed first, as Qt requires
    // before removing a connection that would otherwise still be in use.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString PostgresServer::newTestDatabase(Locale locale)
{
    QString error;
    PostgresServer *server = shared(&error);
    QString uri = server ? server->createDatabase(&error, locale) : QString();
    if (uri.isEmpty())
        ADD_FAILURE() << "No PostgreSQL database for the test: " << error.toStdString();
    return uri;
}

QString PostgresServer::createDatabase(QString *error, Locale locale)
{
    // The counter makes names unique per server: k7test_1, k7test_2, and so on.
    const QString name = QStringLiteral("k7test_%1").arg(++databases_);
    QString statement = QStringLiteral("CREATE DATABASE %1").arg(name);
    // PostgreSQL accepts a different collation or encoding only when copying template0. For
    // example, Locale::C gives "CREATE DATABASE k7test_3 TEMPLATE template0 LC_COLLATE 'C'
    // LC_CTYPE 'C' ENCODING 'UTF8'".
    if (locale != Locale::Server)
        statement += QStringLiteral(" TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE 'C' ENCODING '%1'")
                         .arg(locale == Locale::C ? QStringLiteral("UTF8") : QStringLiteral("SQL_ASCII"));
    if (!run(QStringLiteral("postgres"), {statement}, error))
        return {};
    return uri(name);
}

bool PostgresServer::signalAll(bool stop, QString *error)
{
    // The postmaster's id is the first line of postmaster.pid; its backends are its children.
    QFile pidFile(dir_->filePath(QStringLiteral("data/postmaster.pid")));
    if (!running_ || !pidFile.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("the server is not running");
        return false;
    }
    // Any process whose parent is the postmaster is a backend or server helper and is signalled
    // with it.
    const pid_t postmaster = pid_t(pidFile.readLine().trimmed().toLongLong());
    QList<pid_t> pids{postmaster};
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toLongLong(&numeric));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!numeric || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so count from its closing parenthesis.
        const QByteArray line = stat.readAll();
        // Example: "812 (postgres: walwriter) S 800 ..." leaves "S 800 ..." after ") ", so
        // fields[1] is the parent id 800.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && pid_t(fields[1].toLongLong()) == postmaster)
            pids << pid;
    }
    // Signals are sent without checking each result, so a process that has exited meanwhile is
    // simply missed.
    for (const pid_t pid : pids)
        ::kill(pid, stop ? SIGSTOP : SIGCONT);
    return true;
}
