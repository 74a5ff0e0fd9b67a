/*
 * Builds the direct-logging window's controls and forwards each button, entry and close event to a
 * DirectLogSession, which does the work. Whenever the session emits displayChanged, the window
 * redraws its buttons and status line from the session. The window owns both the chart model and
 * the session; the session is given the model, and the chart view draws it. The session is told to
 * exit from three paths: the window's close, the application's aboutToQuit and the destructor. A
 * question is asked only for Exit and the close box.
 */
#include "directlog/frmDirectLog.h"

#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "directlog/DirectLogEntries.h"
#include "directlog/DirectLogSession.h"
#include "platform/AccessibleWindow.h"
#include "platform/ChartModel.h"
#include "platform/ChartView.h"
#include "platform/FormBuilder.h"
#include "platform/ProportionalResizer.h"
#include "platform/ScreenKeys.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace FormBuilder;

namespace {
const QSize kDesignSize(900, 600);
} // namespace

frmDirectLog *frmDirectLog::showFrom(AppContext &context, QWidget *mainWindow)
{
    // Only a direct child named frmDirectLog counts, so a second call brings the existing window
    // forward instead of building another; with no main window a new one is always made.
    auto *window = mainWindow
        ? mainWindow->findChild<frmDirectLog *>(QStringLiteral("frmDirectLog"), Qt::FindDirectChildrenOnly)
        : nullptr;
    if (!window) {
        window = new frmDirectLog(context, mainWindow);
        // Closing destroys the window, so the destructor's exit runs and the next showFrom builds
        // a fresh window and session.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// chartModel_ is declared before session_, so the model already exists when the session is handed
// a reference to it.
frmDirectLog::frmDirectLog(AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window), context_(context), chartModel_(std::make_unique<ChartModel>()),
      session_(std::make_unique<DirectLogSession>(context, *chartModel_))
{
    AccessibleWindow::announce(this); // before anything asks for its interface (the title does)
    setObjectName(QStringLiteral("frmDirectLog"));
    setWindowTitle(QStringLiteral("Direct Data Logging"));
    resize(kDesignSize);
    buildControls();
    // Escape presses cmdExit_, so it goes through the same mayLeave question as the button.
    ScreenKeys::install(this, cmdExit_);
    new ProportionalResizer(this, ProportionalResizer::Variant::Default, context.state->ScreenFactor, kDesignSize);

    // Ticks and the writer's reports change the session's state without any click, so the buttons
    // and status line are redrawn on its signal, not only after the handlers below.
    connect(session_.get(), &DirectLogSession::displayChanged, this, &frmDirectLog::refresh);
    // However the program ends, a running instrument is told to stop, and the data file's last lines are
    // written or kept before the program goes (exit waits for the writer's thread).
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { session_->exit(); });
    // load comes after the connections so that anything it signals reaches refresh; the explicit
    // refresh then shows the idle buttons from the start.
    session_->load();
    refresh();
}

frmDirectLog::~frmDirectLog()
{
    // With false, lines still waiting are reported on the error output instead of in a message,
    // since the window is going away.
    session_->exit(false);
    // The view goes with the window's children; keep it from drawing a model that is gone.
    chart_->setModel(nullptr);
}

void frmDirectLog::buildControls()
{
    chart_ = place<ChartView>(this, QStringLiteral("Pesgo1"), {10, 10, 880, 400});
    chart_->setModel(chartModel_.get());
    chart_->setAccessibleName(QStringLiteral("Shear stress, viscosity, temperature and dial reading against time"));

    // Typed texts are never added to the list; the session checks them when the entry loses the
    // focus and may put back a listed value.
    cmbSpeed_ = place<QComboBox>(this, QStringLiteral("cmbSpeed"), {10, 446, 130, 26});
    cmbSpeed_->setEditable(true);
    cmbSpeed_->setInsertPolicy(QComboBox::NoInsert);
    cmbSpeed_->addItems(DirectLogEntries::speedItems());
    cmbSpeed_->setCurrentIndex(0);
    label(this, QStringLiteral("Select Run Speed:"), {10, 420, 140, 22}, cmbSpeed_);

    cmbRate_ = place<QComboBox>(this, QStringLiteral("cmbRate"), {170, 446, 100, 26});
    cmbRate_->setEditable(true);
    cmbRate_->setInsertPolicy(QComboBox::NoInsert);
    cmbRate_->addItems(DirectLogEntries::rateItems());
    cmbRate_->setCurrentIndex(0);
    label(this, QStringLiteral("Select Data Recording Rate:"), {170, 420, 200, 22}, cmbRate_);
    auto *perDatum = new QLabel(QStringLiteral("sec/Datum"), this);
    perDatum->setGeometry(276, 446, 80, 26);

    txtFileName_ = place<QLineEdit>(this, QStringLiteral("txtFileName"), {390, 446, 220, 26});
    label(this, QStringLiteral("Input Data File Name:"), {390, 420, 200, 22}, txtFileName_);

    // With no work directory set, the current directory is shown, in the platform's own
    // separators.
    const QString dir = QDir::toNativeSeparators(context_.workDir.isEmpty() ? QDir::currentPath() : context_.workDir);
    auto *where = new QLabel(QStringLiteral("Data files are kept in the program's directory: ") + dir, this);
    where->setObjectName(QStringLiteral("lblDataDir"));
    where->setGeometry(10, 484, 880, 22);

    // The line watch and lines waiting for the data file; empty while all is well.
    lblStatus_ = place<QLabel>(this, QStringLiteral("lblStatus"), {10, 506, 880, 22});
    lblStatus_->setAccessibleName(QStringLiteral("Status"));

    // Six buttons in a row, 135 wide and 149 apart (a 14-pixel gap): at(5) starts at x = 10 + 745
    // = 755 and ends at 890, ten pixels short of the 900 design width.
    const QRect slot(10, 530, 135, 34);
    auto at = [&slot](int i) { return slot.translated(i * 149, 0); };
    cmdRun_ = button<QPushButton>(this, QStringLiteral("cmdRun"), QStringLiteral("&Run"), at(0),
                                  QStringLiteral("Push this button to start to updating display only"));
    cmdStop_ = button<QPushButton>(this, QStringLiteral("cmdStop"), QStringLiteral("Stop"), at(1));
    cmdStartRecord_ = button<QPushButton>(this, QStringLiteral("cmdStartRecord"), QStringLiteral("&Start Recording"),
                                          at(2), QStringLiteral("Click here to start recording data to data.txt file"));
    cmdStopRecord_ = button<QPushButton>(this, QStringLiteral("cmdStopRecord"), QStringLiteral("S&top Recording"),
                                         at(3), QStringLiteral("Stop recording data to data.txt file"));
    Command1_ = button<QPushButton>(this, QStringLiteral("Command1"), QStringLiteral("Print Chart"), at(4));
    cmdExit_ = button<QPushButton>(this, QStringLiteral("cmdExit"), QStringLiteral("&Exit"), at(5),
                                   QStringLiteral("Click here to exit this porgram"));

    connect(cmdRun_, &QPushButton::clicked, this, &frmDirectLog::cmdRun_Click);
    connect(cmdStop_, &QPushButton::clicked, this, &frmDirectLog::cmdStop_Click);
    connect(cmdStartRecord_, &QPushButton::clicked, this, &frmDirectLog::cmdStartRecord_Click);
    connect(cmdStopRecord_, &QPushButton::clicked, this, &frmDirectLog::cmdStopRecord_Click);
    connect(Command1_, &QPushButton::clicked, this, &frmDirectLog::Command1_Click);
    connect(cmdExit_, &QPushButton::clicked, this, &frmDirectLog::cmdExit_Click);
    // editTextChanged fires on typing, on a pick from the list and on the setEditText inside
    // cmbRate_Change, which is why that handler has a guard.
    connect(cmbRate_, &QComboBox::editTextChanged, this, &frmDirectLog::cmbRate_Change);
    // The speed is checked only when the entry is left, not on each keystroke, so the focus-out is
    // watched here.
    cmbSpeed_->installEventFilter(this);
}

void frmDirectLog::refresh()
{
    // buttons() already withholds Run while the instrument is starting or while the last run's
    // refused lines are still being tried.
    const DirectLogSession::Buttons b = session_->buttons();
    cmdRun_->setEnabled(b.run);
    cmdStop_->setEnabled(b.stop);
    cmdStartRecord_->setEnabled(b.startRecord);
    cmdStopRecord_->setEnabled(b.stopRecord);
    lblStatus_->setText(session_->statusText());
}

bool frmDirectLog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cmbSpeed_ && event->type() == QEvent::FocusOut) {
        // Opening the list or switching to another window is not leaving the entry.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Any other reason, such as Tab or a click on another control, counts as leaving the
        // entry.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            cmbSpeed_LostFocus();
    }
    // The event is not consumed, so the combo box still handles its own focus-out.
    return QWidget::eventFilter(watched, event);
}

