/*
 * Writes rheology results into WorkbookModel sheets: the "Rheology" sheet of one test and the
 * "Comparison" sheet of several. Local helpers write bold, filled heading rows, numbers with a
 * fixed count of decimals or a fallback text, and framed tables. writeColumns lays out one value
 * column per run or per test from column 4, and both entry points use it. add picks a layout from
 * the run count, then lists the flow-curve readings under the models. Tables start at
 * ModelHeadingRow.
 */
#include "reports/RheologySheet.h"

#include "reports/ReportSheet.h"
#include "reports/ReportedTestInfo.h"
#include "reports/TestComparison.h"
#include "results/RheologyProfileTable.h"
#include "results/RheologyTable.h"

#include <cmath>
#include <string>

namespace {

std::string decimalsFormat(int decimals)
{
    // For example, 2 gives "0.00", while 0 or a negative count gives "0", so the value shows as a
    // whole number.
    return decimals <= 0 ? std::string("0") : "0." + std::string(size_t(decimals), '0');
}

// Heading cells of one table: bold, filled like the report's heading rows, framed.
void writeHeading(WorkbookModel::Sheet &sheet, int row, const QStringList &texts)
{
    for (int c = 0; c < texts.size(); ++c)
        sheet.setText(row, c + 1, texts.at(c));
    const CellRange range{row, 1, row, int(texts.size())};
    sheet.setBold(range, true);
    sheet.setFill(range, ReportSheet::HeadingFill);
}

void frame(WorkbookModel::Sheet &sheet, int headingRow, int lastRow, int columns)
{
    // The third style is Thin only when at least two rows follow the heading. For example, a
    // heading at 6 with a last row of 8 gets Thin; a last row of 7 gets None.
    sheet.setBorders({headingRow, 1, lastRow, columns}, BorderLine::Thick, BorderLine::Thin,
                     lastRow > headingRow + 1 ? BorderLine::Thin : BorderLine::None);
}

// A number under its decimals, or the text ("N/A") where there is none.
void writeValue(WorkbookModel::Sheet &sheet, int row, int column, const std::optional<double> &value, int decimals,
                const QString &text)
{
    // NaN and infinite values fall to the text as well, so no non-finite number reaches the sheet.
    if (value && std::isfinite(*value)) {
        sheet.setNumber(row, column, *value);
        sheet.setNumberFormat({row, column, row, column}, decimalsFormat(decimals));
    } else {
        sheet.setText(row, column, text);
    }
}

// A table with a column per run (or per test) from column 4: the headings, rows of text, then the rows
// of numbers. Returns the last row written.
int writeColumns(WorkbookModel::Sheet &sheet, int row, const QStringList &headings,
                 const std::vector<QStringList> &texts, const std::vector<ProfileRow> &rows)
{
    writeHeading(sheet, row, headings);
    for (const QStringList &line : texts) {
        ++row;
        for (int c = 0; c < line.size(); ++c)
            if (!line.at(c).isEmpty())
                sheet.setText(row, c + 1, line.at(c));
    }
    // Starts empty, so the first row's group is written unless that group is itself empty.
    QString group;
    for (const ProfileRow &p : rows) {
        ++row;
        // A group name is written only on the first row of each run of equal groups, which leaves
        // the cells under it blank.
        if (p.group != group)
            sheet.setText(row, 1, p.group);
        group = p.group;
        sheet.setText(row, 2, p.name);
        if (!p.unit.isEmpty())
            sheet.setText(row, 3, p.unit);
        // Value r goes in column 4 + r. For example, the third run or test lands in column 6.
        for (size_t r = 0; r < p.values.size(); ++r)
            writeValue(sheet, row, 4 + int(r), p.values[r], p.decimals, p.text(r));
    }
    return row;
}

} // namespace

