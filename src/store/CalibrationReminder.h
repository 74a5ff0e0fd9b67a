#pragma once
// The notice that the instrument's calibration check is due: when this workstation's last passing check
// is older than the lab's interval, or it has none, the operator is told so without being held up (a
// notice, not a question), at most once while the program runs - at start-up or before the first
// real-time run, whichever finds it due first. Nothing is blocked.
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

class Prompts;

class CalibrationReminder {
public:
    static QString title() { return QStringLiteral("Calibration Check Due"); }
    // "No calibration check of this workstation has passed yet. ..." or "The last passing calibration
    // check of this workstation was on <date>, more than <n> days ago. ..."
    static QString text(const QDateTime &lastPassed, int intervalDays);

    // Tells the operator when the check is due and has not been told in this program run. True when told.
    bool tellIfDue(Prompts &prompts, const QSqlDatabase &db, const QString &workstation, const QDateTime &now);
    bool hasTold() const { return told_; }

private:
    bool told_ = false;
};
