#include "store/Database.h"

#include "platform/LogCategories.h"
#include "store/DatabaseLocation.h"
#include "store/RecordTables.h"
#include "store/SchemaCheck.h"
#include "store/ServerProbe.h"
#include "store/SqlDialect.h"
#include "store/WriteTransaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

QStringList Database::schemaStatements()
{
    return SqlDialect(SqlDialect::Engine::Sqlite).schemaStatements();
}

Database::Database(int checkIntervalMs) : checkIntervalMs_(checkIntervalMs) {}

bool Database::isServer() const
{
    return DatabaseLocation::isServer(path_);
}

Database::~Database()
{
    close();
}

void Database::close()
{
    checkpointTimer_.reset();
    probe_.reset();
    if (connection_.isOpen() && !readOnly_)
        checkpoint();
    connection_.close();
}

namespace {

// Reads the existing file without changing it. Empty when the program can use it; *empty tells a file
// with no table at all, which is set up like a new one.
QString inspectExisting(const QString &path, bool *empty)
{
    Connection reader;
    QString error;
    if (!reader.open(path, Database::CommandBusyTimeoutMs, Connection::Mode::ReadOnly, &error))
        return error;
    QSqlQuery probe(reader.db());
    // A file that is not a database fails here.
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !probe.next())
        return probe.lastError().text();
    probe.finish();
    *empty = SchemaCheck::isEmpty(reader.db());
    if (*empty)
        return {};
    const QStringList missing = SchemaCheck::missing(reader.db());
    if (!missing.isEmpty())
        return QStringLiteral("It is not a K7100 database this program can use: it lacks ")
            + missing.join(QStringLiteral(", ")) + QLatin1Char('.');
    return {};
}

} // namespace

bool Database::open(const QString &path, QString *error, Access access)
{
    close();
    path_ = path;
    created_ = false;
    readOnly_ = false;
    unwritable_ = false;
    lost_ = false;
    removedAfterFailure_.clear();
    QString problem;
    const bool opened = openLocation(&problem, access);
    // display(): a password written in a server's address never reaches a log.
    if (opened)
        qCInfo(lcStore).noquote() << "Opened" << DatabaseLocation::display(path_)
                                  << (access == Access::ReadOnly ? "to read"
                                          : created_             ? "(new)"
                                                                 : "");
    else
        qCInfo(lcStore).noquote() << "Cannot open" << DatabaseLocation::display(path_) << "-"
                                  << DatabaseLocation::maskPasswords(problem);
    if (!opened && error)
        *error = problem;
    if (opened && access == Access::ReadWrite) {
        if (const QString missing = RecordTables::ensure(connection()); !missing.isEmpty())
            qCWarning(lcStore).noquote() << "The calibration, audit and deleted-test records cannot be kept:"
                                         << missing;
    }
    return opened;
}

bool Database::reconnectIfLost(QString *error)
{
    QString problem;
    const bool answers = connection_.reconnectIfLost(&problem);
    if (!answers && !lost_)
        qCInfo(lcStore).noquote() << "Lost" << DatabaseLocation::display(path_) << "-"
                                  << DatabaseLocation::maskPasswords(problem);
    else if (answers && lost_)
        qCInfo(lcStore).noquote() << "Reconnected to" << DatabaseLocation::display(path_);
    lost_ = !answers;
    if (!answers && error)
        *error = problem;
    return answers;
}

void Database::serverAnswered(bool answers, bool othersLost, const QString &problem)
{
    if (!answers) {
        if (!lost_)
            qCInfo(lcStore).noquote() << "Lost" << DatabaseLocation::display(path_) << "-"
                                      << DatabaseLocation::maskPasswords(problem);
        lost_ = true;
        return;
    }
    // Asked only now, when the server has just answered, so that asking is quick.
    if ((lost_ || othersLost) && reconnectIfLost())
        backend_ = ServerProbe::backendOf(connection());
}

bool Database::openLocation(QString *error, Access access)
{
    const QString &path = path_;
    if (DatabaseLocation::isServer(path))
        return openServer(error);
    if (access == Access::ReadOnly)
        return openReadOnly(error);
    const QFileInfo info(path);
    // A database the user may read but not change (an archive on a read-only share, a file of another
    // user): it is opened to read, and the windows say once that recording and changes are off. SQLite
    // needs the folder too, for the log beside the file.
    if (info.isFile() && info.size() > 0 && (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable())) {
        if (!openReadOnly(error))
            return false;
        unwritable_ = true;
        return true;
    }
    created_ = !info.exists() || info.size() == 0;
    // What this start may create beside the file; whatever of it a failed start made is taken away again.
    QStringList madeHere;
    for (const QString &file :
         {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"), path + QStringLiteral("-journal")}) {
        if (!QFileInfo::exists(file))
            madeHere << file;
    }

    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        connection_.close();
        for (const QString &file : std::as_const(madeHere)) {
            if (QFileInfo::exists(file) && QFile::remove(file))
                removedAfterFailure_ << file;
        }
        return false;
    };

    if (!created_) {
        bool empty = false;
        const QString problem = inspectExisting(path, &empty);
        if (!problem.isEmpty())
            return fail(problem);
        created_ = empty;
    }

    QString openError;
    if (!connection_.open(path, CommandBusyTimeoutMs, Connection::Mode::ReadWrite, &openError))
        return fail(openError);
    QSqlQuery q(connection());
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return fail(q.lastError().text());
    for (const QString &statement : schemaStatements()) {
        if (!q.exec(statement))
            return fail(q.lastError().text());
    }
    q.finish();
    // A log left by a program that was killed goes into the file now.
    checkpoint();

    if (QCoreApplication::instance()) {
        checkpointTimer_ = std::make_unique<QTimer>();
        checkpointTimer_->setInterval(checkIntervalMs_);
        QObject::connect(checkpointTimer_.get(), &QTimer::timeout, [this] { checkpointIfChanged(); });
        checkpointTimer_->start();
    }
    return true;
}

