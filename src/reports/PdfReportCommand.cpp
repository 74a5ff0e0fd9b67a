/*
 * Routes the PDF report, the comparison PDF and the comparison workbook through one save flow.
 * saveAs asks for a path, adds the suffix when none was typed, lets ProtectedFiles refuse the
 * program's own files, then calls the given write function and shows its reason when it fails.
 * Each public method passes a lambda that captures by reference. saveAs calls it only before it
 * returns, so the captured source or comparison is still alive. The paper size is taken from the
 * default QLocale at the moment of writing.
 */
#include "reports/PdfReportCommand.h"

#include "platform/Prompts.h"
#include "platform/XlsxWriter.h"
#include "reports/PdfReport.h"
#include "reports/ReportSource.h"
#include "reports/RheologySheet.h"
#include "reports/TestComparison.h"
#include "reports/WorkbookExport.h"
#include "store/ProtectedFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <functional>

QString PdfReportCommand::proposedPath(const QString &testName, const QString &workDir)
{
    // Builds the PDF name from the workbook proposal by dropping its last four characters, which
    // it takes to be "xlsx", and appending "pdf": "Mud A.xlsx" becomes "Mud A.pdf".
    QString path = WorkbookExport::proposedPath(testName, workDir);
    path.chop(QStringLiteral("xlsx").size());
    return path + QStringLiteral("pdf");
}

namespace {

// Asks for the file (the suffix added when none is typed), refuses the program's own files, writes it
// with `write` and says when that failed. The path written, or "".
QString saveAs(Prompts &prompts, const QString &title, const QString &proposed, const QString &suffix,
               const QString &filter, const QString &what, const QString &workDir, const QString &databaseLocation,
               const std::function<bool(const QString &, QString *)> &write)
{
    // An empty path means the dialog was cancelled: nothing is written and no message is shown.
    QString path = prompts.saveFileName(title, proposed, filter);
    if (path.isEmpty())
        return {};
    // Only a name with no suffix at all is extended: "run1" becomes "run1.pdf", while "run1.txt"
    // is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    // The check runs on the final path, suffix included, so the name judged is the name written.
    if (ProtectedFiles::refused(prompts, WorkbookExport::messageTitle(), path, databaseLocation, workDir))
        return {};
    QString reason;
    // The write function fills reason; that text becomes the third line of the message.
    if (!write(path, &reason)) {
        prompts.message(
            QStringLiteral("%1 could not be saved as \"%2\".\n%3").arg(what, QDir::toNativeSeparators(path), reason),
            WorkbookExport::messageTitle(), MsgButtons::Ok, MsgIcon::Exclamation);
        return {};
    }
    return path;
}

const QString kPdfFilter = QStringLiteral("PDF Files (*.pdf);;All Files (*)");

} // namespace

QString PdfReportCommand::run(Prompts &prompts, const ReportSource &source, const QString &workDir,
                              const QString &databaseLocation)
{
    // A test with no name yields an empty name, so the proposal is built from "".
    return saveAs(prompts, QStringLiteral("Save PDF Report"),
                  proposedPath(source.info.testName.value_or(QString()), workDir), QStringLiteral("pdf"), kPdfFilter,
                  QStringLiteral("The PDF report"), workDir, databaseLocation,
                  [&](const QString &path, QString *reason) {
                      // QLocale() is the default locale, so Letter or A4 follows the user's
                      // current locale setting.
                      return PdfReport::save(source, path, PdfReport::pageSizeFor(QLocale()), reason);
                  });
}

QString PdfReportCommand::saveComparisonPdf(Prompts &prompts, const TestComparison &comparison, const QString &workDir,
                                            const QString &databaseLocation)
{
    return saveAs(prompts, QStringLiteral("Save Comparison PDF"), proposedPath(QStringLiteral("Comparison"), workDir),
                  QStringLiteral("pdf"), kPdfFilter, QStringLiteral("The comparison"), workDir, databaseLocation,
                  [&](const QString &path, QString *reason) {
                      return PdfReport::saveComparison(comparison, path, PdfReport::pageSizeFor(QLocale()), reason);
                  });
}

QString PdfReportCommand::saveComparisonWorkbook(Prompts &prompts, const TestComparison &comparison,
                                                 const QString &workDir, const QString &databaseLocation)
{
    return saveAs(prompts, QStringLiteral("Save Comparison Workbook"),
                  WorkbookExport::proposedPath(QStringLiteral("Comparison"), workDir), QStringLiteral("xlsx"),
                  QStringLiteral("Excel Workbooks (*.xlsx);;All Files (*)"), QStringLiteral("The comparison"), workDir,
                  databaseLocation, [&](const QString &path, QString *reason) {
                      return XlsxWriter::write(RheologySheet::comparisonWorkbook(comparison), path, reason);
                  });
}
