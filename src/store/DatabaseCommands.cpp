/*
 * Runs three user commands on the database held by the AppContext: importing a recovered test from
 * a file, checking the database, and backing it up. Each command asks the user through
 * context.prompts and hands the work to a store helper (RecoveryFile and RecoveredTests,
 * DatabaseMaintenance, ProtectedFiles). It then reports the outcome in one message box, with an
 * information icon on success and a critical one on failure. Nothing is changed when the user
 * cancels a file dialog.
 */
#include "store/DatabaseCommands.h"

#include "common/AppContext.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "store/Database.h"
#include "store/DatabaseMaintenance.h"
#include "store/ProtectedFiles.h"
#include "store/RecoveredTests.h"

#include <QDir>
#include <QFileInfo>

namespace DatabaseCommands {

void importRecoveredTest(AppContext &context)
{
    const QString title = QStringLiteral("Import Recovered Test");
    Database &database = *context.database;
    // The dialog opens in the first folder that RecoveryFile::foldersFor gives for this database's
    // path, so that list must not be empty.
    const QString path = context.prompts->openFileName(title, RecoveryFile::foldersFor(database.path()).first(),
                                                       RecoveryFile::fileFilter());
    // An empty path means no file was chosen, and the command ends without a message.
    if (path.isEmpty())
        return;
    QString error;
    const std::optional<RecoveredTest> test = RecoveryFile::read(path, &error);
    if (!test) {
        context.prompts->message(
            QStringLiteral("The file\n%1\ncannot be imported: %2.").arg(QDir::toNativeSeparators(path), error), title,
            MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    const RecoveredTests::Outcome outcome = RecoveredTests::restore(database.connection(), *test);
    // Only a successful restore is checkpointed, so the restored test reaches the database file
    // itself at once; the outcome is reported either way.
    if (outcome.ok())
        database.checkpoint();
    context.prompts->message(RecoveredTests::importedText(outcome), title, MsgButtons::Ok,
                             outcome.ok() ? MsgIcon::Information : MsgIcon::Critical);
}

void checkDatabase(AppContext &context)
{
    const DatabaseMaintenance::CheckResult result = DatabaseMaintenance::check(context.database->connection());
    context.prompts->message(DatabaseMaintenance::checkText(result, context.database->path()),
                             QStringLiteral("Check Database"), MsgButtons::Ok,
                             result.ok ? MsgIcon::Information : MsgIcon::Critical);
}

void backUpDatabase(AppContext &context)
{
    const QString title = QStringLiteral("Back Up Database");
    Database &database = *context.database;
    // On a server no target file is asked for: backUp is called with an empty target, and its
    // error text is shown as information, not as a failure.
    if (database.isServer()) {
        const DatabaseMaintenance::BackupResult result =
            DatabaseMaintenance::backUp(database.connection(), database.path(), {});
        context.prompts->message(QStringLiteral("The database is on a server: %1.").arg(result.error), title,
                                 MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    const QString target = context.prompts->saveFileName(
        title, DatabaseMaintenance::proposedBackupPath(database.path(), context.clock->currentDateTime()),
        QStringLiteral("Databases (*.db);;All files (*)"));
    // No target chosen: nothing is backed up.
    if (target.isEmpty())
        return;
    // The database itself the backup refuses in its own words; its log files and the program's files here.
    if (!ProtectedFiles::sameFile(target, database.path())
        && ProtectedFiles::refused(*context.prompts, title, target, database.path(), context.workDir))
        return;
    const DatabaseMaintenance::BackupResult result =
        DatabaseMaintenance::backUp(database.connection(), database.path(), target);
    // The report names the target, so the user sees where the copy went or which file could not be
    // written.
    context.prompts->message(DatabaseMaintenance::backupText(result, target), title, MsgButtons::Ok,
                             result.ok ? MsgIcon::Information : MsgIcon::Critical);
}

} // namespace DatabaseCommands
