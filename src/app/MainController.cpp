#include "app/MainController.h"

#include "app/DatabaseMenu.h"
#include "app/HelpMenu.h"
#include "app/RecordsMenu.h"
#include "app/frmMain.h"
#include "calcheck/frmCaliCheck.h"
#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "directlog/frmDirectLog.h"
#include "link/StandAloneTest.h"
#include "link/StoredTestUpload.h"
#include "platform/LongWork.h"
#include "platform/Prompts.h"
#include "realtime/frmRealTime.h"
#include "reports/PdfReportCommand.h"
#include "reports/ReportCommands.h"
#include "reports/ReportSource.h"
#include "reports/frmCompareTests.h"
#include "results/MainChartController.h"
#include "results/OpenTestCommand.h"
#include "results/ResultGridView.h"
#include "results/frmRheology.h"
#include "sequence/frmSetup.h"
#include "store/Database.h"
#include "store/OpenTest.h"
#include "store/frmRelated.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QToolBar>

MainController::MainController(AppContext &context, frmMain &window)
    : QObject(&window), ctx_(context), main_(window),
      query_(context.database->connection(), *context.state, context.prompts)
{
    ResultGridView::setUp(*main_.resultsGrid(), grid_);
    grid_.SetGridHeader(ctx_.state->UnitSystem);

    MainChartControls controls;
    controls.cmbChartType = main_.chartTypeList();
    controls.xNormal = main_.xNormalOption();
    controls.xLog = main_.xLogOption();
    controls.yNormal = main_.yNormalOption();
    controls.yLog = main_.yLogOption();
    controls.modelCurves = main_.modelCurvesOption();
    controls.connectSignals = false; // the window's own handlers route to us through its signals
    chart_ = std::make_unique<MainChartController>(ctx_, main_.chartArea(), controls);
    chart_->setOpenTestRows([this] { return grid_.sharedResults(); });
    chart_->setRheologySource([this] { return RheologyModels::compute(grid_.results(), grid_.derived()); });
    chart_->applyPlottingMethod();

    OpenTestHooks hooks;
    hooks.chooseTest = [this] { return OpenTest::choose(ctx_, &main_); };
    hooks.initialChart = [this] { chart_->resetChart(); };
    hooks.setSubtitle = [this](const QString &text) { chart_->setSubtitle(text); };
    hooks.drawChartType0 = [this] { chart_->showOpenTest(); };
    hooks.enableRelatedInfo = [this](bool on) { main_.setRelatedInfoEnabled(on); };
    hooks.selectFirstChartType = [this] { main_.chartTypeList()->setCurrentIndex(0); };
    hooks.setScalesNormal = [this] { chart_->setScalesNormal(); };
    openCommand_ = std::make_unique<OpenTestCommand>(*ctx_.state, query_, grid_, hooks, ctx_.work);
    chart_->setOpenTestConversion([this] { return openCommand_->conversion(); });
    reports_ = std::make_unique<ReportCommands>(ctx_);
    new DatabaseMenu(ctx_, main_); // Import Recovered Test, Check Database, Back Up Database (File menu)
    // Rename Test, Deleted Tests, Calibration History, Audit Log (File menu).
    new RecordsMenu(
        ctx_, main_, [this] { return openCommand_->openTestId(); },
        [this](int id, const QString &oldName, const QString &newName) {
            openCommand_->renamed(id, oldName, newName);
            chart_->showOpenTest();
        });
    addCompareCommand();
    new HelpMenu(ctx_, main_); // the operator's manual (F1)

    connect(&main_, &frmMain::openRequested, this, &MainController::open);
    connect(&main_, &frmMain::retrieveRequested, this, &MainController::retrieve);
    connect(&main_, &frmMain::startTestRequested, this, &MainController::startTest);
    connect(&main_, &frmMain::stopTestRequested, this, &MainController::stopTest);
    connect(&main_, &frmMain::realTimeRequested, this, &MainController::realTime);
    connect(&main_, &frmMain::setupRequested, this, &MainController::setup);
    connect(&main_, &frmMain::caliCheckRequested, this, &MainController::caliCheck);
    // Every report is of the open test as the open command keeps it: its id, its grid rows, its conversion.
    // The reports run as long work on the grid's rows: each holds them until it is done.
    connect(&main_, &frmMain::exportDetailRequested, this,
            [this] { reports_->exportDetail(openTestId(), grid_.sharedResults(), grid_.derived()); });
    connect(&main_, &frmMain::exportBriefRequested, this,
            [this] { reports_->exportBrief(openTestId(), openCommand_->conversion()); });
    connect(&main_, &frmMain::textReportRequested, this,
            [this] { reports_->writeTextReport(openTestId(), grid_.sharedResults()); });
    connect(&main_, &frmMain::overlapRequested, this, &MainController::overlap);
    connect(&main_, &frmMain::rheologyRequested, this, &MainController::rheology);
    connect(&main_, &frmMain::pdfReportRequested, this, &MainController::pdfReport);
    connect(&main_, &frmMain::modelCurvesChosen, chart_.get(), &MainChartController::setModelCurvesShown);
    connect(&main_, &frmMain::printChartRequested, chart_.get(), &MainChartController::printChart);
    connect(&main_, &frmMain::relatedInfoRequested, this, &MainController::relatedInfo);
    connect(&main_, &frmMain::directLogRequested, this, &MainController::directLog);
    connect(&main_, &frmMain::chartTypeSelected, chart_.get(), &MainChartController::selectChartType);
    connect(&main_, &frmMain::xScaleChosen, chart_.get(), &MainChartController::setXLog);
    connect(&main_, &frmMain::yScaleChosen, chart_.get(), &MainChartController::setYLog);
    connect(&main_, &frmMain::unitsChangedOnActivation, this, [this] { openCommand_->reloadForUnits(); });
}

