#pragma once
// The detailed workbook's second sheet, "Rheology": the test's name, unit system and the convention of
// the stresses; a test measured at one temperature gets every model with its parameters (numbers with
// their decimals, "N/A" where the readings give none), a test with several flow-curve runs one column per
// run's temperature; then the flow-curve readings the models used with their temperatures, and the steps
// left out. The first sheet is left as it is.
#include "platform/WorkbookModel.h"

struct ReportedTestInfo;
struct RheologyProfile;
struct TestComparison;

namespace RheologySheet {

constexpr int ModelHeadingRow = 6;

// Adds the sheet "Rheology" after the sheets the workbook has.
void add(WorkbookModel &book, const ReportedTestInfo &info, const RheologyProfile &profile);

// The workbook of a comparison: one sheet "Comparison" with a column per test from column D (its name
// heading the column), the fluid id, sample time and run, then the dial readings and every model.
WorkbookModel comparisonWorkbook(const TestComparison &comparison);

} // namespace RheologySheet
