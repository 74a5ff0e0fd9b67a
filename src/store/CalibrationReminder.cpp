/*
 * Builds the text of the calibration notice and shows it at most once for each CalibrationReminder
 * object. tellIfDue returns early when it has already told or the database is closed. Otherwise it
 * gets the last passing check from CalibrationRecords and compares it with the LabSettings
 * interval through isOverdue, and only then marks itself as having told and notifies the operator.
 */
#include "store/CalibrationReminder.h"

#include "platform/Prompts.h"
#include "store/CalibrationRecords.h"
#include "store/LabSettings.h"

QString CalibrationReminder::text(const QDateTime &lastPassed, int intervalDays)
{
    const QString advice = QStringLiteral("Run a calibration check with a certified fluid (Calibration Check in the "
                                          "main window) before relying on new results.");
    if (!lastPassed.isValid())
        return QStringLiteral("No calibration check of this workstation has passed yet. ") + advice;
    return QStringLiteral("The last passing calibration check of this workstation was on %1, more than %2 days ago. ")
               .arg(lastPassed.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
               .arg(intervalDays)
        + advice;
}

bool CalibrationReminder::tellIfDue(Prompts &prompts, const QSqlDatabase &db, const QString &workstation,
                                    const QDateTime &now)
{
    if (told_ || !db.isOpen())
        return false;
    const CalibrationRecords records(db);
    const auto last = records.lastPassed(workstation);
    if (!records.lastError().isEmpty())
        return false; // a database that cannot say does not raise a false alarm
    const int interval = LabSettings(db).calibrationIntervalDays();
    if (!CalibrationRecords::isOverdue(last, interval, now))
        return false;
    // told_ is set only when the notice is shown, so calls that find nothing due, or a closed
    // database, leave a later call free to tell.
    told_ = true;
    // With no passing check an invalid QDateTime is passed, which selects the "no check has passed
    // yet" wording.
    prompts.notify(text(last ? last->checkedAt : QDateTime(), interval), title(), MsgIcon::Exclamation);
    return true;
}
