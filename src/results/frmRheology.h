#pragma once
// The main window's "Rheology" command: shows the rheology of the open test in the current unit system.
// A test measured at one temperature shows its models (Bingham plastic, gels, the pipe and annulus power
// laws, Herschel-Bulkley by API RP 13D and by least squares) with the flow-curve readings they were
// computed from; a test with several flow-curve runs shows one column per temperature, and a chart of PV,
// YP and τy against temperature. Both show the flow curves with their fitted curves, the convention of
// the stresses and the steps left out. Modal; it only shows.
#include "platform/ChartModel.h"
#include "results/RheologyProfile.h"

#include <QDialog>

class ChartView;
class QLabel;
class QPushButton;
class QTableWidget;

class frmRheology : public QDialog {
    Q_OBJECT
public:
    frmRheology(const QString &testName, const RheologyProfile &profile, double screenFactor,
                QWidget *parent = nullptr);
    ~frmRheology() override;

    // Shows the window modally.
    static void showModal(const QString &testName, const RheologyProfile &profile, double screenFactor,
                          QWidget *parent);

    // One row per parameter: the single run's table (model, parameter, value, unit), or with several runs
    // model, parameter, unit and a column per run.
    QTableWidget *modelsTable() const { return tblModels_; }
    QTableWidget *readingsTable() const { return tblReadings_; }
    const ChartModel &flowCurveChart() const { return flowCurves_; }
    const ChartModel &trendChart() const { return trend_; }

private:
    void fillSingle(const RheologyModels &models, bool si);
    void fillProfile(const RheologyProfile &profile);
    void fillReadings(const RheologyProfile &profile);

    ChartModel flowCurves_;
    ChartModel trend_;
    QLabel *lblSource_ = nullptr;
    QTableWidget *tblModels_ = nullptr;
    QTableWidget *tblReadings_ = nullptr;
    QLabel *lblLeftOut_ = nullptr;
    ChartView *chtFlowCurves_ = nullptr;
    ChartView *chtTrend_ = nullptr;
    QPushButton *cmdClose_ = nullptr;
};
