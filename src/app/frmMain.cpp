/*
 * Builds the main window entirely in code: controls, menus, toolbar and status bar, with every
 * command turned into a signal for whoever wired the window up. The constructor's order matters,
 * because later steps use widgets made by earlier ones, and the proportional resizer records
 * positions only after placeControls has set them. The exit path goes through beginEnding, guarded
 * by ending_. That lets endProgram, the Exit commands and a close from the window system all share
 * one ending, and it runs once however many of them arrive. UnitsChanged links the setup screen to
 * the next activation of this window.
 */
#include "app/frmMain.h"

#include "app/frmAbout.h"
#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "common/SettingsFile.h"
#include "platform/Clock.h"
#include "platform/FormBuilder.h"
#include "platform/Prompts.h"
#include "platform/ProportionalResizer.h"
#include "platform/ScreenKeys.h"
#include "results/ChartTypes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The area the controls were placed for; the proportional resizing scales from it.
const QSize kDesignSize(1200, 760);

// Text a screen reader speaks for a caption: no access-key ampersand, no trailing blanks.
QString spoken(const QString &caption)
{
    // For example, "Show &Model Curves" becomes "Show Model Curves" and "Start Test " becomes
    // "Start Test".
    QString s = caption;
    s.remove(QLatin1Char('&'));
    return s.trimmed();
}

} // namespace

frmMain::frmMain(AppContext &context, QWidget *parent) : QMainWindow(parent), ctx_(context)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(caption());

    // RelatedInfo_ and chartArea_ are made here; setRelatedInfoEnabled below dereferences
    // RelatedInfo_ without a check.
    buildControls();
    buildMenus();
    buildToolbar();
    // timePanel_ is made here, so updateClock must not run before this step.
    buildStatusBar();
    ScreenKeys::install(this);

    // Load: no test is open yet, the clock runs, positions are recorded for the resizing.
    setRelatedInfoEnabled(false);
    // Fills the time panel at once; otherwise it stays blank until the first timeout a second
    // later.
    updateClock();
    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("tmrClock"));
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, &frmMain::updateClock);
    clockTimer_->start();

    // Sets the design-size geometry that the resizer records, so the resizer must be created after
    // this call and after form_ is given kDesignSize.
    placeControls();
    form_->resize(kDesignSize);
    resizer_ =
        new ProportionalResizer(form_, ProportionalResizer::Variant::MainWindow, ctx_.state->ScreenFactor, kDesignSize);

    // Centred on the screen when it is not maximised.
    resize(kDesignSize + QSize(0, 120));
    // Centring example: available area 1920x1040 at (0,0) and a window of 1200x880 give a position
    // of ((1920-1200)/2, (1040-880)/2) = (360, 80). With no primary screen, the window stays where
    // Qt puts it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        move(avail.left() + (avail.width() - width()) / 2, avail.top() + (avail.height() - height()) / 2);
    }

    // Selecting the "Normal" options runs their commands.
    Option1_->setChecked(true);
    // The toggled handlers are already connected, so checking Option1_ and Option3_ here emits
    // xScaleChosen(false) and yScaleChosen(false).
    Option3_->setChecked(true);
    cmbChartType_->addItems(ChartTypes::listTexts());
    // QComboBox::activated fires only on a user's choice, so this programmatic index does not emit
    // chartTypeSelected.
    cmbChartType_->setCurrentIndex(0);
    // The empty initial chart is drawn by the chart component once it is placed in chartArea().
}

frmMain::~frmMain() = default;

QPushButton *frmMain::addButton(const char *name, const QString &caption, const QString &toolTip)
{
    // The button is a child of form_, so Qt deletes it with the form; buttons_ only lists it.
    auto *b = new QPushButton(caption, form_);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(spoken(caption));
    if (!toolTip.isEmpty())
        b->setToolTip(toolTip);
    // buttons_ keeps creation order, and placeControls stacks the buttons in that order.
    buttons_.append(b);
    return b;
}