namespace RheologySheet {

WorkbookModel comparisonWorkbook(const TestComparison &comparison)
{
    WorkbookModel book;
    WorkbookModel::Sheet &sheet = book.addSheet(QStringLiteral("Comparison"));
    sheet.setText(1, 1, QStringLiteral("Test Comparison"));
    sheet.setBold({1, 1, 1, 1}, true);
    sheet.setText(3, 1, QStringLiteral("Units:"));
    sheet.setText(3, 2,
                  comparison.si ? QStringLiteral("SI (stresses in dyn/cm2)")
                                : QStringLiteral("EI (stresses in lb/100ft2)"));
    const QStringList headings = comparison.headings();
    // The text rows (Fluid ID, Sample Time, Run) come straight under the heading at
    // ModelHeadingRow, and the profile rows follow them.
    const int last = writeColumns(sheet, ModelHeadingRow, headings, comparison.textRows(), comparison.rows());
    frame(sheet, ModelHeadingRow, last, int(headings.size()));
    sheet.autoFitColumns(1, int(headings.size()));
    // Written after the fit, as in add, so the long sentence does not set the width of column 1.
    sheet.setText(4, 1, RheologyTable::convention(comparison.si));
    return book;
}

void add(WorkbookModel &book, const ReportedTestInfo &info, const RheologyProfile &profile)
{
    const bool si = profile.si;
    // With one run or none, the single-value layout below is used and it reads profile.first.
    const bool several = profile.runs.size() > 1;
    WorkbookModel::Sheet &sheet = book.addSheet(QStringLiteral("Rheology"));
    sheet.setText(1, 1, QStringLiteral("Rheology Models"));
    sheet.setBold({1, 1, 1, 1}, true);
    sheet.setText(3, 1, QStringLiteral("Test Name:"));
    if (info.testName)
        sheet.setText(3, 2, *info.testName);
    sheet.setText(4, 1, QStringLiteral("Units:"));
    sheet.setText(4, 2, si ? QStringLiteral("SI (stresses in dyn/cm2)") : QStringLiteral("EI (stresses in lb/100ft2)"));

    int row = ModelHeadingRow;
    // Four columns in the single layout: Model, Parameter, Value, Unit.
    int columns = 4;
    if (several) {
        QStringList headings{QStringLiteral("Model"), QStringLiteral("Parameter"), QStringLiteral("Unit")};
        for (const RheologyModels &run : profile.runs)
            headings << RheologyProfileTable::runHeading(run, si);
        columns = int(headings.size());
        row = writeColumns(sheet, row, headings, {}, RheologyProfileTable::rows(profile));
    } else {
        writeHeading(
            sheet, row,
            {QStringLiteral("Model"), QStringLiteral("Parameter"), QStringLiteral("Value"), QStringLiteral("Unit")});
        for (const RheologyModelRows &model : RheologyTable::models(profile.first, si)) {
            // The model name goes only on its first parameter row.
            bool first = true;
            for (const RheologyParameter &p : model.parameters) {
                ++row;
                if (first)
                    sheet.setText(row, 1, model.model);
                first = false;
                sheet.setText(row, 2, p.name);
                writeValue(sheet, row, 3, p.value, p.decimals, p.text());
                if (!p.unit.isEmpty())
                    sheet.setText(row, 4, p.unit);
            }
        }
    }
    frame(sheet, ModelHeadingRow, row, columns);

    // One blank row separates the model table from the readings table.
    row += 2;
    sheet.setText(row, 1, QStringLiteral("Flow curve readings used"));
    sheet.setBold({row, 1, row, 1}, true);
    // The pre-increment puts the readings heading on the row just below the bold title.
    const int readingHeading = ++row;
    QStringList headings = RheologyTable::readingHeadings(si);
    if (several)
        headings.prepend(QStringLiteral("Run"));
    writeHeading(sheet, readingHeading, headings);
    // When a leading Run column is present, every reading column moves right by one.
    const int offset = several ? 1 : 0;
    auto writeReadings = [&](const RheologyModels &run) {
        for (const FlowReading &r : run.flowCurve.readings) {
            ++row;
            if (several)
                sheet.setText(row, 1, RheologyProfileTable::runHeading(run, si));
            sheet.setNumber(row, offset + 1, r.step);
            sheet.setNumber(row, offset + 2, r.speed);
            sheet.setNumber(row, offset + 3, r.shearRate);
            sheet.setNumber(row, offset + 4, r.dial);
            sheet.setNumber(row, offset + 5, r.temperature);
            // An asterisk in the column after the temperature marks a reading taken off the run's
            // temperature; the note written at the end explains the mark.
            if (RheologyTable::offTemperature(r, run, si))
                sheet.setText(row, offset + 6, QStringLiteral("*"));
            // Speed and temperature show one decimal, shear rate and dial two; the step keeps the
            // sheet's default format.
            sheet.setNumberFormat({row, offset + 2, row, offset + 2}, "0.0");
            sheet.setNumberFormat({row, offset + 3, row, offset + 4}, "0.00");
            sheet.setNumberFormat({row, offset + 5, row, offset + 5}, "0.0");
        }
    };
    if (several) {
        for (const RheologyModels &run : profile.runs)
            writeReadings(run);
    } else {
        writeReadings(profile.first);
    }
    frame(sheet, readingHeading, row, int(headings.size()));
    // The tables set the widths; the sentences below run on over the empty cells beside them.
    sheet.autoFitColumns(1, std::max(columns, int(headings.size())));
    // Row 5 is written after the fit, like the notes below, so it does not widen column 1.
    sheet.setText(5, 1, RheologyTable::convention(si));
    row += 2;
    sheet.setText(row, 1, RheologyTable::offTemperatureNote(si));
    // Each left-out entry goes on its own row under the note.
    for (const LeftOutSteps &l : profile.leftOut)
        sheet.setText(++row, 1, QStringLiteral("Left out: ") + RheologyProfileTable::leftOutText(l));
}

} // namespace RheologySheet
