// A driver for the ending test: the program's windows started as main() starts them (WindowsProgram: its
// start-up, its ending path and its listening for requests to end), with the built-in simulator behind the
// configured "Comm n". It then does what an operator would: sends the database's sequence from the setup
// screen, names a real-time test in the real naming dialog and starts it; and it reports on standard
// output how many readings the run has recorded and how many wait for the database. Everything after that
// (the end request, the saving) is the program's own.
#include "app/MainController.h"
#include "app/WindowsProgram.h"
#include "app/frmMain.h"
#include "realtime/RealTimeSession.h"
#include "realtime/frmRealTime.h"
#include "sequence/frmSetup.h"
#include "sim/DemoInstrument.h"
#include "tests/app/EndingRun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void fail(const QString &why)
{
    say(QStringLiteral("failed: ") + why);
    QCoreApplication::exit(2);
}

bool click(QWidget *window, const char *name)
{
    auto *button = window->findChild<QAbstractButton *>(QString::fromLatin1(name));
    if (button)
        button->click();
    return button != nullptr;
}

class Driver : public QObject {
public:
    explicit Driver(WindowsProgram &program) : program_(program)
    {
        progress_.setInterval(50);
        connect(&progress_, &QTimer::timeout, this, &Driver::report);
        // The naming dialog is modal: it is answered from inside its own event loop once it is up.
        answer_.setInterval(20);
        connect(&answer_, &QTimer::timeout, this, &Driver::answerNaming);
        // Start returns at once; the run is on when the instrument has answered the start byte.
        started_.setInterval(20);
        connect(&started_, &QTimer::timeout, this, &Driver::checkStarted);
    }

    void begin()
    {
        frmMain &main = program_.mainWindow();
        main.cmdSetup_Click();
        frmSetup *setup = program_.controller().setupScreen();
        if (!setup || setup->currentSequenceName() != EndingRun::sequenceName())
            return fail(QStringLiteral("the setup screen does not show the sequence"));
        // The download runs on the event loop; the run starts once it has finished.
        connect(
            setup, &frmSetup::sendFinished, this,
            [this, setup](bool ok) {
                if (!ok || !program_.state().SequenceSent)
                    return fail(QStringLiteral("the sequence was not sent"));
                setup->returnToMain(false);
                startRun();
            },
            Qt::SingleShotConnection);
        if (!click(setup, "cmdSend"))
            return fail(QStringLiteral("the setup screen has no Send"));
    }

private:
    void startRun()
    {
        frmMain &main = program_.mainWindow();
        main.cmdRealTime_Click();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *screen = qobject_cast<frmRealTime *>(w); screen && screen->isVisible())
                realTime_ = screen;
        if (!realTime_)
            return fail(QStringLiteral("no real-time screen"));
        answer_.start();
        click(realTime_, "cmdSaveAs");
        if (!click(realTime_, "cmdStart"))
            return fail(QStringLiteral("the real-time screen has no Start"));
        started_.start();
    }

    void checkStarted()
    {
        if (!realTime_ || realTime_->session().isStarting())
            return;
        started_.stop();
        if (!realTime_->session().isRunning())
            return fail(QStringLiteral("the run did not start"));
        say(EndingRun::runningLine());
        progress_.start();
    }

    void answerNaming()
    {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != QLatin1String("frmRealRelated"))
            return;
        answer_.stop();
        dialog->findChild<QLineEdit *>(QStringLiteral("txtTestName"))->setText(EndingRun::testName());
        click(dialog, "cmdOk");
    }

    void report()
    {
        if (!realTime_)
            return;
        const RealTimeSession &session = realTime_->session();
        const qint64 waiting = session.waitingCount();
        const qint64 recorded = session.storedCount() + waiting;
        if (recorded == recorded_ && waiting == waiting_)
            return;
        recorded_ = recorded;
        waiting_ = waiting;
        say(QStringLiteral("recorded %1 waiting %2").arg(recorded).arg(waiting));
    }

    WindowsProgram &program_;
    QTimer progress_;
    QTimer answer_;
    QTimer started_;
    QPointer<frmRealTime> realTime_;
    qint64 recorded_ = -1;
    qint64 waiting_ = -1;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    WindowsProgram program(QDir::currentPath());
    if (!program.start({}))
        return 1;

    SimulatorOptions options = DemoInstrument::demoOptions();
    options.rate = EndingRun::kRate;
    options.noise = 0;
    options.heaterTimeConstant = 0;
    options.failures.quietAfterMessages = EndingRun::kReadings;
    DemoInstrument instrument(options);
    QString error;
    if (!instrument.start(&error)) {
        say(QStringLiteral("failed: the simulator did not start: ") + error);
        return 2;
    }
    program.ports().setOverride(program.state().CommPortNumber, instrument.devicePath());

    Driver driver(program);
    QTimer::singleShot(0, &driver, &Driver::begin);
    return program.exec();
}