void frmMain::buildControls()
{
    form_ = new QWidget(this);
    form_->setObjectName(QStringLiteral("form"));
    setCentralWidget(form_);

    auto *chartFrame = new QFrame(form_);
    chartFrame->setObjectName(QStringLiteral("ChartArea"));
    chartFrame->setAccessibleName(QStringLiteral("Chart"));
    chartFrame->setFrameShape(QFrame::StyledPanel);
    chartArea_ = chartFrame;
    auto *chartLayout = new QVBoxLayout(chartArea_);
    chartLayout->setContentsMargins(0, 0, 0, 0);

    // The grid is read-only; its model is set elsewhere through resultsGrid().
    MSFlexGrid1_ = new QTableView(form_);
    MSFlexGrid1_->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1_->setToolTip(QStringLiteral("This table lists the test results."));
    MSFlexGrid1_->setAccessibleName(QStringLiteral("Test results"));
    MSFlexGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    lblChartType_ = new QLabel(QStringLiteral("Chart Type:"), form_);
    lblChartType_->setObjectName(QStringLiteral("lblChartType"));
    cmbChartType_ = new QComboBox(form_);
    cmbChartType_->setObjectName(QStringLiteral("cmbChartType"));
    cmbChartType_->setToolTip(QStringLiteral("Use this drop-down menu to select different chart types"));
    cmbChartType_->setAccessibleName(QStringLiteral("Chart Type"));
    // The buddy lets the label's access key, if it has one, move focus to the list.
    lblChartType_->setBuddy(cmbChartType_);
    connect(cmbChartType_, &QComboBox::activated, this, [this] { cmbChartType_Click(); });

    const QString normalTip = QStringLiteral("Click here to select normal chart scale");
    const QString logTip = QStringLiteral("Click here to select log chart scale");
    auto makeFrame = [&](const char *name, const QString &title, const char *normalName, const char *logName,
                         QRadioButton *&normal, QRadioButton *&log) {
        auto *frame = new QGroupBox(title, form_);
        frame->setObjectName(QString::fromLatin1(name));
        // Each group box is the parent of its two radio buttons, and Qt's auto-exclusivity works
        // per parent. So the X pair and the Y pair each keep exactly one option checked,
        // independent of each other.
        auto *layout = new QVBoxLayout(frame);
        layout->setContentsMargins(8, 4, 8, 4);
        layout->setSpacing(2);
        normal = new QRadioButton(QStringLiteral("Normal"), frame);
        normal->setObjectName(QString::fromLatin1(normalName));
        normal->setToolTip(normalTip);
        normal->setAccessibleName(spoken(title) + QStringLiteral(" Normal"));
        log = new QRadioButton(QStringLiteral("Log"), frame);
        log->setObjectName(QString::fromLatin1(logName));
        log->setToolTip(logTip);
        log->setAccessibleName(spoken(title) + QStringLiteral(" Log"));
        layout->addWidget(normal);
        layout->addWidget(log);
        return frame;
    };
    Frame1_ = makeFrame("Frame1", QStringLiteral("X Scale:"), "Option1", "Option2", Option1_, Option2_);
    Frame2_ = makeFrame("Frame2", QStringLiteral("Y Scale:"), "Option3", "Option4", Option3_, Option4_);
    // However an option is chosen (pointer, keyboard, a screen reader's "toggle") its command runs once;
    // where the program sets the options itself (the chart showing its scales) it blocks their signals.
    const std::pair<QRadioButton *, void (frmMain::*)()> scaleOptions[] = {{Option1_, &frmMain::Option1_Click},
                                                                           {Option2_, &frmMain::Option2_Click},
                                                                           {Option3_, &frmMain::Option3_Click},
                                                                           {Option4_, &frmMain::Option4_Click}};
    for (const auto &[option, handler] : scaleOptions) {
        // Switching an option emits toggled twice, false for the one left and true for the one
        // chosen, so the check on `on` runs only the chosen option's handler. The init-capture
        // copies the member pointer because C++17 lambdas cannot capture a structured binding.
        connect(option, &QRadioButton::toggled, this, [this, handler = handler](bool on) {
            if (on)
                (this->*handler)();
        });
    }

    chkModelCurves_ = new QCheckBox(QStringLiteral("Show &Model Curves"), form_);
    chkModelCurves_->setObjectName(QStringLiteral("chkModelCurves"));
    chkModelCurves_->setToolTip(
        QStringLiteral("Draw the fitted Herschel-Bulkley and power-law curves over the shear stress readings"));
    chkModelCurves_->setAccessibleName(spoken(chkModelCurves_->text()));
    // Stays off until the controller enables it, presumably when there are curves to draw; this
    // file never enables it.
    chkModelCurves_->setEnabled(false);
    connect(chkModelCurves_, &QCheckBox::toggled, this, &frmMain::chkModelCurves_Click);

    struct Command {
        const char *name;
        const char *caption;
        const char *toolTip;
        void (frmMain::*handler)();
    };
    // The array's order is the buttons' top-to-bottom order. An empty tooltip is left unset by
    // addButton.
    const Command commands[] = {
        {"cmdOpen", "&Open Saved Test", "Click here to open a saved test", &frmMain::cmdOpen_Click},
        {"cmdRetrieve", "&Get K7100 Data", "Click here to retrieve the last test result from the K7100",
         &frmMain::cmdRetrieve_Click},
        {"cmdStartTest", "Start Test ",
         "Click here to start an K7100 stand-alone test - Results will be saved internally on the K7100",
         &frmMain::cmdStartTest_Click},
        {"cmdStopTest", "Stop T&est ", "Click here to stop the current test", &frmMain::cmdStopTest_Click},
        {"cmdRealTime", "Real &Time Test", "Click here to run a real-time test", &frmMain::cmdRealTime_Click},
        {"cmdSetup", "&Setup", "", &frmMain::cmdSetup_Click},
        {"cmdCalicheck", "Calibration Check", "", &frmMain::cmdCalicheck_Click},
        {"cmdExport", "Detail Excel", "Click here to export data on the current test in spreadsheet format",
         &frmMain::cmdExport_Click},
        {"cmdBrief", "Brief Excel", "Click here to generate a brief MS Excel file", &frmMain::cmdBrief_Click},
        {"cmdReport", "Re&port", "", &frmMain::cmdReport_Click},
        {"cmdOverlap", "Overlap Charts",
         "Click here to display another set of test results over the current test results", &frmMain::cmdOverlap_Click},
        {"cmdRheology", "&Rheology", "Click here to show the rheology models of the current test",
         &frmMain::cmdRheology_Click},
        {"cmdPrintChart", "Print Chart", "Click here to print the chart shown at left", &frmMain::cmdPrintChart_Click},
        {"RelatedInfo", "Related &Information", "", &frmMain::RelatedInfo_Click},
        {"cmdExit", "&Exit", "", &frmMain::cmdExit_Click},
    };
    for (const Command &c : commands) {
        QPushButton *b = addButton(c.name, QString::fromLatin1(c.caption), QString::fromLatin1(c.toolTip));
        connect(b, &QPushButton::clicked, this, c.handler);
    }
    // Found by its object name rather than kept from the loop; if "RelatedInfo" were renamed in
    // the table, this would be null and setRelatedInfoEnabled would crash.
    RelatedInfo_ = form_->findChild<QPushButton *>(QStringLiteral("RelatedInfo"));
}

