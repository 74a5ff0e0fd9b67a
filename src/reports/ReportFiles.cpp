/*
 * Builds report contents in memory from a ReportSource or its parts: the detailed workbook with
 * its rheology sheet added, the brief workbook, the text report and a CSV of the result grid. None
 * of these functions writes a file.
 */
#include "reports/ReportFiles.h"

#include "common/ProgramState.h"
#include "reports/BriefReport.h"
#include "reports/DetailReport.h"
#include "reports/ReportSource.h"
#include "reports/RheologySheet.h"
#include "reports/TextReport.h"
#include "results/DerivedValues.h"
#include "results/ResultGridModel.h"
#include "results/RheologyProfile.h"

#include <QStringList>

namespace {

// Quotes a field only when it holds a comma, a double quote, CR or LF, and doubles any inner
// quotes: He said "hi", becomes "He said ""hi"","; any other text is returned unchanged.
QString csvField(QString text)
{
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r'))) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

} // namespace

namespace ReportFiles {

WorkbookModel detailWorkbook(const ReportedTestInfo &info, const ResultTable &rows, bool si,
                             const DerivedValues &derived, WorkProgress *progress)
{
    // The derived PV/YP and gel tables become DetailReport cells. The rheology sheet is appended
    // after, from the same rows, derived values and unit system.
    WorkbookModel book = DetailReport::build(info, rows, si, DetailReport::DerivedCells::from(derived), progress);
    RheologySheet::add(book, info, RheologyProfile::of(rows, derived, si));
    return book;
}

WorkbookModel detailWorkbook(const ReportSource &source)
{
    // This overload passes no progress, so the build cannot report or be stopped.
    return detailWorkbook(source.info, source.rows, source.si, source.derived);
}

WorkbookModel briefWorkbook(const ReportSource &source)
{
    return BriefReport::build(source.info, source.rows, source.si);
}

QByteArray textReport(const ReportSource &source)
{
    return TextReport::build(source.info, source.rows, source.si);
}

QByteArray csv(const ReportSource &source)
{
    // simplified() collapses runs of whitespace, line breaks included, to single spaces, so each
    // heading becomes one CSV field.
    QStringList headings = ResultGridModel::headerTexts(source.si ? UnitsSI : UnitsEI);
    for (QString &h : headings)
        h = csvField(h.simplified());
    QString text = headings.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    QByteArray out = text.toUtf8();
    QStringList fields;
    for (const ResultRow &row : source.rows) {
        fields.clear();
        // Each row gives one field per ResultRow column, in grid order, as the grid shows it.
        for (int c = 0; c < ResultRow::Count; ++c) {
            QString cell = ResultGridModel::cellText(row, c);
            // A grid text ending in a bare point loses it: "600." is written as "600".
            if (cell.endsWith(QLatin1Char('.')))
                cell.chop(1);
            fields << cell;
        }
        out += fields.join(QLatin1Char(',')).toUtf8();
        // Lines end with CRLF and the bytes are UTF-8.
        out += "\r\n";
    }
    return out;
}

} // namespace ReportFiles
