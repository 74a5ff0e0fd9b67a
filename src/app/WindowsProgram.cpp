#include "app/WindowsProgram.h"

#include "app/MainController.h"
#include "app/StartUp.h"
#include "app/frmMain.h"
#include "common/ProgramInfo.h"
#include "platform/QtSerialPort.h"
#include "sequence/ExampleSequence.h"
#include "store/AuditLog.h"

#if defined(Q_OS_UNIX)
#include "platform/EndRequests.h"
#endif

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPointer>
#include <QSessionManager>

#include <cstdio>

WindowsProgram::WindowsProgram(const QString &workDir) : workDir_(workDir)
{
    context_.state = &state_;
    context_.prompts = &prompts_;
    context_.clock = &clock_;
    context_.database = &database_;
    context_.ports = &ports_;
    context_.work = &work_;
    context_.makePort = [] { return std::unique_ptr<SerialPort>(new QtSerialPort); };
    context_.workDir = workDir_;
    context_.calibrationReminder = &calibrationReminder_;
}

WindowsProgram::~WindowsProgram()
{
    // Every window goes before the database closes: their statements and libraries hold its connection.
    // Besides the main window that is the setup screen (kept between visits) and a real-time screen the
    // program's end hid instead of closing; windows owned by another go with it.
    endRequests_.reset();
    controller_.reset();
    mainWindow_.reset();
    QList<QPointer<QWidget>> windows;
    const auto topLevel = QApplication::topLevelWidgets();
    for (QWidget *w : topLevel) {
        // The program's own windows (named after their forms), not the toolkit's (tool tips, popups).
        if (!w->parentWidget() && w->objectName().startsWith(QLatin1String("frm")))
            windows << w;
    }
    for (const QPointer<QWidget> &w : std::as_const(windows))
        delete w.data();
}

QIcon WindowsProgram::programIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/k7100daq-48.png"), QSize(48, 48));
    icon.addFile(QStringLiteral(":/icons/k7100daq-256.png"), QSize(256, 256));
    return icon;
}

QString WindowsProgram::menuWorkDir(const QString &home)
{
    return QDir(home).filePath(QStringLiteral("K7100DAQ"));
}

bool WindowsProgram::start(const QStringList &arguments)
{
    // Every window, its task bar entry and its switcher picture show the program's icon; the desktop
    // file's name lets a Wayland desktop match the windows to the menu entry.
    QApplication::setWindowIcon(programIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("k7100daq"));
    ports_.load(workDir_);
    QString error;
    QString location;
    if (!StartUp::openDatabase(database_, workDir_, &error, &location)) {
        StartUp::reportDatabaseFailure(prompts_, location, error, database_.removedAfterFailure());
        return false;
    }
    StartUp::purgeDeletedTests(database_, clock_.currentDateTime());
    StartUp::initialiseState(state_, workDir_, StartUp::commandLineOf(arguments), &prompts_);
    trace_.startIfAsked(state_.DebugMode, qEnvironmentVariable("K7100_TRACE"), database_, workDir_);
    context_.makePort = trace_.wrap([] { return std::unique_ptr<SerialPort>(new QtSerialPort); });
    if (database_.wasCreated()) {
        try {
            ExampleSequence::create(database_.connection());
        } catch (const std::exception &) {
            // A new database without the example still works; the user can build sequences by hand.
        }
    }
    mainWindow_ = std::make_unique<frmMain>(context_);
    controller_ = std::make_unique<MainController>(context_, *mainWindow_);
    QObject::connect(mainWindow_.get(), &frmMain::programEnded, qApp, &QApplication::quit, Qt::QueuedConnection);
    QObject::connect(&work_, &ThreadedWork::busyChanged, mainWindow_.get(), &frmMain::setBusy);
    QObject::connect(&work_, &ThreadedWork::progressCounted, mainWindow_.get(), &frmMain::showWorkCount);
    listenForEndRequests();
    return true;
}

void WindowsProgram::listenForEndRequests()
{
#if defined(Q_OS_UNIX)
    endRequests_ = std::make_unique<EndRequests>();
    QObject::connect(endRequests_.get(), &EndRequests::requested, mainWindow_.get(),
                     [this](int signalNumber) { endUnattended(EndRequests::signalName(signalNumber)); });
#endif
    // The desktop session ends (logout, shutdown): the session manager ends the program soon after, whether
    // it has ended or not.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, mainWindow_.get(),
                     [this](QSessionManager &) { endUnattended(QStringLiteral("the desktop session ends")); });
}

void WindowsProgram::endUnattended(const QString &why)
{
    prompts_.setUnattended(true);
    if (!mainWindow_->isEnding()) {
        std::fprintf(stderr, "%s: asked to end (%s): a run is stopped and what waits for the database is kept.\n",
                     qPrintable(ProgramInfo::name()), qPrintable(why));
        std::fflush(stderr);
    }
    mainWindow_->endProgram();
}

void WindowsProgram::showMainWindow()
{
    mainWindow_->showMaximized();
    StartUp::tellReadOnly(prompts_, database_);
    StartUp::tellWaitingRecoveryFiles(prompts_, database_);
    calibrationReminder_.tellIfDue(prompts_, database_.connection(), AuditActor::current().workstation,
                                   clock_.currentDateTime());
}

int WindowsProgram::exec()
{
    showMainWindow();
    return QApplication::exec();
}
