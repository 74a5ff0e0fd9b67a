/*
 * Adds a Help menu whose Operator's Manual entry, also bound to the platform's help key, finds the
 * manual beside the program and asks the desktop to open it. The menu goes before the window's
 * menu named MenuHelp when there is one, else at the end of the menu bar. Each failure is told in
 * a message box.
 */
#include "app/HelpMenu.h"

#include "app/OperatorManual.h"
#include "common/AppContext.h"
#include "common/ProgramInfo.h"
#include "platform/Prompts.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

HelpMenu::HelpMenu(AppContext &context, QMainWindow &window) : QObject(&window)
{
    auto *help = new QMenu(QStringLiteral("&Help"), window.menuBar());
    help->setObjectName(QStringLiteral("MenuManual"));
    auto *manual = new QAction(QStringLiteral("Operator's &Manual"), &window);
    manual->setObjectName(QStringLiteral("MenuHelpManual"));
    manual->setShortcut(QKeySequence::HelpContents);
    // With the application-wide context, the key also works while another window of the program is
    // active.
    manual->setShortcutContext(Qt::ApplicationShortcut);
    connect(manual, &QAction::triggered, this,
            [&context] { openManual(context, QCoreApplication::applicationDirPath()); });
    help->addAction(manual);
    // F1 works wherever the focus is in the main window, also while the menu bar is hidden.
    window.addAction(manual);

    QMenu *about = window.menuBar()->findChild<QMenu *>(QStringLiteral("MenuHelp"));
    // With no MenuHelp menu, a null position appends the Help menu at the end of the menu bar.
    window.menuBar()->insertMenu(about ? about->menuAction() : nullptr, help);
}

void HelpMenu::openManual(AppContext &context, const QString &programDir)
{
    const QString path = OperatorManual::find(programDir);
    if (path.isEmpty()) {
        // No manual was found; the message lists the candidate places that were looked in.
        context.prompts->message(OperatorManual::missingText(OperatorManual::candidates(programDir)),
                                 ProgramInfo::name(), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    // The manual exists but the desktop could not open it, so its path is shown for the user to
    // open by hand.
    if (!context.prompts->openWithDesktop(path))
        context.prompts->message(
            QStringLiteral("No program to show the operator's manual was found. It is the file\n%1")
                .arg(QDir::toNativeSeparators(path)),
            ProgramInfo::name(), MsgButtons::Ok, MsgIcon::Exclamation);
}
