/*
 * Chooses the title and message shown when a command cannot use the serial port, and builds a
 * one-line detail of why a given device failed. The titles differ only in spelling and capitals
 * between commands. Every command but the stored-test upload gets the same message.
 */
#include "link/LinkFailure.h"

namespace {
const char *const notAvailable = "Fail to open comm port, make sure comm port is available and working properly.";
const char *const wrongNumber = "Fail to open comm port, please specify a correct comm port number.";
} // namespace

LinkFailure LinkFailure::forCommand(LinkCommand command)
{
    const QString portError = QStringLiteral("Comm port Error");
    const QString capitalError = QStringLiteral("Comm Port Error");
    const QString comportError = QStringLiteral("Comport Error");
    switch (command) {
    case LinkCommand::SequenceDownload:
    case LinkCommand::StopTest:
    case LinkCommand::RealTimeStartStop: return {portError, QString::fromLatin1(notAvailable)};
    case LinkCommand::StartTest:
    case LinkCommand::CalibrationStart:
    case LinkCommand::DirectLogRun: return {capitalError, QString::fromLatin1(notAvailable)};
    case LinkCommand::StoredTestUpload: return {capitalError, QString::fromLatin1(wrongNumber)};
    case LinkCommand::DirectLogSpeedOrStop: return {comportError, QString::fromLatin1(notAvailable)};
    }
    // Reached only by a value outside the listed commands.
    return {capitalError, QString::fromLatin1(notAvailable)};
}

QString LinkFailure::details(const QString &device, const QString &reason, bool accessDenied, const QString &user)
{
    // Trailing periods are dropped so the line ends with exactly one: "Permission denied." becomes
    // "Serial device /dev/ttyUSB0: Permission denied.".
    QString why = reason.trimmed();
    while (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    // An empty or blank reason still gives a complete sentence.
    if (why.isEmpty())
        why = QStringLiteral("the port could not be used");
    QString line =
        QStringLiteral("Serial device %1: %2.").arg(device.isEmpty() ? QStringLiteral("(none)") : device, why);
#ifdef Q_OS_LINUX
    // The group hint is added only on Linux and only for a denied access. Without a user name,
    // "<user>" stands in the printed command.
    if (accessDenied) {
        const QString who = user.isEmpty() ? QStringLiteral("<user>") : user;
        line += QStringLiteral(" The user %1 may not use it: add the user to the dialout group "
                               "(as root: usermod -aG dialout %1), then log out and log in again.")
                    .arg(who);
    }
#else
    (void)accessDenied;
    (void)user;
#endif
    return line;
}
