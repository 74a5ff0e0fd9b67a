#pragma once
// "Compare Tests...": the user picks up to eight stored tests (a search box narrows the list; several are
// chosen with the keyboard or the mouse) and sees their flow curves in one chart, each test in its own
// colour, with linear or logarithmic axes and the fitted curves on request, and a table with a column
// per test. Each test shows its first flow-curve run, or the run chosen for all. The comparison can be
// saved as a PDF page and as a workbook. The tests are read as long work, off the windows' thread.
#include "platform/ChartModel.h"
#include "reports/TestComparison.h"

#include <QDialog>
#include <optional>

struct AppContext;
class ChartView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

class frmCompareTests : public QDialog {
    Q_OBJECT
public:
    explicit frmCompareTests(AppContext &context, QWidget *parent = nullptr);
    ~frmCompareTests() override;

    static void showModal(AppContext &context, QWidget *parent);

    QListWidget *testList() const { return lstTests_; }
    QTableWidget *table() const { return tblCompare_; }
    const ChartModel &chart() const { return chart_; }
    const std::optional<TestComparison> &comparison() const { return comparison_; }

    // The buttons' handlers.
    void cmdCompare_Click();
    void cmdPdf_Click();
    void cmdWorkbook_Click();

private:
    void filter(const QString &text);
    void selectionChanged();
    void showComparison();
    void applyChartOptions();
    QStringList chosenNames() const;

    AppContext &ctx_;
    ChartModel chart_;
    std::optional<TestComparison> comparison_;
    QStringList chosen_; // in the order chosen
    QLineEdit *txtSearch_ = nullptr;
    QListWidget *lstTests_ = nullptr;
    QLabel *lblChosen_ = nullptr;
    QSpinBox *spnRun_ = nullptr;
    QCheckBox *chkLogRate_ = nullptr;
    QCheckBox *chkLogStress_ = nullptr;
    QCheckBox *chkCurves_ = nullptr;
    QPushButton *cmdCompare_ = nullptr;
    ChartView *chtCurves_ = nullptr;
    QTableWidget *tblCompare_ = nullptr;
    QPushButton *cmdPdf_ = nullptr;
    QPushButton *cmdWorkbook_ = nullptr;
    QPushButton *cmdClose_ = nullptr;
};
