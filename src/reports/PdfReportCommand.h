#pragma once
// The File menu's "Save PDF Report...": asks where to save the open test's one-page lab report (proposing
// "<test name>.pdf" in the working directory), writes it on the locale's paper size and says so when it
// could not be written. Nothing is written when the user cancels.
#include <QString>

class Prompts;
struct ReportSource;
struct TestComparison;

class PdfReportCommand {
public:
    // Returns the path written, or "" when cancelled or failed (the failure was reported).
    static QString run(Prompts &prompts, const ReportSource &source, const QString &workDir,
                       const QString &databaseLocation);

    static QString proposedPath(const QString &testName, const QString &workDir);

    // The Compare Tests window's "Save PDF..." and "Save Workbook...": the same, for the comparison's page
    // and workbook ("Comparison.pdf", "Comparison.xlsx" proposed).
    static QString saveComparisonPdf(Prompts &prompts, const TestComparison &comparison, const QString &workDir,
                                     const QString &databaseLocation);
    static QString saveComparisonWorkbook(Prompts &prompts, const TestComparison &comparison, const QString &workDir,
                                          const QString &databaseLocation);
};
