/*
 * Prepares what the program needs before its main window exists. The command line, stripped of
 * toolkit options, decides debug mode, and the settings file fills the state. The database is
 * opened from what database.txt names or from the default place. The texts for a failed open, a
 * read-only database and waiting recovery files are worded here, beside the calls that show them.
 * The functions keep no state; the caller orders them, opening the database before the calls that
 * take it.
 */
#include "app/StartUp.h"

#include "common/ProgramInfo.h"

#include "common/PrintableText.h"
#include "common/ProgramState.h"
#include "common/SettingsFile.h"
#include "platform/LogCategories.h"
#include "platform/Prompts.h"
#include "store/Database.h"
#include "store/DatabaseLocation.h"
#include "store/DeletedTests.h"
#include "store/LabSettings.h"
#include "store/RecoveryFile.h"
#include "store/WaitingRecoveryFiles.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

QString StartUp::commandLineOf(const QStringList &argumentsAfterProgram)
{
    // QApplication removes these from argv already; stripping them again keeps the rule independent of
    // how the list was obtained (a test, another front end).
    static const QStringList withValue = {
        QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
        QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
        QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowtitle"),
        QStringLiteral("-qwindowicon"),     QStringLiteral("-style"),
        QStringLiteral("-stylesheet"),      QStringLiteral("-display"),
        QStringLiteral("-geometry"),        QStringLiteral("-session"),
    };
    static const QStringList flags = {QStringLiteral("-reverse"), QStringLiteral("-nograb"), QStringLiteral("-dograb"),
                                      QStringLiteral("-sync")};
    QStringList kept;
    for (int i = 0; i < argumentsAfterProgram.size(); ++i) {
        const QString &a = argumentsAfterProgram.at(i);
        // A double-dash option is compared in its single-dash form, so --style and -style are both
        // stripped.
        const QString option = a.startsWith(QStringLiteral("--")) ? a.mid(1) : a;
        // An option that takes a value also drops the next argument: "-style fusion /debug" keeps
        // only "/debug"; at the end of the list the ++i simply ends the loop.
        if (withValue.contains(option)) {
            ++i; // its value goes with it
            continue;
        }
        // -qmljsdebugger carries its value after "=", so only that one argument goes.
        if (flags.contains(option) || option.startsWith(QStringLiteral("-qmljsdebugger=")))
            continue;
        kept << a;
    }
    return kept.join(QLatin1Char(' '));
}

bool StartUp::isDebugCommandLine(const QString &commandLine)
{
    // Matching is exact after lower-casing: "/DEBUG" counts, "/debug x" does not.
    return commandLine.toLower() == QLatin1String("/debug");
}

bool StartUp::openDatabase(Database &database, const QString &workDir, QString *error, QString *location)
{
    const QString chosen = DatabaseLocation::forWindows(workDir, error);
    // When no location could be chosen, *location becomes the path of the location file itself in
    // workDir; databaseFailureText recognises it by that file name.
    if (location)
        *location = chosen.isEmpty() ? QDir(workDir).filePath(DatabaseLocation::fileName()) : chosen;
    // database.open is tried only when a location was chosen, so an unusable location file never
    // reaches the engine.
    return !chosen.isEmpty() && database.open(chosen, error);
}

void StartUp::initialiseState(ProgramState &state, const QString &workDir, const QString &commandLine, Prompts *prompts)
{
    // Resetting first drops every value from an earlier state, so only the command line and the
    // settings file decide the result.
    state = ProgramState();
    state.DebugMode = isDebugCommandLine(commandLine);
    const SettingsValues settings = SettingsFile::read(QDir(workDir).filePath(SettingsFile::fileName()));
    SettingsFile::apply(settings, state);
    // The refused value is shown as read next to the factor in use; with no prompts the fallback
    // stays without a word.
    if (settings.refusedScreenFactor && prompts)
        prompts->message(
            SettingsFile::screenFactorRefusedText(QString::number(*settings.refusedScreenFactor), state.ScreenFactor),
            ProgramInfo::name(), MsgButtons::Ok, MsgIcon::Exclamation);
}