void frmMain::placeControls()
{
    // Coordinates are in the 1200x760 design area and are scaled afterwards by the resizer.
    chartArea_->setGeometry(10, 10, 890, 420);
    MSFlexGrid1_->setGeometry(10, 440, 890, 310);
    lblChartType_->setGeometry(915, 8, 120, 22);
    chkModelCurves_->setGeometry(1040, 8, 150, 22);
    cmbChartType_->setGeometry(915, 32, 275, 26);
    Frame1_->setGeometry(915, 66, 132, 76);
    Frame2_->setGeometry(1058, 66, 132, 76);
    // The 15 buttons sit 40 px apart from y=152: the last starts at 152+14*40 = 712 and ends at
    // 746, inside the 760 design height. A sixteenth would reach 786 and overflow.
    int y = 152;
    for (QPushButton *b : std::as_const(buttons_)) {
        b->setGeometry(915, y, 275, 34);
        y += 40;
    }
}

void frmMain::buildMenus()
{
    // Each action is owned by the window, so menu entries live as long as it does.
    auto entry = [this](QMenu *menu, const char *name, const QString &caption, void (frmMain::*handler)()) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        menu->addAction(a);
        return a;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("MenuFile"));
    entry(file, "MenuFileOpen", QStringLiteral("&Open Saved Test"), &frmMain::MenuFileOpen_Click);
    entry(file, "MenuFileRetrieve", QStringLiteral("&Retrieve From K7100"), &frmMain::MenuFileRetrieve_Click);
    file->addSeparator();
    entry(file, "menureport", QStringLiteral("Report"), &frmMain::menureport_Click);
    entry(file, "MenuFilePdf", QStringLiteral("Save P&DF Report..."), &frmMain::MenuFilePdf_Click);
    entry(file, "MenuFileRheology", QStringLiteral("R&heology"), &frmMain::MenuFileRheology_Click);
    entry(file, "MenuFilePrint", QStringLiteral("&Print"), &frmMain::MenuFilePrint_Click);
    file->addSeparator();
    entry(file, "MenuSetup", QStringLiteral("&Setup"), &frmMain::MenuSetup_Click);
    entry(file, "menureset", QStringLiteral("Reset Screen"), &frmMain::menureset_Click);
    file->addSeparator();
    entry(file, "MenuFileExit", QStringLiteral("E&xit"), &frmMain::MenuFileExit_Click);

    // A menu-bar entry of its own that runs at once, as it always has.
    auto *directLog = new QAction(QStringLiteral("&DirectLog"), this);
    directLog->setObjectName(QStringLiteral("DirectLog"));
    connect(directLog, &QAction::triggered, this, &frmMain::DirectLog_Click);
    // Added as a bare action, so clicking the menu bar item runs the command with no drop-down
    // menu.
    menuBar()->addAction(directLog);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&About"));
    help->setObjectName(QStringLiteral("MenuHelp"));
    entry(help, "MenuHelpAbout", QStringLiteral("&About"), &frmMain::MenuHelpAbout_Click);
}

