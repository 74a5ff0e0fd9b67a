/*
 * Inserts four records entries into the File menu found by object name and sends each to a modal
 * window or, for renaming, to the rename prompt. The open test's id and the follow-up after a
 * rename come from the callbacks given at construction.
 */
#include "app/RecordsMenu.h"

#include "calcheck/frmCalibrationHistory.h"
#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "platform/Prompts.h"
#include "platform/RecordListWindow.h"
#include "store/Database.h"
#include "store/RecordViews.h"
#include "store/TestLibrary.h"
#include "store/frmRecords.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

RecordsMenu::RecordsMenu(AppContext &context, QMainWindow &window, std::function<int()> openTestId,
                         std::function<void(int, const QString &, const QString &)> renamed)
    : QObject(&window), context_(context), window_(window), openTestId_(std::move(openTestId)),
      renamed_(std::move(renamed))
{
    // Without a menu named MenuFile nothing is added; the four commands can still be called
    // directly.
    QMenu *file = window.menuBar()->findChild<QMenu *>(QStringLiteral("MenuFile"));
    if (!file)
        return;
    // After the database entries (Back Up Database), else before the report entries.
    QAction *before = nullptr;
    const auto actions = file->actions();
    // before stays null when MenuFileBackup is missing or is the last entry, and insertActions
    // then appends the block at the menu's end.
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions[i]->objectName() == QLatin1String("MenuFileBackup") && i + 1 < actions.size())
            before = actions[i + 1];
    }
    struct Entry {
        const char *name;
        const char *caption;
        void (RecordsMenu::*command)();
    };
    const Entry entries[] = {
        {"MenuFileRename", "Re&name Test...", &RecordsMenu::renameTest},
        {"MenuFileDeleted", "De&leted Tests...", &RecordsMenu::deletedTests},
        {"MenuFileCalibrationHistory", "Calibration Histor&y...", &RecordsMenu::calibrationHistory},
        {"MenuFileAudit", "A&udit Log...", &RecordsMenu::auditLog},
    };
    QList<QAction *> added;
    // A separator leads the block so the entries stand apart from those before them.
    added << new QAction(&window);
    added.back()->setSeparator(true);
    for (const Entry &e : entries) {
        auto *a = new QAction(QString::fromUtf8(e.caption), &window);
        a->setObjectName(QString::fromLatin1(e.name));
        // The member pointer lets one loop connect each entry to its own command on this object.
        connect(a, &QAction::triggered, this, e.command);
        added << a;
    }
    file->insertActions(before, added);
}

void RecordsMenu::renameTest()
{
    Prompts &prompts = *context_.prompts;
    // A missing callback counts as no open test, and id 0 skips the lookup, so both end in the
    // same message as a test the library no longer finds.
    const int id = openTestId_ ? openTestId_() : 0;
    TestLibrary library(context_.database->connection());
    const auto test = id != 0 ? library.findById(id) : std::nullopt;
    if (!test) {
        prompts.message(QStringLiteral("Open the test to rename first (File, Open Saved Test)."),
                        RecordViews::renameTitle(), MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    // Only a returned new name leads on: the database is checkpointed, then the callback gets the
    // id with the old and new names.
    if (const auto newName = RecordViews::renameTest(prompts, library, id, test->testName)) {
        context_.database->checkpoint();
        if (renamed_)
            renamed_(id, test->testName, *newName);
    }
}

void RecordsMenu::deletedTests()
{
    frmRecords::showModal(frmRecords::deletedTests(context_, &window_));
}

void RecordsMenu::calibrationHistory()
{
    frmCalibrationHistory::showModal(context_, &window_);
}

void RecordsMenu::auditLog()
{
    frmRecords::showModal(frmRecords::auditLog(context_, &window_));
}
