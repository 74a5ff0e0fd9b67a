#pragma once
// What happens before the main window exists: the database is opened, the command line and the settings
// file are read and the program-wide state gets its starting values. Widget-free, so tests run it in a
// scratch directory.
#include <QString>
#include <QStringList>

struct ProgramState;
class Database;
class Prompts;

class StartUp {
public:
    // The command line as the program sees it: the arguments after the program name joined by blanks,
    // without the options the Qt runtime consumes itself (-platform vnc, -style fusion, ...).
    static QString commandLineOf(const QStringList &argumentsAfterProgram);

    // Debug mode is on only when the whole command line, lower-cased, is "/debug".
    static bool isDebugCommandLine(const QString &commandLine);

    // Opens the database database.txt in workDir names (a file or a server's URI), else "K7100.db" in
    // workDir (created with its tables when missing). On failure returns false with the engine's message
    // in *error; an existing file is left as it was, and what the attempt made of a new one is removed
    // (Database::removedAfterFailure). *location: the database it tried.
    static bool openDatabase(Database &database, const QString &workDir, QString *error, QString *location = nullptr);

    // Sets the starting values: DebugMode from the command line, port / units / screen factor from
    // "initial.txt" in workDir (port 1, EI and factor 1.0 for what is missing or unreadable),
    // NewTestMode True, SequenceSent False; the rest as a new state has them. A screen
    // factor outside the usable range is told through prompts (when given) and 1.0 is used.
    static void initialiseState(ProgramState &state, const QString &workDir, const QString &commandLine,
                                Prompts *prompts = nullptr);

    // The message shown when the database (a file or a server's URI) cannot be opened, before the program
    // ends. `removed`: the files the failed start had made and took away again (a new database that could
    // not be written, on a full disk), which the message says instead of "the file was not changed".
    static QString databaseFailureText(const QString &path, const QString &engineError,
                                       const QStringList &removed = {});
    static void reportDatabaseFailure(Prompts &prompts, const QString &path, const QString &engineError,
                                      const QStringList &removed = {});

    // Tells once, without waiting for an answer, that the database can only be read (Database::isUnwritable):
    // its tests are shown and exported, recording and changes are off. True when it was told.
    static QString readOnlyText(const QString &path);
    static bool tellReadOnly(Prompts &prompts, const Database &database);

    // Tells once, without waiting for an answer, of the recovery files beside the database whose readings
    // are not all stored yet (an earlier run, or the program ending during one, left them). Returns the
    // files told of.
    static QStringList tellWaitingRecoveryFiles(Prompts &prompts, const Database &database);
    static QString waitingRecoveryFilesText(const QStringList &files);
    // Purges the deleted tests kept longer than the lab's period; the number purged (0 on a database that
    // cannot be written: they wait for the next start).
    static int purgeDeletedTests(const Database &database, const QDateTime &now);
};