void frmMain::buildToolbar()
{
    Toolbar1_ = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1_->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1_->setMovable(false);
    Toolbar1_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    struct Button {
        const char *key;
        const char *text;
        const char *toolTip;
        QStyle::StandardPixmap icon;
    };
    const Button buttons[] = {
        {"Open", "Open", "Open Saved Test", QStyle::SP_DialogOpenButton},
        {"Retrieve", "Retrieve", "Retrieve From K7100", QStyle::SP_ArrowDown},
        {"Print", "Print", "Print Chart", QStyle::SP_FileDialogDetailedView},
        {"Report", "Report", "Report", QStyle::SP_FileIcon},
    };
    for (const Button &b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        QAction *a = Toolbar1_->addAction(style()->standardIcon(b.icon), QString::fromLatin1(b.text));
        a->setObjectName(key);
        // The key stored in data() is what Toolbar1_ButtonClick compares; the visible text can
        // change without breaking the dispatch.
        a->setData(key);
        a->setToolTip(QString::fromLatin1(b.toolTip));
    }
    // One connection serves every toolbar button, via the key each action carries.
    connect(Toolbar1_, &QToolBar::actionTriggered, this,
            [this](QAction *a) { Toolbar1_ButtonClick(a->data().toString()); });
}

void frmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    statusPanel_ = new QLabel(QStringLiteral("Status"), bar);
    statusPanel_->setObjectName(QStringLiteral("Status"));
    statusPanel_->setToolTip(QStringLiteral("Current Status"));
    FormBuilder::valueLabel(statusPanel_, QStringLiteral("Status"));
    bar->addWidget(statusPanel_, 1);
    timePanel_ = new QLabel(bar);
    timePanel_->setObjectName(QStringLiteral("Time"));
    FormBuilder::valueLabel(timePanel_, QStringLiteral("Time"));
    timePanel_->setMinimumWidth(80);
    timePanel_->setAlignment(Qt::AlignCenter);
    bar->addPermanentWidget(timePanel_);
}

QLabel *frmMain::statusPanel(const QString &key) const
{
    if (key == QLatin1String("Time"))
        return timePanel_;
    if (key == QLatin1String("Status"))
        return statusPanel_;
    // Any key other than "Time" or "Status" gives null, so callers must check.
    return nullptr;
}

