#pragma once
// The audit trail: one AuditLog row for every change the program makes to stored data, written inside the
// transaction of the change itself, so that a change and its row are stored together or not at all. The
// program only ever adds rows: it never changes or deletes one.
//
// Who made the change is the workstation (the computer's host name) and the operator's login name; when is
// the workstation's local time, to the second.
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <optional>

// The program and person making changes.
struct AuditActor {
    QString workstation;
    QString userName;
    // This computer's host name and the login name of the user running the program.
    static AuditActor current();
};

struct AuditEntry {
    qint64 entryId = 0;
    QDateTime at;
    QString workstation;
    QString userName;
    QString action;
    std::optional<qint64> objectId; // a test's or sequence's id, a check's number; none for a setting
    QString objectName;
    QString detail;
};

// The actions the program records (the Action column).
namespace AuditAction {
inline QString testRecorded()
{
    return QStringLiteral("test recorded");
}
inline QString testRetrieved()
{
    return QStringLiteral("test retrieved");
}
inline QString testImported()
{
    return QStringLiteral("test imported");
}
inline QString testCopied()
{
    return QStringLiteral("test copied");
}
inline QString testEdited()
{
    return QStringLiteral("related information edited");
}
inline QString testRenamed()
{
    return QStringLiteral("test renamed");
}
inline QString testDeleted()
{
    return QStringLiteral("test deleted");
}
inline QString testRestored()
{
    return QStringLiteral("test restored");
}
inline QString testPurged()
{
    return QStringLiteral("deleted test purged");
}
inline QString sequenceCreated()
{
    return QStringLiteral("sequence created");
}
inline QString sequenceRenamed()
{
    return QStringLiteral("sequence renamed");
}
inline QString sequenceEdited()
{
    return QStringLiteral("sequence edited");
}
inline QString sequenceDeleted()
{
    return QStringLiteral("sequence deleted");
}
inline QString calibrationStored()
{
    return QStringLiteral("calibration check stored");
}
inline QString settingChanged()
{
    return QStringLiteral("setting changed");
}
} // namespace AuditAction

// Which rows a reader wants; empty fields do not narrow.
struct AuditFilter {
    QDateTime since; // rows at or after
    QDateTime until; // rows before
    QString action;  // exactly this action
    QString object;  // the object's name contains this text (letter case ignored)
    QString userName;
};

class AuditLog {
public:
    // Adds a row inside the caller's write transaction; false with *error on a database error (the caller
    // then rolls its change back). A database without the record tables (a server user who may not make
    // them) takes the change without a row.
    static bool append(const QSqlDatabase &db, const QString &action, std::optional<qint64> objectId,
                       const QString &objectName, const QString &detail, QSqlError *error = nullptr,
                       const AuditActor &actor = AuditActor::current(),
                       const QDateTime &at = QDateTime::currentDateTime());

    // The rows that match, oldest first. nullopt on a read error (*error says which).
    static std::optional<QList<AuditEntry>> read(const QSqlDatabase &db, const AuditFilter &filter = {},
                                                 QString *error = nullptr);
};
