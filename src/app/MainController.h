#pragma once
// Wires the main window's commands to the subsystems that carry them out, and owns what the main window
// shows of the open test: its result rows and grid, its chart, its id for the reports, and the screens
// opened from it (setup, real-time, calibration check, direct logging).
#include "results/ResultGridModel.h"
#include "results/ResultQuery.h"

#include <QObject>
#include <QPointer>
#include <memory>

struct AppContext;
class frmMain;
class frmSetup;
class frmDirectLog;
class LinkExchange;
class StoredTestUpload;
class MainChartController;
class OpenTestCommand;
class ReportCommands;

class MainController : public QObject {
    Q_OBJECT
public:
    MainController(AppContext &context, frmMain &window);
    ~MainController() override;

    MainChartController &chart() { return *chart_; }
    ResultGridModel &grid() { return grid_; }
    // TestId of the open test (0 when none is open); the reports read it.
    int openTestId() const;
    frmSetup *setupScreen() const;
    QWidget *directLogScreen() const;
    // True while a retrieve or a stand-alone start or stop talks to the instrument.
    bool exchangeRunning() const { return !exchange_.isNull() || storing_; }
    // The question when the naming of a retrieved test is cancelled, and the status once it is discarded.
    static QString discardQuestion(qsizetype readings)
    {
        return QStringLiteral("Discard the %1 readings retrieved from the K7100?").arg(readings);
    }
    static QString discardedStatus() { return QStringLiteral("The retrieved readings were discarded."); }
    // A retrieved test is being stored (tried again a second later while the database refuses it).
    bool storingRetrieved() const { return storing_; }

    // The commands (public so tests and the end-to-end run call them as the buttons do).
    void open();
    // Retrieve, Start Test and Stop Test start their exchange and return at once; the retrieve names and
    // stores the test when its exchange has finished.
    void retrieve();
    void startTest();
    void stopTest();
    void relatedInfo();
    void realTime();
    void setup();
    void caliCheck();
    void directLog();
    void overlap();
    void rheology();
    void addCompareCommand();
    void pdfReport();

private:
    void setStatus(const QString &text);
    // False, after telling the user, when no test is open.
    bool requireOpenTest();
    // Takes the running exchange: the main window's instrument commands are disabled until it finishes.
    void runExchange(LinkExchange *exchange);
    void lockInstrumentCommands(bool running);
    void storeRetrieved(const StoredTestUpload &upload);

    AppContext &ctx_;
    frmMain &main_;
    ResultQuery query_;
    ResultGridModel grid_;
    std::unique_ptr<MainChartController> chart_;
    std::unique_ptr<OpenTestCommand> openCommand_;
    std::unique_ptr<ReportCommands> reports_;
    QPointer<QWidget> setup_;     // frmSetup, made on first use and kept
    QPointer<QWidget> directLog_; // frmDirectLog while it is open
    QPointer<LinkExchange> exchange_;
    bool storing_ = false; // a retrieved test is being stored (tried again while the database refuses)
};