void frmMain::setRelatedInfoEnabled(bool enabled)
{
    RelatedInfo_->setEnabled(enabled);
}

void frmMain::updateClock()
{
    // With no clock in the context, the system time is shown; otherwise the context's clock is
    // used.
    const QTime now = ctx_.clock ? ctx_.clock->currentDateTime().time() : QTime::currentTime();
    timePanel_->setText(now.toString(QStringLiteral("hh:mm:ss")));
}

// ---- Buttons ---------------------------------------------------------------------------------------

void frmMain::cmdOpen_Click()
{
    emit openRequested();
}

void frmMain::cmdRetrieve_Click()
{
    emit retrieveRequested();
}

void frmMain::cmdStartTest_Click()
{
    emit startTestRequested();
}

void frmMain::cmdStopTest_Click()
{
    emit stopTestRequested();
}

void frmMain::cmdRealTime_Click()
{
    emit realTimeRequested();
}

void frmMain::cmdSetup_Click()
{
    emit setupRequested();
}

void frmMain::cmdCalicheck_Click()
{
    emit caliCheckRequested();
}

void frmMain::cmdExport_Click()
{
    emit exportDetailRequested();
}

void frmMain::cmdBrief_Click()
{
    emit exportBriefRequested();
}

void frmMain::cmdReport_Click()
{
    // Has never had an action; the text report is the File menu's "Report".
}

void frmMain::cmdOverlap_Click()
{
    emit overlapRequested();
}

void frmMain::cmdRheology_Click()
{
    emit rheologyRequested();
}

void frmMain::cmdPrintChart_Click()
{
    emit printChartRequested();
}

void frmMain::RelatedInfo_Click()
{
    emit relatedInfoRequested();
}

void frmMain::cmdExit_Click()
{
    // Exit ends only when confirmExit does not return No.
    if (confirmExit())
        endProgram();
}

// ---- Menus and toolbar -------------------------------------------------------------------------------

void frmMain::MenuFileOpen_Click()
{
    // The menu entry and the button share one command, so both emit openRequested.
    cmdOpen_Click();
}
void frmMain::MenuFileRetrieve_Click()
{
    cmdRetrieve_Click();
}

void frmMain::menureport_Click()
{
    emit textReportRequested();
}

void frmMain::MenuFilePdf_Click()
{
    emit pdfReportRequested();
}

void frmMain::MenuFileRheology_Click()
{
    cmdRheology_Click();
}

void frmMain::MenuFilePrint_Click()
{
    cmdPrintChart_Click();
}
void frmMain::MenuSetup_Click()
{
    cmdSetup_Click();
}

void frmMain::menureset_Click()
{
    const QString path = QDir(ctx_.workDir).filePath(SettingsFile::fileName());
    if (!SettingsFile::resetScreen(path, *ctx_.state)) {
        // A failed save still resets the layout below; only the next start keeps the old size.
        ctx_.prompts->message(QStringLiteral("The screen size could not be saved in %1. It is reset for this run only.")
                                  .arg(QDir::toNativeSeparators(path)),
                              QStringLiteral("Reset Screen"), MsgButtons::Ok, MsgIcon::Exclamation);
    }
    // Show the unscaled layout now rather than only after the next start.
    placeControls();
    // Everything is set back to factor 1.0 and the design positions are recorded again before
    // apply, so the window shows the unscaled layout immediately.
    resizer_->setScreenFactor(1.0);
    resizer_->record(kDesignSize);
    resizer_->apply();
}

void frmMain::MenuFileExit_Click()
{
    if (confirmExit())
        endProgram();
}

void frmMain::DirectLog_Click()
{
    emit directLogRequested();
}

void frmMain::MenuHelpAbout_Click()
{
    // Modal: exec() blocks this handler until the About box closes, and the box is destroyed on
    // return.
    frmAbout about(ctx_.state->ScreenFactor, this);
    about.exec();
}

