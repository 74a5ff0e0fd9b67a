#pragma once
// The program with its windows, as main() starts it: owns the shared state and the platform seams, opens
// the database, reads the settings, makes the main window and its controller, and decides how the program
// ends. Exit, the system's requests to end (SIGTERM, SIGHUP, SIGINT on Unix) and the desktop session's end
// all take the main window's ending path, so a run is stopped and what waits for the database is kept; an
// end that nobody asked for at the screen is unattended (messages go to standard error, no box waits).
//
//   WindowsProgram program(QDir::currentPath());
//   if (!program.start(arguments))
//       return 1;
//   return program.exec();
#include "app/ServiceTrace.h"
#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "platform/PortMap.h"
#include "platform/QtPrompts.h"
#include "platform/SteadyClock.h"
#include "platform/ThreadedWork.h"
#include "store/CalibrationReminder.h"
#include "store/Database.h"

#include <QIcon>
#include <QString>
#include <QStringList>
#include <memory>

class EndRequests;
class frmMain;
class MainController;

class WindowsProgram {
public:
    explicit WindowsProgram(const QString &workDir);
    ~WindowsProgram();
    WindowsProgram(const WindowsProgram &) = delete;
    WindowsProgram &operator=(const WindowsProgram &) = delete;

    // Opens the database (creating it with the example sequence when new), reads the command line and the
    // settings, makes the main window and starts listening for requests to end. False when the database
    // cannot be opened (the user was told).
    bool start(const QStringList &arguments);

    // The program's icon, which start() gives every window.
    static QIcon programIcon();
    // The folder the program works in when started from the desktop menu ("--menu"): K7100DAQ in the
    // user's home folder, made on the first start, instead of the home folder itself.
    static QString menuWorkDir(const QString &home);

    // Shows the main window, tells of recovery files still to import, and runs until the program ends.
    int exec();
    // What exec() does before the event loop runs: the main window shown, then the notices of a start
    // (a read-only database, waiting recovery files, a calibration check that is due).
    void showMainWindow();

    // Ends as Exit does, without asking anyone anything: `why` is written to standard error.
    void endUnattended(const QString &why);

    AppContext &context() { return context_; }
    ProgramState &state() { return state_; }
    PortMap &ports() { return ports_; }
    QtPrompts &prompts() { return prompts_; }
    frmMain &mainWindow() { return *mainWindow_; }
    MainController &controller() { return *controller_; }

private:
    void listenForEndRequests();

    QString workDir_;
    ProgramState state_;
    SteadyClock clock_;
    QtPrompts prompts_;
    PortMap ports_;
    Database database_;
    // /debug or K7100_TRACE=FILE: every byte of the serial line goes to a trace file for the service
    // engineer. Outlives every port the windows make.
    ServiceTrace trace_;
    ThreadedWork work_;
    CalibrationReminder calibrationReminder_;
    AppContext context_;
    // Declared after what they use: the windows go first.
    std::unique_ptr<frmMain> mainWindow_;
    std::unique_ptr<MainController> controller_;
    std::unique_ptr<EndRequests> endRequests_;
};
