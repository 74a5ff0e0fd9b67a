/*
 * Turns deleted-test and audit entries into the text rows of their windows, parses the Audit Log's
 * filter fields, and drives the rename and restore questions through Prompts. The row builders
 * keep the column order of deletedColumns() and auditColumns(). renameTest() and restoreDeleted()
 * loop: each asks, calls TestLibrary or DeletedTests, and on an outcome the user can correct tells
 * them and asks again, ending on success, cancel, a vanished test or a database error.
 */
#include "store/RecordViews.h"

#include "platform/Prompts.h"
#include "store/SampleTime.h"
#include "store/TestLibrary.h"

namespace RecordViews {

namespace {
QString timeText(const QDateTime &t)
{
    // An invalid time shows as an empty cell.
    return t.isValid() ? SampleTime::toDisplay(t) : QString();
}
} // namespace

QString renameTitle()
{
    return QStringLiteral("Rename Test");
}

QString restoreTitle()
{
    return QStringLiteral("Deleted Tests");
}

QStringList deletedColumns()
{
    return {QStringLiteral("Test Name"),   QStringLiteral("Deleted"),  QStringLiteral("By"),
            QStringLiteral("Workstation"), QStringLiteral("Readings"), QStringLiteral("Kept Until")};
}

QList<QStringList> deletedRows(const QList<DeletedTestEntry> &entries)
{
    QList<QStringList> rows;
    for (const DeletedTestEntry &e : entries)
        rows << QStringList{e.testName,    timeText(e.deletedAt),       e.userName,
                            e.workstation, QString::number(e.readings), timeText(e.purgedAfter)};
    return rows;
}

QStringList auditColumns()
{
    return {QStringLiteral("Time"), QStringLiteral("Workstation"), QStringLiteral("User"),  QStringLiteral("Action"),
            QStringLiteral("Id"),   QStringLiteral("Object"),      QStringLiteral("Detail")};
}

QList<QStringList> auditRows(const QList<AuditEntry> &entries)
{
    QList<QStringList> rows;
    for (const AuditEntry &e : entries)
        rows << QStringList{
            timeText(e.at), e.workstation, e.userName, e.action, e.objectId ? QString::number(*e.objectId) : QString(),
            e.objectName,   e.detail};
    return rows;
}

std::optional<AuditFilter> auditFilter(Prompts &prompts, const QStringList &fields, const QLocale &locale)
{
    // Fields past the list's end count as empty, so a shorter list just sets fewer filters.
    auto field = [&](int i) { return i < fields.size() ? fields.at(i).trimmed() : QString(); };
    AuditFilter filter;
    for (int i : {0, 1}) {
        // An empty date field leaves that bound open.
        if (field(i).isEmpty())
            continue;
        const auto t = SampleTime::parse(field(i), locale);
        if (!t) {
            prompts.message(QStringLiteral("\"%1\" is not a date. Please enter it as yyyy-mm-dd or yyyy-mm-dd hh:mm, "
                                           "or in your usual date format.")
                                .arg(field(i)),
                            QStringLiteral("Audit Log"), MsgButtons::Ok, MsgIcon::Exclamation);
            return std::nullopt;
        }
        // A day alone up to: the whole of that day.
        const bool dayOnly = t->time() == QTime(0, 0) && !field(i).contains(QLatin1Char(':'));
        (i == 0 ? filter.since : filter.until) = i == 1 && dayOnly ? t->addDays(1) : *t;
    }
    filter.action = field(2);
    filter.object = field(3);
    filter.userName = field(4);
    return filter;
}

std::optional<QString> renameTest(Prompts &prompts, TestLibrary &library, int testId, const QString &currentName)
{
    // Holds the user's last typed text, so a refused name is offered again for correcting.
    QString proposed = currentName;
    for (;;) {
        const std::optional<QString> typed =
            prompts.input(QStringLiteral("New name for the test %1:").arg(currentName), renameTitle(), proposed);
        // Cancel ends without renaming.
        if (!typed)
            return std::nullopt;
        proposed = *typed;
        switch (library.renameTest(testId, *typed)) {
        // Returns the typed name without its surrounding spaces.
        case TestLibrary::RenameOutcome::Renamed: return typed->trimmed();
        case TestLibrary::RenameOutcome::BlankName:
            prompts.message(QStringLiteral("Must input a test name."), QStringLiteral("Blank Input Error."));
            continue;
        case TestLibrary::RenameOutcome::NameTaken:
            prompts.message(QStringLiteral("Duplicated test name. Please enter a new test name."),
                            QStringLiteral("Test Name Error."));
            continue;
        case TestLibrary::RenameOutcome::NotFound:
            prompts.message(QStringLiteral("The test %1 is no longer in the database.").arg(currentName), renameTitle(),
                            MsgButtons::Ok, MsgIcon::Exclamation);
            return std::nullopt;
        case TestLibrary::RenameOutcome::Failed:
            prompts.message(QStringLiteral("The test could not be renamed: ") + library.lastError(),
                            QStringLiteral("Database Error"), MsgButtons::Ok, MsgIcon::Critical);
            return std::nullopt;
        }
    }
}

bool restoreDeleted(Prompts &prompts, DeletedTests &deleted, const DeletedTestEntry &entry, bool askName)
{
    // Empty means restore under the test's own name; it is filled only once the user is asked.
    QString name;
    bool ask = askName;
    for (;;) {
        if (ask) {
            const std::optional<QString> typed =
                prompts.input(QStringLiteral("Restore the deleted test %1 under the name:").arg(entry.testName),
                              restoreTitle(), name.isEmpty() ? entry.testName : name);
            // Cancel leaves the test deleted.
            if (!typed)
                return false;
            name = typed->trimmed();
            // A blank answer is refused here without calling restore().
            if (name.isEmpty()) {
                prompts.message(QStringLiteral("Must input a test name."), QStringLiteral("Blank Input Error."));
                continue;
            }
        }
        // Without askName the first try passes the empty name, so the test comes back under its
        // own name when that is free.
        switch (deleted.restore(entry.deletedId, name)) {
        case DeletedTests::RestoreOutcome::Restored:
            // The count is the entry's readings as the list showed them.
            prompts.message(QStringLiteral("The test %1 was restored with %2 readings.")
                                .arg(name.isEmpty() ? entry.testName : name)
                                .arg(entry.readings),
                            restoreTitle(), MsgButtons::Ok, MsgIcon::Information);
            return true;
        case DeletedTests::RestoreOutcome::NameTaken:
            prompts.message(deleted.lastError(), restoreTitle(), MsgButtons::Ok, MsgIcon::Exclamation);
            // The refusal text comes from DeletedTests in the user's words; the next turn asks,
            // proposing the name just refused (the test's own after the first try).
            ask = true;
            continue;
        // An empty name reaching restore() just leads to asking.
        case DeletedTests::RestoreOutcome::BadName: ask = true; continue;
        case DeletedTests::RestoreOutcome::NotFound:
            prompts.message(QStringLiteral("The deleted test %1 was restored or purged meanwhile.").arg(entry.testName),
                            restoreTitle(), MsgButtons::Ok, MsgIcon::Exclamation);
            return false;
        case DeletedTests::RestoreOutcome::Failed:
            prompts.message(QStringLiteral("The test could not be restored: ") + deleted.lastError(),
                            QStringLiteral("Database Error"), MsgButtons::Ok, MsgIcon::Critical);
            return false;
        }
    }
}

} // namespace RecordViews