bool Database::openReadOnly(QString *error)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        connection_.close();
        return false;
    };
    const QFileInfo info(path_);
    if (!info.exists() || (info.isFile() && info.size() == 0))
        return fail(QStringLiteral("no database at %1").arg(DatabaseLocation::display(path_)));
    bool empty = false;
    if (const QString problem = inspectExisting(path_, &empty); !problem.isEmpty())
        return fail(problem);
    if (empty)
        return fail(QStringLiteral("It is not a K7100 database: it holds no tables."));
    // A file the user may write is opened as usual but told to take no change (query_only), so that SQLite
    // may still tidy its write-ahead log files away when the connection closes; one the user may only read
    // (or in a folder the user may not write, where no log can be made) is opened read-only.
    const bool writable = info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
    const Connection::Mode mode = writable ? Connection::Mode::ReadWrite : Connection::Mode::ReadOnly;
    QString openError;
    if (!connection_.open(path_, CommandBusyTimeoutMs, mode, &openError))
        return fail(openError);
    QSqlQuery q(connection());
    if (!q.exec(QStringLiteral("PRAGMA query_only=1")))
        return fail(q.lastError().text());
    readOnly_ = true;
    return true;
}

bool Database::openServer(QString *error)
{
    QString problem;
    if (connection_.open(path_, CommandBusyTimeoutMs, Connection::Mode::ReadWrite, &problem)) {
        // Under the write lock, so that two programs starting on an empty database make the tables once.
        WriteTransaction transaction(connection());
        created_ = transaction.isOpen() && SchemaCheck::isEmpty(connection());
        if (!transaction.isOpen()) {
            problem = transaction.error().text().trimmed();
        } else if (created_) {
            QSqlQuery q(connection());
            for (const QString &statement : SqlDialect::of(connection()).schemaStatements()) {
                if (!q.exec(statement)) {
                    problem = q.lastError().text().trimmed();
                    break;
                }
            }
        } else if (const QStringList missing = SchemaCheck::missing(connection()); !missing.isEmpty()) {
            problem = QStringLiteral("It is not a K7100 database this program can use: it lacks ")
                + missing.join(QStringLiteral(", ")) + QLatin1Char('.');
        }
        if (problem.isEmpty() && !transaction.commit())
            problem = transaction.error().text().trimmed();
    }
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        connection_.close();
        return false;
    }
    if (QCoreApplication::instance()) {
        // The probe tells when this connection's server process has gone (the server restarted meanwhile).
        backend_ = ServerProbe::backendOf(connection());
        probe_ = std::make_unique<ServerProbe>(path_);
        QObject::connect(probe_.get(), &ServerProbe::answered, probe_.get(),
                         [this](bool answers, bool othersLost, const QString &reason) {
                             serverAnswered(answers, othersLost, reason);
                         });
        checkpointTimer_ = std::make_unique<QTimer>();
        checkpointTimer_->setInterval(checkIntervalMs_);
        QObject::connect(checkpointTimer_.get(), &QTimer::timeout, [this] { probe_->probe(backend_); });
        checkpointTimer_->start();
    }
    return true;
}

bool Database::checkpoint(QString *error)
{
    return isOpen() && checkpoint(connection(), error);
}

bool Database::checkpoint(const QSqlDatabase &db, QString *error)
{
    if (!SqlDialect::of(db).isFile())
        return true; // a server keeps its own files
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // One row: busy (1 when it could not finish), frames in the log, frames moved into the file.
    const bool finished = q.value(0).toInt() == 0;
    if (!finished && error)
        *error = QStringLiteral("another program is using the database");
    return finished;
}

void Database::checkpointIfChanged()
{
    // Passive: never waits for another program; whatever it cannot move now goes at the next turn.
    const QFileInfo wal(path_ + QStringLiteral("-wal"));
    if (!wal.exists() || wal.size() == 0)
        return;
    if (wal.size() == walSizeSeen_ && wal.lastModified() == walTimeSeen_)
        return;
    QSqlQuery q(connection());
    if (q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")) && q.next()
        && q.value(1).toInt() == q.value(2).toInt()) {
        walSizeSeen_ = wal.size();
        walTimeSeen_ = wal.lastModified();
    }
}
