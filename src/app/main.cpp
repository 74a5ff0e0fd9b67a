// K7100DAQ: runs a command without windows when asked for one; otherwise starts the windows (WindowsProgram),
// with the built-in simulator behind the configured "Comm n" in the demo mode.
#include "app/CommandLineApp.h"
#include "app/WindowsProgram.h"
#include "common/ProgramInfo.h"
#include "common/ProgramState.h"
#include "platform/QtPrompts.h"

#ifdef K7100_HAS_SIMULATOR
#include "sim/DemoInstrument.h"
#endif

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
    // --version answers before Qt starts: it needs no display and touches nothing in the working directory.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", qPrintable(ProgramInfo::name()), qPrintable(ProgramInfo::version()));
            return 0;
        }
    }

    // A command (list, export, rheology, --help) runs without the windows.
    if (CommandLineApp::wanted(argc, argv))
        return CommandLineApp::run(argc, argv);

    QApplication app(argc, argv); // takes its own options (-platform ...) out of argv

    QStringList arguments;
    bool simulate = false;
    bool fromMenu = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--simulate"))
            simulate = true; // the demo mode is not part of the command line the program reads
        else if (argument == QLatin1String("--menu"))
            fromMenu = true; // started from the desktop menu (packaging/k7100daq.desktop)
        else
            arguments << argument;
    }

    if (fromMenu) {
        // The menu starts programs in the home folder; the database, settings and reports go into a folder
        // of their own there instead, made on the first start.
        const QString folder = WindowsProgram::menuWorkDir(QDir::homePath());
        if (!QDir().mkpath(folder) || !QDir::setCurrent(folder)) {
            const QString text = QStringLiteral("The folder %1 could not be made or entered: the program ends.")
                                     .arg(QDir::toNativeSeparators(folder));
            fprintf(stderr, "%s: %s\n", qPrintable(ProgramInfo::name()), qPrintable(text));
            QtPrompts().message(text, ProgramInfo::name(), MsgButtons::Ok, MsgIcon::Critical);
            return 1;
        }
    }

    WindowsProgram program(QDir::currentPath());
    if (!program.start(arguments))
        return 1;

#ifdef K7100_HAS_SIMULATOR
    // Demo mode: a simulated K7100 on a pseudo-terminal stands behind the configured "Comm n".
    std::unique_ptr<DemoInstrument> demo;
    if (simulate) {
        demo = std::make_unique<DemoInstrument>();
        QString demoError;
        const int comm = program.state().CommPortNumber;
        if (demo->start(&demoError)) {
            program.ports().setOverride(comm, demo->devicePath());
            fprintf(stderr, "K7100 simulator on %s (Comm %d)\n", qPrintable(demo->devicePath()), comm);
        } else {
            program.prompts().message(
                QStringLiteral("The instrument simulator could not be started: %1").arg(demoError), ProgramInfo::name(),
                MsgButtons::Ok, MsgIcon::Exclamation);
        }
    }
#else
    if (simulate)
        fprintf(stderr, "This build has no instrument simulator.\n");
#endif

    return program.exec();
}
