// The program started from the desktop menu, as the menu entry starts it: in the user's home folder,
// with "--menu". It works in a folder of its own there, made on the first start, and ends without a
// warning about database connections still in use.
#include "tests/app/ProgramRun.h"
#include "tests/support/TempDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

// The process has a handler of its own for SIGTERM (the "SigCgt" mask of /proc/<pid>/status).
bool catchesTerm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1U;
    }
    return false;
}

} // namespace

TEST(DesktopStart, FromTheMenuItWorksInItsOwnFolderAndEndsWithoutConnectionWarnings)
{
    TempDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "K7100_TRACE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString folder = QDir(home.path()).filePath(QStringLiteral("K7100DAQ"));
    const QString database = QDir(folder).filePath(QStringLiteral("K7100.db"));

    for (int start = 1; start <= 2; ++start) { // the folder is made by the first start, used by the second
        SCOPED_TRACE(start);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home.path());
        p.start(QStringLiteral(K7100_PROGRAM), {QStringLiteral("--menu")});
        ASSERT_TRUE(p.waitForStarted(10000));
        const QDeadlineTimer deadline(20000);
        while (!QFile::exists(database) && !deadline.hasExpired() && p.state() == QProcess::Running)
            QThread::msleep(50);
        ASSERT_TRUE(QFile::exists(database)) << p.readAllStandardError().toStdString();
        // The program listens for the request to end once its main window is made (it catches SIGTERM).
        while (!catchesTerm(p.processId()) && !deadline.hasExpired() && p.state() == QProcess::Running)
            QThread::msleep(50);
        ASSERT_TRUE(catchesTerm(p.processId()));
        QThread::msleep(500); // the event loop running
        p.terminate();        // ends as Exit does
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString errors = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("removeDatabase"))) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("still in use"))) << errors.toStdString();
        const QStringList inHome = QDir(home.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        EXPECT_TRUE(inHome.isEmpty()) << inHome.join(' ').toStdString();
    }
}
