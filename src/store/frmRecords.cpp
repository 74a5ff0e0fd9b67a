/*
 * Builds the two record windows. Each hands RecordListWindow a fill callback, which reads from the
 * database and turns the result into string rows through RecordViews, and a list of buttons.
 * Deleted Tests keeps the entries it last read, so that a button acts on the entry at the chosen
 * row; Audit Log turns the filter fields into an AuditLog filter first. A failed read shows a
 * critical message and makes fill return nullopt. showModal takes ownership of a window and runs
 * it modally.
 */
#include "store/frmRecords.h"

#include "common/AppContext.h"
#include "platform/Prompts.h"
#include "platform/RecordListWindow.h"
#include "store/Database.h"
#include "store/RecordViews.h"

namespace frmRecords {

std::unique_ptr<RecordListWindow> deletedTests(AppContext &context, QWidget *parent)
{
    // The rows shown, for the buttons to act on.
    auto shown = std::make_shared<QList<DeletedTestEntry>>();
    // context is captured by reference, so the AppContext must outlive the window; the fields
    // argument is unused, since this window has no filters.
    auto fill = [&context, shown](const QStringList &) -> std::optional<QList<QStringList>> {
        DeletedTests deleted(context.database->connection());
        const auto entries = deleted.list();
        if (!entries) {
            context.prompts->message(QStringLiteral("The deleted tests cannot be read: ") + deleted.lastError(),
                                     QStringLiteral("Database Error"), MsgButtons::Ok, MsgIcon::Critical);
            return std::nullopt;
        }
        *shown = *entries;
        return RecordViews::deletedRows(*entries);
    };
    // restore(false) restores under the entry's own name and restore(true) asks for a name; each
    // call makes the action for one button.
    auto restore = [&context, shown](bool askName) {
        return [&context, shown, askName](int row) {
            // A row outside the list last read, such as -1, does nothing and returns false.
            if (row < 0 || row >= shown->size())
                return false;
            DeletedTests deleted(context.database->connection());
            const bool restored = RecordViews::restoreDeleted(*context.prompts, deleted, shown->at(row), askName);
            // The database is checkpointed only after a restore that succeeded.
            if (restored)
                context.database->checkpoint();
            return restored;
        };
    };
    return std::make_unique<RecordListWindow>(
        QStringLiteral("frmDeletedTests"), QStringLiteral("Deleted Tests"), QList<RecordListWindow::Filter>(),
        RecordViews::deletedColumns(), fill,
        QList<RecordListWindow::Action>{
            {QStringLiteral("cmdRestore"), QStringLiteral("&Restore"), restore(false)},
            {QStringLiteral("cmdRestoreAs"), QStringLiteral("Restore &As..."), restore(true)}},
        parent);
}

std::unique_ptr<RecordListWindow> auditLog(AppContext &context, QWidget *parent)
{
    auto fill = [&context](const QStringList &fields) -> std::optional<QList<QStringList>> {
        const auto filter = RecordViews::auditFilter(*context.prompts, fields);
        // Without a filter the log is not read and fill returns nullopt.
        if (!filter)
            return std::nullopt;
        QString error;
        const auto rows = AuditLog::read(context.database->connection(), *filter, &error);
        if (!rows) {
            context.prompts->message(QStringLiteral("The audit log cannot be read: ") + error,
                                     QStringLiteral("Database Error"), MsgButtons::Ok, MsgIcon::Critical);
            return std::nullopt;
        }
        return RecordViews::auditRows(*rows);
    };
    const QList<RecordListWindow::Filter> filters = {
        {QStringLiteral("txtFrom"), QStringLiteral("&From:"), QStringLiteral("A date, or a date and time")},
        {QStringLiteral("txtTo"), QStringLiteral("&To:"), QStringLiteral("A date (the whole day), or a date and time")},
        {QStringLiteral("txtAction"), QStringLiteral("A&ction:"), QStringLiteral("For example: test deleted")},
        {QStringLiteral("txtObject"), QStringLiteral("O&bject:"),
         QStringLiteral("Part of a test's or sequence's name")},
        {QStringLiteral("txtUser"), QStringLiteral("&User:"), QStringLiteral("A login name")},
    };
    return std::make_unique<RecordListWindow>(QStringLiteral("frmAuditLog"), QStringLiteral("Audit Log"), filters,
                                              RecordViews::auditColumns(), fill, QList<RecordListWindow::Action>(),
                                              parent);
}

// The window is destroyed when this returns, since the parameter owns it.
void showModal(std::unique_ptr<RecordListWindow> window)
{
    window->setModal(true);
    window->exec();
}

} // namespace frmRecords
