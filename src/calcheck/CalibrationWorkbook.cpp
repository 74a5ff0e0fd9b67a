/*
 * Builds a single-sheet workbook from the current check's table and saves it where the operator
 * chooses. build() lays out a title, the viscosity and start time, then a bordered five-column
 * grid whose cells are formatted numbers or the table's not-measured text. exportTo() refuses a
 * table with no check, proposes a timestamped name from proposedPath(), lets ProtectedFiles veto
 * the path, writes the file and then tries to open it.
 */
#include "calcheck/CalibrationWorkbook.h"

#include "calcheck/CalibrationTable.h"
#include "common/AppContext.h"
#include "common/NumberText.h"
#include "platform/Prompts.h"
#include "platform/WorkbookModel.h"
#include "platform/XlsxWriter.h"
#include "store/Database.h"
#include "store/ProtectedFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The grid's header sits on row 6, below the viscosity (row 3) and the date (row 4), with row 5
// left empty.
constexpr int kHeaderRow = 6;
constexpr int kColumns = 5;

// A missing value gets the table's not-measured text instead of a number, so that cell gets no
// number format.
void setNumberOrNA(WorkbookModel::Sheet &sheet, int row, int column, bool present, double value,
                   const std::string &format)
{
    if (!present) {
        sheet.setText(row, column, CalibrationRow::notMeasured());
        return;
    }
    sheet.setNumber(row, column, value);
    sheet.setNumberFormat({row, column, row, column}, format);
}

} // namespace

WorkbookModel CalibrationWorkbook::build(const CalibrationTable &table)
{
    WorkbookModel book;
    WorkbookModel::Sheet &sheet = book.addSheet(sheetName());
    sheet.setText(1, 1, QStringLiteral("Auto Calibration Check"));
    sheet.setBold({1, 1, 1, 1}, true);

    sheet.setText(3, 1, QStringLiteral("Calibration Fluid Viscosity:"));
    sheet.setNumber(3, 2, table.plan().viscosity);
    sheet.setText(3, 3, QStringLiteral("cP"));
    sheet.setText(4, 1, QStringLiteral("Date and Time:"));
    sheet.setText(4, 2, table.startedAt().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));

    const QString headers[kColumns] = {QStringLiteral("Shear Stress  (dyn/cm2)"), QStringLiteral("Speed (Rpm)"),
                                       QStringLiteral("Measured Shear Stress (dyn/cm2)"),
                                       QStringLiteral("Error (dyn/cm2)"), QStringLiteral("Error (%)")};
    for (int c = 0; c < kColumns; ++c)
        sheet.setText(kHeaderRow, c + 1, headers[c]);
    sheet.setBold({kHeaderRow, 1, kHeaderRow, kColumns}, true);

    // Data rows start right under the header. For example, 12 rows fill rows 7 to 18.
    int row = kHeaderRow + 1;
    for (const CalibrationRow &r : table.rows()) {
        sheet.setNumber(row, 1, r.target);
        // Hundredths of rpm are what the instrument was sent.
        setNumberOrNA(sheet, row, 2, r.run, NumberText::RoundHalfAwayFromZero(r.speedRpm, 2), "0.00");
        // The 0 from value_or only fills the argument. It is never written, because present is
        // false whenever measured is empty.
        setNumberOrNA(sheet, row, 3, r.run && r.measured.has_value(), r.measured.value_or(0), "0");
        // The errors as the screen shows them, kept as numbers for further use.
        const bool measured = r.run && r.measured.has_value();
        // NumberText::Val parses the screen's error text into the number that is stored.
        setNumberOrNA(sheet, row, 4, measured, NumberText::Val(r.error), "0.0");
        setNumberOrNA(sheet, row, 5, measured, NumberText::Val(r.percentError), "0.0");
        ++row;
    }
    // The border spans the header to the last data row. With no rows, row - 1 is 6 and only the
    // header row is bordered.
    const CellRange grid{kHeaderRow, 1, row - 1, kColumns};
    for (BorderEdge edge : {BorderEdge::Left, BorderEdge::Top, BorderEdge::Bottom, BorderEdge::Right,
                            BorderEdge::InsideVertical, BorderEdge::InsideHorizontal})
        sheet.setBorder(grid, edge, BorderLine::Thin);
    sheet.autoFitColumns(1, kColumns);
    return book;
}

QString CalibrationWorkbook::proposedPath(const QDateTime &startedAt, const QString &workDir)
{
    // The time uses hyphens instead of colons, because colons are not allowed in Windows file
    // names.
    const QString name = QStringLiteral("Calibration check ") + startedAt.toString(QStringLiteral("yyyy-MM-dd hh-mm"))
        + QStringLiteral(".xlsx");
    return QDir(workDir.isEmpty() ? QDir::currentPath() : workDir).filePath(name);
}

QString CalibrationWorkbook::exportTo(AppContext &context, const CalibrationTable &table)
{
    Prompts &prompts = *context.prompts;
    // Before the first Start there is nothing to export: the operator is told and "" is returned.
    if (!table.hasCheck()) {
        prompts.message(nothingToExportText(), dialogTitle(), MsgButtons::Ok, MsgIcon::Information);
        return {};
    }
    QString path = prompts.saveFileName(dialogTitle(), proposedPath(table.startedAt(), context.workDir),
                                        QStringLiteral("Excel Workbook (*.xlsx)"));
    if (path.isEmpty())
        return {};
    // A name without a suffix gets .xlsx added, and other suffixes are kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    // When ProtectedFiles refuses the path, nothing is written and "" is returned.
    if (ProtectedFiles::refused(prompts, dialogTitle(), path, context.database ? context.database->path() : QString(),
                                context.workDir))
        return {};

    QString reason;
    if (!XlsxWriter::write(build(table), path, &reason)) {
        prompts.message(QStringLiteral("The calibration check could not be saved to\n%1\n\n%2")
                            .arg(QDir::toNativeSeparators(path), reason),
                        dialogTitle(), MsgButtons::Ok, MsgIcon::Critical);
        return {};
    }
    // When the desktop cannot open the file, the saved path is shown instead. In both cases the
    // path is returned.
    if (!prompts.openWithDesktop(path))
        prompts.message(QStringLiteral("The calibration check was saved to\n%1").arg(QDir::toNativeSeparators(path)),
                        dialogTitle(), MsgButtons::Ok, MsgIcon::Information);
    return path;
}