void frmMain::Toolbar1_ButtonClick(const QString &key)
{
    // "Report" goes to cmdReport_Click, which does nothing; unknown keys are ignored.
    if (key == QLatin1String("Open"))
        cmdOpen_Click();
    else if (key == QLatin1String("Retrieve"))
        MenuFileRetrieve_Click();
    else if (key == QLatin1String("Print"))
        cmdPrintChart_Click();
    else if (key == QLatin1String("Report"))
        cmdReport_Click();
}

// ---- Chart controls ----------------------------------------------------------------------------------

void frmMain::cmbChartType_Click()
{
    emit chartTypeSelected(cmbChartType_->currentIndex());
}

void frmMain::Option1_Click()
{
    emit xScaleChosen(false);
}

void frmMain::Option2_Click()
{
    emit xScaleChosen(true);
}

void frmMain::Option3_Click()
{
    emit yScaleChosen(false);
}

void frmMain::Option4_Click()
{
    emit yScaleChosen(true);
}

void frmMain::chkModelCurves_Click(bool shown)
{
    emit modelCurvesChosen(shown);
}

// ---- Lifecycle ---------------------------------------------------------------------------------------

void frmMain::Form_Activate()
{
    // An activation with no pending change of units does nothing, so ordinary focus changes cost
    // nothing.
    if (!UnitsChanged)
        return;
    // Taken before the reload: an activation delivered while the reload runs must not start another.
    UnitsChanged = false;
    emit unitsChangedOnActivation();
}

void frmMain::noteUnitsChanged()
{
    UnitsChanged = true;
}

bool frmMain::confirmExit()
{
    // Any answer other than No, not only Yes, lets the program end.
    return ctx_.prompts->message(QStringLiteral("Are you sure you want to exit?"), QStringLiteral("Exit Check"),
                                 MsgButtons::YesNo, MsgIcon::Exclamation)
        != MsgAnswer::No;
}

bool frmMain::Form_QueryUnload(CloseReason reason)
{
    // Only a close the user started asks for confirmation; closes from code pass straight through.
    if (reason == CloseReason::UserClose)
        return confirmExit();
    return true;
}

void frmMain::beginEnding()
{
    // endProgram calls this, then close() reaches closeEvent; the flag makes the second path skip
    // everything, so programEnded is emitted once.
    if (ending_)
        return;
    ending_ = true;
    clockTimer_->stop();
    // Every other window goes without its own questions; windows owned by this one (direct logging) are
    // closed so they can leave the instrument stopped.
    const auto owned = findChildren<QWidget *>();
    for (QWidget *w : owned) {
        if (w->isWindow() && w->isVisible())
            w->close();
    }
    // Other top-level windows are only hidden, so no close event and none of their own checks run.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w != this && w->isVisible())
            w->hide();
    }
    // Emitted last, after every other window is closed or hidden; a receiver that quits the
    // application sees nothing else still shown.
    emit programEnded();
}

void frmMain::endProgram()
{
    beginEnding();
    // ending_ is set by now, so closeEvent accepts without asking again.
    close();
}

void frmMain::setBusy(bool busy)
{
    // Disabling the central form disables every button and chart control in it; the window still
    // repaints and the clock keeps ticking.
    form_->setEnabled(!busy);
    menuBar()->setEnabled(!busy);
    if (Toolbar1_)
        Toolbar1_->setEnabled(!busy);
}

void frmMain::showWorkCount(const QString &text)
{
    // The Status panel always exists after construction; the null check only guards the lookup by
    // key.
    if (QLabel *panel = statusPanel(QStringLiteral("Status")); panel && !text.isEmpty())
        panel->setText(text);
}

bool frmMain::event(QEvent *event)
{
    // Activation is handled before the base class sees the event, and the event is still passed
    // on.
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QMainWindow::event(event);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (!ending_) {
        // A spontaneous close comes from the window system, such as the title-bar close box. A
        // close() call from code is not spontaneous and is treated as Other, so it closes without
        // asking.
        const CloseReason reason = event->spontaneous() ? CloseReason::UserClose : CloseReason::Other;
        if (!Form_QueryUnload(reason)) {
            event->ignore();
            return;
        }
        // Runs the shared ending only after the user has agreed; a refused close returns above
        // with the window still open.
        beginEnding();
    }
    event->accept();
}
