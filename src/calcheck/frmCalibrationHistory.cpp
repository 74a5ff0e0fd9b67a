/*
 * Builds the calibration history as a RecordListWindow driven by callbacks. The fill callback
 * reads the checks for the port and workstation filters and keeps them in a shared list. Open and
 * Export use that list to map a row back to its record, so they see only what the last successful
 * fill listed. Each callback opens its own CalibrationRecords on the database connection.
 */
#include "calcheck/frmCalibrationHistory.h"

#include "calcheck/CalibrationHistory.h"
#include "common/AppContext.h"
#include "platform/Prompts.h"
#include "platform/RecordListWindow.h"
#include "store/Database.h"

namespace frmCalibrationHistory {

std::unique_ptr<RecordListWindow> build(AppContext &context, QWidget *parent)
{
    // Shared so that every lambda copy holds the same list, which lives as long as the window
    // keeps the callbacks.
    auto shown = std::make_shared<QList<CalibrationCheckRecord>>();
    // Fields arrive in the order of the filters: 0 is the port, 1 the workstation. value() gives
    // an empty string for a missing field.
    auto fill = [&context, shown](const QStringList &fields) -> std::optional<QList<QStringList>> {
        CalibrationFilter filter;
        filter.port = fields.value(0).trimmed();
        filter.workstation = fields.value(1).trimmed();
        CalibrationRecords records(context.database->connection());
        const auto checks = records.list(filter);
        // On a read failure the user is told and nullopt is returned; shown keeps the previous
        // list.
        if (!checks) {
            context.prompts->message(QStringLiteral("The calibration history cannot be read: ") + records.lastError(),
                                     QStringLiteral("Database Error"), MsgButtons::Ok, MsgIcon::Critical);
            return std::nullopt;
        }
        *shown = *checks;
        return CalibrationHistory::rows(*checks);
    };
    auto open = [&context, shown, parent](int row) {
        // Rejects an out-of-range row, such as -1 when nothing is selected.
        if (row < 0 || row >= shown->size())
            return false;
        // Looks the check up again by its id; if that lookup finds nothing, no table opens.
        const auto check = CalibrationRecords(context.database->connection()).find(shown->at(row).checkId);
        if (!check)
            return false;
        const QString title = QStringLiteral("Calibration Check %1, %2")
                                  .arg(check->checkedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")), check->verdict);
        const QList<QStringList> rows = CalibrationHistory::checkRows(*check);
        // The nested table has no filters and no actions, and its fill always returns the rows
        // captured here.
        RecordListWindow table(
            QStringLiteral("frmCalibrationCheckTable"), title, {}, CalibrationHistory::checkColumns(),
            [rows](const QStringList &) { return std::optional<QList<QStringList>>(rows); }, {}, parent);
        table.setModal(true);
        table.exec();
        // Returning false leaves the list as it is; settingsOf returns true to have it read again.
        return false;
    };
    auto exportAll = [&context, shown](int) {
        QList<CalibrationCheckRecord> full;
        CalibrationRecords records(context.database->connection());
        for (const CalibrationCheckRecord &c : *shown)
            full << records.find(c.checkId).value_or(c);
        CalibrationHistory::exportTo(context, full);
        return false;
    };
    auto settingsOf = [&context](int) {
        CalibrationHistory::editSettings(*context.prompts, context.database->connection());
        return true; // the tolerance column shows each check's own; the list is read again all the same
    };
    const QList<RecordListWindow::Filter> filters = {
        {QStringLiteral("txtPort"), QStringLiteral("&Port:"), QStringLiteral("For example: Comm 1")},
        {QStringLiteral("txtWorkstation"), QStringLiteral("&Workstation:"), QStringLiteral("A computer's name")},
    };
    return std::make_unique<RecordListWindow>(
        QStringLiteral("frmCalibrationHistory"), CalibrationHistory::title(), filters, CalibrationHistory::columns(),
        fill,
        QList<RecordListWindow::Action>{
            {QStringLiteral("cmdOpen"), QStringLiteral("&Open"), open},
            {QStringLiteral("cmdExport"), QStringLiteral("&Export to Excel..."), exportAll, false},
            {QStringLiteral("cmdSettings"), QStringLiteral("&Settings..."), settingsOf, false}},
        parent);
}

void showModal(AppContext &context, QWidget *parent)
{
    const auto window = build(context, parent);
    window->setModal(true);
    window->exec();
}

} // namespace frmCalibrationHistory
