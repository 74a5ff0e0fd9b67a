/*
 * Turns stored calibration checks into text rows and an Excel sheet, and edits the lab's
 * calibration settings through prompts. rows() and checkRows() format each check and its readings
 * as text. workbook() reuses rows() for each check's summary line and checkRows() for the reading
 * lines beneath it, so the sheet shows the same texts as the screen. exportTo() asks for a path,
 * lets ProtectedFiles refuse it, writes the workbook and then tries to open it. editSettings()
 * asks four questions in a fixed order and stores nothing unless all four are answered.
 */
#include "calcheck/CalibrationHistory.h"

#include "common/AppContext.h"
#include "common/NumberText.h"
#include "platform/Prompts.h"
#include "platform/WorkbookModel.h"
#include "platform/XlsxWriter.h"
#include "store/Database.h"
#include "store/ProtectedFiles.h"

#include <QDir>
#include <QFileInfo>

namespace CalibrationHistory {

namespace {
// An absent value reads "N/A". A present one goes through NumberText with the given pattern.
QString number(const std::optional<double> &v, const char *format)
{
    return v ? NumberText::Format(*v, QString::fromLatin1(format)) : QStringLiteral("N/A");
}
} // namespace

QString title()
{
    return QStringLiteral("Calibration History");
}

QStringList columns()
{
    return {QStringLiteral("Date and Time"), QStringLiteral("Verdict"),        QStringLiteral("Workstation"),
            QStringLiteral("Operator"),      QStringLiteral("Port"),           QStringLiteral("Rotor-Bob"),
            QStringLiteral("Fluid"),         QStringLiteral("Viscosity (cP)"), QStringLiteral("Fluid Temperature"),
            QStringLiteral("Tolerance")};
}

// Gives one row per check, in the order given, with the values in the order of columns().
// workbook() relies on the viscosity staying at index 7.
QList<QStringList> rows(const QList<CalibrationCheckRecord> &checks)
{
    QList<QStringList> out;
    for (const CalibrationCheckRecord &c : checks)
        out << QStringList{c.checkedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                           c.verdict,
                           c.workstation,
                           c.operatorName,
                           c.port,
                           c.rotorBob,
                           c.fluidName,
                           NumberText::Format(c.fluidViscosity, QStringLiteral("0.0##")),
                           c.fluidTemperature,
                           c.tolerance.text()};
    return out;
}

QStringList checkColumns()
{
    return {QStringLiteral("Shear Stress  (dyn/cm2)"),
            QStringLiteral("Speed (Rpm)"),
            QStringLiteral("Measured Shear Stress (dyn/cm2)"),
            QStringLiteral("Error (dyn/cm2)"),
            QStringLiteral("Error (%)"),
            QStringLiteral("Error (cP)"),
            QStringLiteral("Within Tolerance")};
}

// Gives one row per stored reading, in stored order, matching checkColumns(). The two error texts
// are shown as stored, whatever the run state.
QList<QStringList> checkRows(const CalibrationCheckRecord &check)
{
    QList<QStringList> out;
    for (const CalibrationReadingRecord &r : check.readings) {
        // A reading counts as measured only when it was run and also holds a value. A reading that
        // was not run shows "N/A" even if a value is left in it.
        const bool measured = r.run && r.measured;
        // The last column tests "not run" before within, so a reading that was not run reads "not
        // run" whatever its within flag says.
        out << QStringList{QString::number(r.targetStress),
                           r.run ? NumberText::Format(r.speedRpm, QStringLiteral("0.00")) : QStringLiteral("N/A"),
                           measured ? number(r.measured, "0") : QStringLiteral("N/A"),
                           r.error,
                           r.percentError,
                           number(r.errorCp, "0.00"),
                           !r.run         ? QStringLiteral("not run")
                               : r.within ? QStringLiteral("yes")
                                          : QStringLiteral("no")};
    }
    return out;
}

// Layout: the title goes in A1, then each check gets a header row, its summary row, a reading
// header shifted one column right, its readings and one blank row. For example, two checks with
// three readings each give rows 3 to 8 for the first, a blank row 9, and the second starting at
// row 10.
WorkbookModel workbook(const QList<CalibrationCheckRecord> &checks)
{
    WorkbookModel book;
    WorkbookModel::Sheet &sheet = book.addSheet(title());
    sheet.setText(1, 1, title());
    sheet.setBold({1, 1, 1, 1}, true);
    const QStringList heads = columns();
    const QStringList readingHeads = checkColumns();
    // Row 2 stays empty between the title and the first check.
    int row = 3;
    for (const CalibrationCheckRecord &c : checks) {
        for (int i = 0; i < heads.size(); ++i)
            sheet.setText(row, i + 1, heads[i]);
        sheet.setBold({row, 1, row, int(heads.size())}, true);
        ++row;
        // rows() of a one-element list yields this check's single summary row.
        const QStringList values = rows({c}).first();
        for (int i = 0; i < values.size(); ++i) {
            // Index 7 (column H) is the viscosity. It is written as a number instead of its
            // formatted text, so it stays numeric in the sheet.
            if (i == 7)
                sheet.setNumber(row, i + 1, c.fluidViscosity);
            else
                sheet.setText(row, i + 1, values[i]);
        }
        row += 1;
        // Reading columns start in column B, which indents them under their check.
        for (int i = 0; i < readingHeads.size(); ++i)
            sheet.setText(row, i + 2, readingHeads[i]);
        ++row;
        for (const QStringList &r : checkRows(c)) {
            for (int i = 0; i < r.size(); ++i)
                sheet.setText(row, i + 2, r[i]);
            ++row;
        }
        ++row;
    }
    sheet.autoFitColumns(1, int(readingHeads.size()) + 1);
    return book;
}

QString exportTo(AppContext &context, const QList<CalibrationCheckRecord> &checks)
{
    Prompts &prompts = *context.prompts;
    const QString dialogTitle = QStringLiteral("Export to Excel");
    // The dialog proposes a fixed name in the working folder, or in the current folder when no
    // working folder is set.
    const QString proposed = QDir(context.workDir.isEmpty() ? QDir::currentPath() : context.workDir)
                                 .filePath(QStringLiteral("Calibration history.xlsx"));
    QString path = prompts.saveFileName(dialogTitle, proposed, QStringLiteral("Excel Workbook (*.xlsx)"));
    if (path.isEmpty())
        return {};
    // A name typed without any suffix gets .xlsx added. A name with another suffix is kept as
    // typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    // ProtectedFiles judges the chosen path against the database file and the working folder. When
    // it refuses, nothing is written and "" is returned.
    if (ProtectedFiles::refused(prompts, dialogTitle, path, context.database ? context.database->path() : QString(),
                                context.workDir))
        return {};
    QString reason;
    // On a write failure the writer's reason is shown under the path, and "" is returned.
    if (!XlsxWriter::write(workbook(checks), path, &reason)) {
        prompts.message(QStringLiteral("The calibration history could not be saved to\n%1\n\n%2")
                            .arg(QDir::toNativeSeparators(path), reason),
                        dialogTitle, MsgButtons::Ok, MsgIcon::Critical);
        return {};
    }
    // When the desktop cannot open the file, the saved path is shown instead. In both cases the
    // written path is returned.
    if (!prompts.openWithDesktop(path))
        prompts.message(QStringLiteral("The calibration history was saved to\n%1").arg(QDir::toNativeSeparators(path)),
                        dialogTitle, MsgButtons::Ok, MsgIcon::Information);
    return path;
}

// Each question is prefilled with the current value. A Cancel on any question returns false before
// any setter is called.
bool editSettings(Prompts &prompts, const QSqlDatabase &db)
{
    const QString settingsTitle = QStringLiteral("Calibration Settings");
    LabSettings settings(db);
    const CalibrationTolerance now = settings.tolerance();
    // An absent tolerance is proposed as an empty field, so accepting it unchanged keeps it
    // absent.
    auto numberText = [](const std::optional<double> &v) { return v ? QString::number(*v) : QString(); };
    // One answer: nullopt for Cancel; an empty text is "none" where allowed.
    auto ask = [&](const QString &question, const QString &current, bool mayBeEmpty,
                   double least) -> std::optional<std::optional<double>> {
        // Loops until it gets a valid number, an allowed empty answer or Cancel. The result is
        // nested: an outer nullopt means Cancel, and an inner nullopt means "none". For example,
        // "" with mayBeEmpty gives {nullopt}, "-1" with least 0 is told and asked again, and " 2.5
        // " gives {2.5}.
        for (;;) {
            const std::optional<QString> typed = prompts.input(question, settingsTitle, current);
            if (!typed)
                return std::nullopt;
            const QString text = typed->trimmed();
            if (text.isEmpty() && mayBeEmpty)
                return std::optional<double>();
            bool ok = false;
            const double v = text.toDouble(&ok);
            if (ok && v >= least)
                return std::optional<double>(v);
            prompts.message(QStringLiteral("\"%1\" is not a number of at least %2.").arg(text).arg(least),
                            settingsTitle, MsgButtons::Ok, MsgIcon::Exclamation);
        }
    };
    const auto cp =
        ask(QStringLiteral("Tolerance in cP of the certified viscosity (empty: none):"), numberText(now.cp), true, 0);
    if (!cp)
        return false;
    const auto percent = ask(QStringLiteral("Tolerance in % of the certified viscosity (empty: none):"),
                             numberText(now.percent), true, 0);
    if (!percent)
        return false;
    // The interval and the kept days may not be empty and must be at least 1.
    const auto interval = ask(QStringLiteral("Days between calibration checks:"),
                              QString::number(settings.calibrationIntervalDays()), false, 1);
    if (!interval)
        return false;
    const auto kept =
        ask(QStringLiteral("Days deleted tests are kept:"), QString::number(settings.deletedTestDays()), false, 1);
    if (!kept)
        return false;
    CalibrationTolerance tolerance;
    tolerance.cp = *cp;
    tolerance.percent = *percent;
    // Stores the tolerance, then the interval, then the kept days. The first failure stops the
    // chain and its error is shown. The day counts are truncated to int, so an answer of 2.9 is
    // stored as 2.
    if (!settings.setTolerance(tolerance) || !settings.setCalibrationIntervalDays(int(**interval))
        || !settings.setDeletedTestDays(int(**kept))) {
        prompts.message(QStringLiteral("The settings could not be stored: ") + settings.lastError(),
                        QStringLiteral("Database Error"), MsgButtons::Ok, MsgIcon::Critical);
        return false;
    }
    return true;
}

} // namespace CalibrationHistory
