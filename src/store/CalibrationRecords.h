#pragma once
// The stored calibration checks (CalibrationCheck, one row a check, and CalibrationReading, one row a
// target of the check's table) and the calibration state of a test: which check preceded it on its
// workstation (TestCalibration), and what that says at the time of the test.
//
// A check is stored once it has ended: "passed" when it ran to its end and every speed it ran is within
// the lab's tolerance, "failed" when it ran to its end and a speed is outside it (or gave no reading),
// "not completed" when it was stopped or the line failed - never "passed".
#include "store/LabSettings.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

struct CalibrationReadingRecord {
    int rowNo = 0;        // 0..4, the table's row
    int targetStress = 0; // dyn/cm2
    double speedRpm = 0;
    bool run = false;               // the speed was sent to the instrument
    std::optional<double> measured; // dyn/cm2
    QString error;                  // the table's "Error (dyn/cm2)" text
    QString percentError;           // the table's "Error (%)" text
    std::optional<double> errorCp;  // the reading's error as a viscosity, signed
    bool within = false;            // within the tolerance the check was judged by
};

struct CalibrationCheckRecord {
    static QString passed() { return QStringLiteral("passed"); }
    static QString failed() { return QStringLiteral("failed"); }
    static QString notCompleted() { return QStringLiteral("not completed"); }

    qint64 checkId = 0;
    QDateTime checkedAt;
    QString workstation;
    QString operatorName;
    QString port;
    QString rotorBob;
    QString fluidName;         // the fluid's name or batch, as entered
    double fluidViscosity = 0; // cP, certified
    QString fluidTemperature;  // as entered
    bool completed = false;
    QString verdict;
    CalibrationTolerance tolerance;
    QList<CalibrationReadingRecord> readings;

    // Fills every reading's errorCp and within, and the verdict, from completed and the tolerance.
    void judge();
};

// Which checks a list shows; empty fields do not narrow.
struct CalibrationFilter {
    QString port;
    QString workstation;
};

// What a test's report says of the instrument's calibration when the test was recorded.
struct CalibrationState {
    enum class Kind { None, Passed, Failed, Overdue };
    Kind kind = Kind::None;
    QDateTime checkedAt; // of the check that preceded the test; invalid for None
    // "Calibration check: 2026-12-01 09:30, passed", "Calibration check: none".
    QString text() const;
    // The same without "Calibration check: " ("2026-12-01 09:30, passed", "none").
    QString value() const;
};

class CalibrationRecords {
public:
    explicit CalibrationRecords(const QSqlDatabase &db) : db_(db) {}

    // Stores a judged check with its readings and its audit row in one transaction; the check's number,
    // or nullopt with lastError().
    std::optional<qint64> store(const CalibrationCheckRecord &check);

    // Newest first, without their readings.
    std::optional<QList<CalibrationCheckRecord>> list(const CalibrationFilter &filter = {}) const;
    // One check with its readings.
    std::optional<CalibrationCheckRecord> find(qint64 checkId) const;

    // The newest completed check (passed or failed) of the workstation at or before `at`; nullopt when
    // there is none. A check that was stopped says nothing of the instrument.
    std::optional<CalibrationCheckRecord> lastBefore(const QString &workstation, const QDateTime &at) const;
    // The newest passing check of the workstation.
    std::optional<CalibrationCheckRecord> lastPassed(const QString &workstation) const;

    // True when the newest passing check is older than intervalDays at `now`, or there is none.
    static bool isOverdue(const std::optional<CalibrationCheckRecord> &lastPassed, int intervalDays,
                          const QDateTime &now);

    // Links a test recorded `at` to the check that preceded it on this workstation (none: no link), inside
    // the caller's write transaction.
    bool linkTest(qint64 testId, const QString &workstation, const QDateTime &at);
    // What the test's link says: its check's verdict, "overdue" when the check passed but more than the
    // lab's interval before the test was recorded, none when the test has no link.
    CalibrationState stateOfTest(qint64 testId) const;

    QString lastError() const { return lastError_; }

private:
    std::optional<QList<CalibrationCheckRecord>> select(const QString &where, const QVariantList &values,
                                                        int limit = -1) const;

    QSqlDatabase db_;
    mutable QString lastError_;
};
