/*
 * Carries out the audit, deleted and restore commands on one database. run opens it, read-write
 * only for restore, then dispatches to a helper. Every helper reports failure by throwing
 * RecordsFailure, which run turns into one escaped line on err, with passwords masked, and the
 * Failure status. Text output has one record per line with tab-separated fields, so each free-text
 * field passes through cell to keep a record on its line; audit can instead write an indented JSON
 * array.
 */
#include "app/CommandLineRecords.h"

#include "common/PrintableText.h"
#include "store/AuditLog.h"
#include "store/Database.h"
#include "store/DatabaseLocation.h"
#include "store/DeletedTests.h"
#include "store/SampleTime.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace CommandLineRecords {

namespace {

// Every failure path in this file's helpers throws this; run prints its message.
class RecordsFailure {
public:
    explicit RecordsFailure(QString message) : message_(std::move(message)) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

// A field of a tab-separated line: tabs and line breaks become blanks, other control characters escaped.
QString cell(QString text)
{
    // For example "a<tab>b<newline>c" becomes "a b c" before the remaining control characters are
    // escaped, so a field can never add a column or a line.
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return PrintableText::escaped(text);
}

QString shown(const QDateTime &t)
{
    // An invalid time gives an empty field, so its column stays in place rather than shifting the
    // ones after it.
    return t.isValid() ? SampleTime::toDisplay(t) : QString();
}

void open(Database &database, const CommandLine::Request &request, const QString &workDir, Database::Access access)
{
    QString error;
    // With no --database, forWindows picks the location and can fail with a reason in error; an
    // empty path means that failure.
    const QString path = request.database.isEmpty() ? DatabaseLocation::forWindows(workDir, &error)
                                                    : DatabaseLocation::resolve(request.database, workDir);
    if (path.isEmpty())
        throw RecordsFailure(error);
    if (!DatabaseLocation::isServer(path)) {
        const QFileInfo info(path);
        // A zero-byte file is told as "no database" rather than opened as one.
        if (!info.exists() || (info.isFile() && info.size() == 0))
            throw RecordsFailure(QStringLiteral("no database at %1").arg(DatabaseLocation::display(path)));
        if (!info.isFile())
            throw RecordsFailure(QStringLiteral("%1 is not a database file").arg(DatabaseLocation::display(path)));
    }
    if (!database.open(path, &error, access))
        throw RecordsFailure(QStringLiteral("the database %1 could not be opened: %2")
                                 .arg(DatabaseLocation::display(path), error.simplified()));
}

void audit(const Database &database, const CommandLine::Request &request, QTextStream &out)
{
    AuditFilter filter;
    if (!request.since.isEmpty()) {
        // The --since text is read in the current locale's formats; text that does not parse fails
        // the command with that text quoted.
        const auto since = SampleTime::parse(request.since, QLocale());
        if (!since)
            throw RecordsFailure(QStringLiteral("--since %1 is not a date").arg(request.since));
        filter.since = *since;
    }
    QString error;
    const auto rows = AuditLog::read(database.connection(), filter, &error);
    if (!rows)
        throw RecordsFailure(error);
    if (request.json) {
        QJsonArray array;
        for (const AuditEntry &e : *rows) {
            QJsonObject o;
            // An invalid time becomes an empty string and a missing object id becomes JSON null,
            // so every object has the same seven keys.
            o[QStringLiteral("time")] = e.at.isValid() ? e.at.toString(Qt::ISODate) : QString();
            o[QStringLiteral("workstation")] = e.workstation;
            o[QStringLiteral("user")] = e.userName;
            o[QStringLiteral("action")] = e.action;
            // The id is stored as a double because that is how QJsonValue holds numbers.
            o[QStringLiteral("objectId")] = e.objectId ? QJsonValue(double(*e.objectId)) : QJsonValue();
            o[QStringLiteral("object")] = e.objectName;
            o[QStringLiteral("detail")] = e.detail;
            array.append(o);
        }
        out << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
        return;
    }
    // The fields follow the order the audit help lists; the object id is a number, so it needs no
    // cell.
    for (const AuditEntry &e : *rows)
        out << QStringList{shown(e.at),
                           cell(e.workstation),
                           cell(e.userName),
                           cell(e.action),
                           e.objectId ? QString::number(*e.objectId) : QString(),
                           cell(e.objectName),
                           cell(e.detail)}
                   .join(QLatin1Char('\t'))
            << QLatin1Char('\n');
}

void deleted(const Database &database, QTextStream &out)
{
    DeletedTests store(database.connection());
    const auto rows = store.list();
    if (!rows)
        throw RecordsFailure(store.lastError());
    // The columns follow the order the deleted help lists: name, deleted at, login name,
    // workstation, readings, purge time.
    for (const DeletedTestEntry &e : *rows)
        out << QStringList{cell(e.testName),    shown(e.deletedAt),          cell(e.userName),
                           cell(e.workstation), QString::number(e.readings), shown(e.purgedAfter)}
                   .join(QLatin1Char('\t'))
            << QLatin1Char('\n');
}

void restore(Database &database, const CommandLine::Request &request, QTextStream &out)
{
    DeletedTests store(database.connection());
    // No entry means either that no deleted test has this name or that the query failed; a
    // non-empty lastError marks the failure.
    const auto entry = store.find(request.testName);
    if (!entry) {
        if (!store.lastError().isEmpty())
            throw RecordsFailure(store.lastError());
        throw RecordsFailure(QStringLiteral("no deleted test named \"%1\" in %2")
                                 .arg(request.testName, DatabaseLocation::display(database.path())));
    }
    // Every outcome but Restored throws, so the lines after the switch run only after a successful
    // restore.
    switch (store.restore(entry->deletedId, request.restoreAs)) {
    case DeletedTests::RestoreOutcome::Restored: break;
    case DeletedTests::RestoreOutcome::NameTaken:
        throw RecordsFailure(QStringLiteral("a test named \"%1\" is stored now; nothing was restored (give "
                                            "another name with --as)")
                                 .arg(request.restoreAs.isEmpty() ? entry->testName : request.restoreAs.trimmed()));
    case DeletedTests::RestoreOutcome::NotFound:
        throw RecordsFailure(
            QStringLiteral("the deleted test \"%1\" was restored or purged meanwhile").arg(entry->testName));
    case DeletedTests::RestoreOutcome::BadName: throw RecordsFailure(QStringLiteral("--as needs the new name"));
    case DeletedTests::RestoreOutcome::Failed:
        throw RecordsFailure(QStringLiteral("nothing was restored: ") + store.lastError());
    }
    database.checkpoint();
    // The same rule as the NameTaken message, so the name printed is the one now stored.
    const QString name = request.restoreAs.isEmpty() ? entry->testName : request.restoreAs.trimmed();
    out << QStringLiteral("Restored %1 with %2 readings\n").arg(cell(name)).arg(entry->readings);
}

} // namespace

int run(const CommandLine::Request &request, const QString &workDir, QTextStream &out, QTextStream &err)
{
    try {
        Database database;
        // Only restore changes the database; audit and deleted open it read-only.
        const bool writes = request.command == CommandLine::Command::Restore;
        open(database, request, workDir, writes ? Database::Access::ReadWrite : Database::Access::ReadOnly);
        switch (request.command) {
        case CommandLine::Command::Audit: audit(database, request, out); break;
        case CommandLine::Command::Deleted: deleted(database, out); break;
        case CommandLine::Command::Restore: restore(database, request, out); break;
        default: break;
        }
    } catch (const RecordsFailure &failure) {
        // Flushing first keeps anything already written to out ahead of the failure line.
        out.flush();
        err << QStringLiteral("k7100daq: ")
            << PrintableText::escaped(DatabaseLocation::maskPasswords(failure.message())) << QLatin1Char('\n');
        return CommandLine::Failure;
    }
    return CommandLine::Success;
}

QString helpText(const QString &topic)
{
    // The options every one of the three commands shares, appended after each command's own.
    const QString common =
        QStringLiteral("  --database DB     the database: a file, or a PostgreSQL server's address\n"
                       "                    postgresql://user@host:port/name (default: the one database.txt in\n"
                       "                    the current directory names, else K7100.db there)\n"
                       "  --help            this help\n");
    if (topic == QLatin1String("audit"))
        return QStringLiteral("Usage: k7100daq audit [--since DATE] [--json] [--database DB]\n\n"
                              "The audit trail, oldest first, one line per change, tab-separated: time,\n"
                              "workstation, login name, action, object id, object name and detail.\n\nOptions:\n"
                              "  --since DATE      the changes from this date (or date and time) on\n"
                              "  --json            JSON instead of text\n")
            + common;
    if (topic == QLatin1String("deleted"))
        return QStringLiteral("Usage: k7100daq deleted [--database DB]\n\n"
                              "The deleted tests that can still be restored, newest first, tab-separated: name,\n"
                              "deleted at, by (login name), on (workstation), readings, and the time after which\n"
                              "a start of the program purges it.\n\nOptions:\n")
            + common;
    if (topic == QLatin1String("restore"))
        return QStringLiteral("Usage: k7100daq restore <test name> [--as NEW NAME] [--database DB]\n\n"
                              "Puts the deleted test of that name (the newest one when there are several) back\n"
                              "among the tests with every reading. When a stored test has its name now, nothing\n"
                              "is restored unless another name is given.\n\nOptions:\n"
                              "  --as NAME         restore under this name\n")
            + common;
    // An empty result tells the caller this topic belongs to no records command.
    return {};
}

} // namespace CommandLineRecords