QString StartUp::databaseFailureText(const QString &path, const QString &engineError, const QStringList &removed)
{
    // Removed files are checked first, so a new database that could not be written gets this
    // wording whatever its path.
    if (!removed.isEmpty()) {
        QStringList shown;
        for (const QString &f : removed)
            shown << DatabaseLocation::display(f);
        return QStringLiteral("The new database %1 could not be made:\n%2\n\nThe program ends. What it had begun to "
                              "write was removed again (%3); nothing else was changed. Make room on the disk (or "
                              "choose another folder) and start the program again.")
            .arg(DatabaseLocation::display(path), PrintableText::escaped(engineError, PrintableText::LineBreaks::Kept),
                 shown.join(QStringLiteral(", ")));
    }
    // A path ending in the location file's name means no database was chosen (see openDatabase),
    // so the text points at that file instead.
    if (QFileInfo(path).fileName() == DatabaseLocation::fileName())
        return QStringLiteral("The database cannot be opened: %1\n\nThe program ends; no file was changed. Put the "
                              "path of a database file or a server's address (postgresql://...) in %2, or remove "
                              "%2 to use %3.")
            .arg(PrintableText::escaped(engineError.trimmed()), DatabaseLocation::fileName(),
                 Database::defaultFileName());
    // Server errors are trimmed and passed through maskPasswords, not escaped; file errors keep
    // their line breaks.
    if (DatabaseLocation::isServer(path))
        return QStringLiteral("The database %1 could not be opened:\n%2\n\nThe program ends. Check that the server "
                              "is running and can be reached from this computer, and the address in %3.")
            .arg(DatabaseLocation::display(path), DatabaseLocation::maskPasswords(engineError.trimmed()),
                 DatabaseLocation::fileName());
    return QStringLiteral("The database %1 could not be opened:\n%2\n\nThe program ends; the file was not changed.")
        .arg(DatabaseLocation::display(path), PrintableText::escaped(engineError, PrintableText::LineBreaks::Kept));
}

void StartUp::reportDatabaseFailure(Prompts &prompts, const QString &path, const QString &engineError,
                                    const QStringList &removed)
{
    const QString text = databaseFailureText(path, engineError, removed);
    // The text also goes to stderr, so it is seen when the program runs without anyone at the
    // screen.
    std::fprintf(stderr, "%s: %s\n", qPrintable(ProgramInfo::name()), qPrintable(text));
    prompts.message(text, ProgramInfo::name(), MsgButtons::Ok, MsgIcon::Critical);
}

QString StartUp::waitingRecoveryFilesText(const QStringList &files)
{
    QStringList shown;
    for (const QString &f : files)
        shown << QDir::toNativeSeparators(f);
    // One file gets the singular sentence; more are counted, as in "3 recovery files hold ...".
    const QString which = files.size() == 1
        ? QStringLiteral("A recovery file holds readings that are not in the database yet:")
        : QStringLiteral("%1 recovery files hold readings that are not in the database yet:").arg(files.size());
    return QStringLiteral("%1\n\n%2\n\nUse \"Import Recovered Test...\" in the File menu to store them.")
        .arg(which, shown.join(QLatin1Char('\n')));
}

int StartUp::purgeDeletedTests(const Database &database, const QDateTime &now)
{
    DeletedTests deleted(database.connection());
    // The retention period is read from the same connection; an empty result is logged and counted
    // as 0, so start-up goes on.
    const std::optional<int> purged = deleted.purge(now, LabSettings(database.connection()).deletedTestDays());
    if (!purged)
        qCWarning(lcStore).noquote() << "The deleted tests past their period could not be purged:"
                                     << deleted.lastError();
    return purged.value_or(0);
}

QStringList StartUp::tellWaitingRecoveryFiles(Prompts &prompts, const Database &database)
{
    // The folders searched come from the database's path through RecoveryFile::foldersFor.
    const QStringList files =
        WaitingRecoveryFiles::find(database.connection(), RecoveryFile::foldersFor(database.path()));
    // Nothing is shown when no file waits; the list is returned either way.
    if (!files.isEmpty())
        prompts.notify(waitingRecoveryFilesText(files), QStringLiteral("Recovered Readings"), MsgIcon::Exclamation);
    return files;
}

QString StartUp::readOnlyText(const QString &path)
{
    return QStringLiteral("The database %1 can only be read: this user may not change the file or its folder.\n\n"
                          "Its tests can be opened, shown, compared and exported; recording, retrieving and every "
                          "change (sequences, test information, deleting) are off.")
        .arg(DatabaseLocation::display(path));
}

bool StartUp::tellReadOnly(Prompts &prompts, const Database &database)
{
    if (!database.isUnwritable())
        return false;
    prompts.notify(readOnlyText(database.path()), ProgramInfo::name(), MsgIcon::Information);
    return true;
}
