/*
 * Writes the layout the spreadsheet reports share through WorkbookModel::Sheet, with rows and
 * columns counted from 1. The caller chooses the heading row, writes the header block and
 * headings, then its data. It calls formatTable and setPageSetup once the table's rows are known.
 * The sample time is stored as a date-time number whenever its text can be read as a date. The
 * picture helpers store each value as the picture rounds it and give the picture to the
 * spreadsheet as its number format.
 */
#include "reports/ReportSheet.h"

#include "common/NumberText.h"
#include "reports/ReportedTestInfo.h"
#include "store/SampleTime.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace ReportSheet {
namespace {

// The top line and, per unit system, the bottom line of one column's heading; columns without a
// unit have empty bottom texts.
struct Heading {
    const char16_t *top;
    const char16_t *bottomEI;
    const char16_t *bottomSI;
};

// Entry c - 1 heads column c. The array has DetailColumns entries, which is why writeHeadings
// bounds c by that count.
const Heading kHeadings[DetailColumns] = {
    {u"Step #", u"", u""},
    {u"Step Time", u"(S)", u"(S)"},
    {u"Total Time", u"(S)", u"(S)"},
    {u"Temp", u"(°F)", u"(C°)"},
    {u"Shear Rate", u"(1/S)", u"(1/S)"},
    {u"Speed", u"(Rpm)", u"(Rpm)"},
    {u"Shear Stress", u"(lb/100ft2)", u"(dyn/cm2)"},
    {u"Viscosity", u"(cP)", u"(cP)"},
    {u"Gel ", u"(lb/100ft2)", u"(dyn/cm2)"},
    {u"Rb Factor", u"", u""},
    {u"Fann® 35 F1", u"Reading (deg)", u"Reading (deg)"},
    {u"Fann® 35 F1", u"Gel Dial Read (deg)", u"Gel Dial Read (deg)"},
    {u" PV ", u"(cP)", u"(cP)"},
    {u" YP ", u"Fann® 35(deg)", u"Fann® 35(deg)"},
    {u"10sec. Gel", u"Fann® 35(deg)", u"Fann® 35(deg)"},
    {u"10min. Gel", u"Fann® 35(deg)", u"Fann® 35(deg)"},
    {u"30min. Gel", u"Fann® 35(deg)", u"Fann® 35(deg)"},
};

// The label is always written; a null value leaves column 2 of that row empty.
void writeLabelled(WorkbookModel::Sheet &sheet, int row, const QString &label, const std::optional<QString> &value)
{
    sheet.setText(row, 1, label);
    if (value)
        sheet.setText(row, 2, *value);
}

// Tries the stored form first, then a parse in the C locale. When neither gives a valid time, the
// result is nullopt and the caller writes the text as it is. For example, 1899-12-31 12:00 gives 1
// day plus 0.5, so 1.5.
std::optional<double> spreadsheetDateTime(const QString &shown)
{
    std::optional<QDateTime> t = SampleTime::fromStored(shown);
    if (!t)
        t = SampleTime::parse(shown, QLocale::c());
    if (!t || !t->isValid())
        return std::nullopt;
    // Days since the spreadsheet's day 0 (1899-12-30), the time of day as the fraction.
    return double(QDate(1899, 12, 30).daysTo(t->date())) + t->time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

void writeHeaderBlock(WorkbookModel::Sheet &sheet, const ReportedTestInfo &info)
{
    sheet.setText(1, 1, QStringLiteral("K7100 Test Report"));
    writeLabelled(sheet, 3, QStringLiteral("Test Name:"), info.testName);
    writeLabelled(sheet, 4, QStringLiteral("Fluid ID:"), info.mudId);
    // The sample time is a date-time value, as the spreadsheet keeps one; a text that is no date stays text.
    if (const auto serial = info.sampleTime ? spreadsheetDateTime(*info.sampleTime) : std::nullopt) {
        sheet.setText(5, 1, QStringLiteral("Sample Time:"));
        sheet.setNumber(5, 2, *serial);
        // The format is set on this one cell so it shows as a date and time rather than as the
        // bare serial number.
        sheet.setNumberFormat(CellRange{5, 2, 5, 2}, SampleTimeFormat);
    } else {
        writeLabelled(sheet, 5, QStringLiteral("Sample Time:"), info.sampleTime);
    }
    writeLabelled(sheet, 6, QStringLiteral("Company:"), info.companyName);
    writeLabelled(sheet, 7, QStringLiteral("Description:"), info.desc);
}

void writeHeadings(WorkbookModel::Sheet &sheet, int headingRow, int columns, bool si)
{
    // A columns value above DetailColumns is cut to it, so the array is never read past its end
    // and the extra columns get no heading.
    for (int c = 1; c <= columns && c <= DetailColumns; ++c) {
        const Heading &h = kHeadings[c - 1];
        sheet.setText(headingRow, c, QString::fromUtf16(h.top));
        sheet.setText(headingRow + 1, c, QString::fromUtf16(si ? h.bottomSI : h.bottomEI));
    }
}

void formatTable(WorkbookModel::Sheet &sheet, int headingRow, int lastRow, int lastColumn, int dataRows)
{
    sheet.autoFitColumns(1, lastColumn);
    // The fill covers both heading rows across every table column.
    sheet.setFill({headingRow, 1, headingRow + 1, lastColumn}, HeadingFill);

    // With only one data row there are no inner horizontal lines, just the outer frame and the
    // column lines.
    sheet.setBorders({headingRow, 1, lastRow, lastColumn}, BorderLine::Thick, BorderLine::Thin,
                     dataRows >= 2 ? BorderLine::Thin : BorderLine::None);
}

void setPictured(WorkbookModel::Sheet &sheet, int row, int column, double value, const QString &picture)
{
    // The cell holds the number as FormatValue rounds it for the picture, not the raw value.
    sheet.setNumber(row, column, NumberText::FormatValue(value, picture));
}

void pictureColumn(WorkbookModel::Sheet &sheet, int column, int firstRow, int lastRow, const QString &picture)
{
    sheet.setNumberFormat({firstRow, column, lastRow, column}, picture.toStdString());
}

void pictureCell(WorkbookModel::Sheet &sheet, int row, int column, double value, const QString &picture)
{
    setPictured(sheet, row, column, value, picture);
    // The format range here is one cell: this row and column only.
    pictureColumn(sheet, column, row, row, picture);
}

void setPageSetup(WorkbookModel::Sheet &sheet, int headingRow)
{
    PageSetup &page = sheet.pageSetup();
    // The repeated title rows are the two heading rows written by writeHeadings.
    page.titleFirstRow = headingRow;
    page.titleLastRow = headingRow + 1;
    page.landscape = true;
    page.fitPagesWide = 1;
    page.fitPagesTall = 11;
}

} // namespace ReportSheet