void frmDirectLog::cmbSpeed_LostFocus()
{
    // speedEntered sends the speed to the instrument. For a refused text it returns the default,
    // so "300" replaces what was typed.
    const QString shown = session_->speedEntered(cmbSpeed_->currentText());
    // findText gives -1 for a text not in the list, which leaves no item selected; setEditText
    // then shows the text either way.
    if (shown != cmbSpeed_->currentText()) {
        cmbSpeed_->setCurrentIndex(cmbSpeed_->findText(shown));
        cmbSpeed_->setEditText(shown);
    }
}

void frmDirectLog::cmbRate_Change()
{
    // Skips the edit changes this handler makes itself, which would otherwise be checked again.
    if (settingRate_)
        return;
    const QString shown = session_->rateEntered(cmbRate_->currentText());
    if (shown != cmbRate_->currentText()) {
        settingRate_ = true;
        cmbRate_->setCurrentIndex(cmbRate_->findText(shown));
        cmbRate_->setEditText(shown);
        settingRate_ = false;
    }
}

void frmDirectLog::cmdRun_Click()
{
    // The name goes to the session exactly as typed; the session refuses an empty one with its own
    // message.
    session_->run(txtFileName_->text());
}

void frmDirectLog::cmdStop_Click()
{
    session_->stop();
}

void frmDirectLog::cmdStartRecord_Click()
{
    session_->startRecording();
}

void frmDirectLog::cmdStopRecord_Click()
{
    session_->stopRecording();
}

void frmDirectLog::Command1_Click()
{
    // The view is refreshed first so the print shows what the model holds now.
    chart_->refresh();
    chart_->print(*context_.prompts);
}

void frmDirectLog::cmdExit_Click()
{
    // close() sends a non-spontaneous close event, so closeEvent does not ask a second time.
    if (session_->mayLeave())
        close();
}

void frmDirectLog::closeEvent(QCloseEvent *event)
{
    // The close box asks as Exit does; the main window's end and the program's end close it without
    // a question of its own (the main window has asked already, or nobody can be asked).
    if (event->spontaneous() && !session_->mayLeave()) {
        // The window stays open and the run goes on.
        event->ignore();
        return;
    }
    // A running instrument is sent the stop byte before the port closes, and lines that still wait
    // are saved.
    session_->exit();
    event->accept();
}