MainController::~MainController() = default;

frmSetup *MainController::setupScreen() const
{
    return qobject_cast<frmSetup *>(setup_.data());
}

QWidget *MainController::directLogScreen() const
{
    return directLog_.data();
}

void MainController::setStatus(const QString &text)
{
    if (QLabel *panel = main_.statusPanel(QStringLiteral("Status")))
        panel->setText(text);
}

int MainController::openTestId() const
{
    return openCommand_->openTestId();
}

void MainController::open()
{
    openCommand_->run();
}

void MainController::relatedInfo()
{
    ProgramState &state = *ctx_.state;
    main_.hide();
    const RelatedInfoAnswer answer =
        frmRelated::run(ctx_, RelatedInfoSubject{state.NewTestMode, state.CurrentTestName}, nullptr);
    main_.show();
    if (answer.RelatedOk && state.NewTestMode)
        openCommand_->named(answer.testName); // a test named here with none open becomes the one acted on
    else if (answer.RelatedOk && !answer.renamedFrom.isEmpty())
        openCommand_->renamed(answer.editedTestId, answer.renamedFrom, answer.testName);
}

void MainController::runExchange(LinkExchange *exchange)
{
    exchange_ = exchange;
    connect(exchange, &LinkExchange::statusChanged, this, &MainController::setStatus);
    connect(exchange, &LinkExchange::finished, this, [this, exchange] {
        exchange->deleteLater();
        exchange_ = nullptr;
        if (!storing_)
            lockInstrumentCommands(false);
    });
    lockInstrumentCommands(true);
    exchange->start();
}

void MainController::lockInstrumentCommands(bool running)
{
    // One exchange at a time, and no screen that opens the port meanwhile; the rest of the window answers.
    for (const char *name : {"cmdRetrieve", "cmdStartTest", "cmdStopTest", "cmdRealTime", "cmdSetup", "cmdCalicheck"})
        if (QWidget *w = main_.findChild<QWidget *>(QLatin1String(name)))
            w->setEnabled(!running);
    for (const char *name : {"MenuFileRetrieve", "MenuSetup", "Retrieve", "DirectLog"})
        if (QAction *a = main_.findChild<QAction *>(QLatin1String(name)))
            a->setEnabled(!running);
}

void MainController::startTest()
{
    if (!exchangeRunning())
        runExchange(new StandAloneTest(ctx_, StandAloneTest::startByte, LinkCommand::StartTest, this));
}

void MainController::stopTest()
{
    if (!exchangeRunning())
        runExchange(new StandAloneTest(ctx_, StandAloneTest::stopByte, LinkCommand::StopTest, this));
}

void MainController::retrieve()
{
    if (exchangeRunning())
        return;
    auto *upload = new StoredTestUpload(ctx_, this);
    // Connected first: the naming dialog and the storing come before the commands are enabled again.
    connect(upload, &LinkExchange::finished, this, [this, upload](bool ok) {
        if (ok)
            storeRetrieved(*upload);
    });
    runExchange(upload);
}

