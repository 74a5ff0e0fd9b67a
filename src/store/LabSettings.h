#pragma once
// The lab's settings that every workstation on the database shares (LabSetting rows, name and value): the
// calibration tolerance and interval, and how long deleted tests are kept. A setting never written reads
// as its default; a change is written with its audit row in one transaction.
#include <QSqlDatabase>
#include <QString>
#include <optional>

struct CalibrationTolerance {
    // A speed's reading passes when it is within any tolerance that is set: ±cp of the fluid's certified
    // viscosity, or ±percent of it (a lab that sets both allows the larger of the two, as the fluid makers'
    // "±1.5 cP or ±x %, whichever is greater" does). With neither set every reading passes.
    std::optional<double> cp = 1.5;
    std::optional<double> percent;

    bool accepts(double errorCp, double percentError) const;
    // "±1.5 cP", "±1.5 cP or ±2 %", "±2 %", "none".
    QString text() const;
};

class LabSettings {
public:
    static constexpr double DefaultToleranceCp = 1.5;
    static constexpr int DefaultIntervalDays = 30;
    static constexpr int DefaultDeletedTestDays = 30;

    explicit LabSettings(const QSqlDatabase &db) : db_(db) {}

    CalibrationTolerance tolerance() const;
    int calibrationIntervalDays() const;
    int deletedTestDays() const;

    // Each writes the setting and its audit row ("setting changed", old and new value); false with
    // lastError() on a database error. Days below 1 are refused.
    bool setTolerance(const CalibrationTolerance &tolerance);
    bool setCalibrationIntervalDays(int days);
    bool setDeletedTestDays(int days);

    QString lastError() const { return lastError_; }

private:
    std::optional<QString> value(const QString &name) const;
    bool write(const QString &name, const QString &value);

    QSqlDatabase db_;
    mutable QString lastError_;
};