void MainController::storeRetrieved(const StoredTestUpload &upload)
{
    // Cancelling the naming would lose what the instrument sent: asked first, No (the default) names again.
    const qsizetype readings = StoredTestUpload::points(*upload.result()).size();
    RelatedInfoAnswer named;
    for (;;) {
        main_.hide();
        named = frmRelated::run(ctx_, RelatedInfoSubject{true, {}}, nullptr);
        main_.show();
        if (named.RelatedOk)
            break;
        if (readings == 0
            || ctx_.prompts->message(discardQuestion(readings), QStringLiteral("Retrieve"), MsgButtons::YesNoDefaultNo,
                                     MsgIcon::Question)
                == MsgAnswer::Yes) {
            setStatus(discardedStatus());
            return;
        }
    }

    // Tried again while the database refuses; what it will not take goes into a recovery file (the user
    // is told where). The empty test made by the dialog stays: importing the file fills it. The instrument
    // commands stay locked until the storing has ended.
    storing_ = true;
    StoredTestUpload::storeRetrieved(
        ctx_, *upload.result(), named.NewTestId, named.testName,
        [this, alive = QPointer<MainController>(this)](const std::optional<StoredTestUpload::StoredAs> &stored) {
            if (!alive)
                return;
            storing_ = false;
            lockInstrumentCommands(exchangeRunning());
            if (stored)
                openCommand_->showRetrieved(stored->testId, stored->testName);
        });
}

void MainController::realTime()
{
    frmRealTime *screen = frmRealTime::open(ctx_, &main_);
    if (!screen)
        return;
    // A test named and run there can be opened like any stored test afterwards; nothing to reload here.
}

void MainController::setup()
{
    frmSetup *screen = setupScreen();
    if (!screen) {
        screen = new frmSetup(ctx_);
        setup_ = screen;
        connect(screen, &frmSetup::returned, &main_, [this](Qt::WindowStates s) {
            main_.setWindowState(s);
            main_.show();
            main_.activateWindow();
            main_.Form_Activate();
        });
        connect(screen, &frmSetup::plottingMethodChanged, this, [this](int m) { chart_->setPlottingMethod(m); });
        connect(screen, &frmSetup::unitsChanged, &main_, &frmMain::noteUnitsChanged);
        screen->aboutHandler = [this] { main_.MenuHelpAbout_Click(); };
    }
    const Qt::WindowStates s = main_.windowState();
    main_.hide();
    screen->showFromMain(s);
}

void MainController::caliCheck()
{
    frmCaliCheck::showModal(ctx_, &main_);
}

void MainController::directLog()
{
    // Not modal; a second click brings the open window forward. It closes with the program.
    directLog_ = frmDirectLog::showFrom(ctx_, &main_);
}

void MainController::overlap()
{
    chart_->overlap();
}

bool MainController::requireOpenTest()
{
    if (!ctx_.state->CurrentTestName.isEmpty())
        return true;
    ctx_.prompts->message(QStringLiteral("No opened test.  You must open a test first."),
                          QStringLiteral("Operation Error"), MsgButtons::Ok);
    return false;
}

void MainController::rheology()
{
    if (!requireOpenTest())
        return;
    // The grid's rows are in the units it was last loaded in; the models are shown in the same.
    const bool si = grid_.unitSystem() == UnitsSI;
    frmRheology::showModal(ctx_.state->CurrentTestName, RheologyProfile::of(grid_.results(), grid_.derived(), si),
                           ctx_.state->ScreenFactor, &main_);
}

void MainController::addCompareCommand()
{
    // "Compare Tests..." in the File menu, after "Rheology": it needs no open test.
    QMenu *file = main_.menuBar()->findChild<QMenu *>(QStringLiteral("MenuFile"));
    if (!file)
        return;
    auto *compare = new QAction(QStringLiteral("Compare &Tests..."), &main_);
    compare->setObjectName(QStringLiteral("MenuFileCompare"));
    QAction *after = main_.findChild<QAction *>(QStringLiteral("MenuFileRheology"));
    const auto actions = file->actions();
    const qsizetype at = after ? actions.indexOf(after) : -1;
    file->insertAction(at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr, compare);
    connect(compare, &QAction::triggered, this, [this] { frmCompareTests::showModal(ctx_, &main_); });
    // And a button on the toolbar, after the window's own.
    if (auto *toolbar = main_.findChild<QToolBar *>(QStringLiteral("Toolbar1"))) {
        QAction *button = toolbar->addAction(main_.style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                             QStringLiteral("Compare"));
        button->setObjectName(QStringLiteral("Compare"));
        button->setToolTip(QStringLiteral("Compare Tests"));
        connect(button, &QAction::triggered, compare, &QAction::trigger);
    }
}

void MainController::pdfReport()
{
    if (!requireOpenTest())
        return;
    const auto info = ReportedTestInfo::load(ctx_.database->connection(), openTestId());
    if (!info) {
        ctx_.prompts->message(QStringLiteral("The open test is no longer in the database."),
                              QStringLiteral("Operation Error"), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    PdfReportCommand::run(*ctx_.prompts,
                          ReportSource::of(*info, grid_.results(), grid_.derived(), grid_.unitSystem() == UnitsSI),
                          ctx_.workDir, ctx_.database->path());
}
