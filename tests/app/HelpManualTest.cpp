// Help > Operator's Manual (F1): the manual shipped with the program opens in the desktop's browser; it has
// a section for each part of the operators' work and every picture it shows is there. About stays as it was.
#include "app/HelpMenu.h"
#include "app/OperatorManual.h"
#include "tests/app/MainWindowFixture.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>

using HelpManualTest = MainWindowFixture;

TEST_F(HelpManualTest, F1OpensTheShippedManualWithEverySectionAndPicture)
{
    // The window is shown and made active so the F1 key press reaches the window's shortcut, as it
    // would for an operator.
    window->show();
    QApplication::setActiveWindow(window.get());
    prompts.desktopOpens = true;
    QTest::keyClick(window.get(), Qt::Key_F1);
    // Exactly one prompt is expected: the request to open the manual on the desktop, with no error
    // message beside it.
    ASSERT_EQ(prompts.records.size(), 1);
    EXPECT_EQ(prompts.records[0].kind, PromptRecord::OpenDesktop);
    const QString path = prompts.records[0].text;
    // The path handed to the desktop must be the one OperatorManual::find resolves from the test
    // program's own folder.
    EXPECT_EQ(path, OperatorManual::find(QCoreApplication::applicationDirPath()));
    QFile manual(path);
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString html = QString::fromUtf8(manual.readAll());
    // Each part of the operators' work is checked by its anchor, so "data-safety" must appear as
    // id="data-safety" in the HTML.
    for (const char *section : {"setup", "sequences", "real-time", "retrieve", "results", "reports", "calibration",
                                "direct-logging", "data-safety", "shared-database", "command-line"})
        EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(QString::fromLatin1(section)))) << section;
    QStringList pictures;
    // Only tags written exactly as <img src="..." are captured; group 1 is the file named in src.
    const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\""));
    for (auto it = img.globalMatch(html); it.hasNext();)
        pictures << it.next().captured(1);
    EXPECT_GE(pictures.size(), 5);
    // Each picture's src is resolved against the folder holding the manual, so a relative name
    // must exist beside or below index.html.
    for (const QString &picture : pictures)
        EXPECT_TRUE(QFileInfo(QFileInfo(path).dir().filePath(picture)).isFile()) << picture.toStdString();
}

TEST_F(HelpManualTest, HelpMenuComesBeforeAboutWhichStaysAsItWas)
{
    QList<QString> titles;
    for (QAction *a : window->menuBar()->actions())
        titles << a->text();
    const qsizetype help = titles.indexOf(QStringLiteral("&Help"));
    const qsizetype about = titles.indexOf(QStringLiteral("&About"));
    ASSERT_GE(help, 0);
    // The About title must sit immediately after the Help title in the menu bar.
    EXPECT_EQ(about, help + 1);
    auto *entry = window->findChild<QAction *>(QStringLiteral("MenuHelpManual"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("Operator's &Manual"));
    EXPECT_EQ(entry->shortcut(), QKeySequence(Qt::Key_F1));
    // The menu named MenuHelp is the About menu; it must still hold only its About entry.
    auto *aboutMenu = window->menuBar()->findChild<QMenu *>(QStringLiteral("MenuHelp"));
    ASSERT_NE(aboutMenu, nullptr);
    ASSERT_EQ(aboutMenu->actions().size(), 1);
    EXPECT_EQ(aboutMenu->actions()[0]->objectName(), QStringLiteral("MenuHelpAbout"));
}

TEST_F(HelpManualTest, AnInstalledManualIsFoundBesideTheProgramAndAMissingOneIsTold)
{
    // An installed layout: <prefix>/bin/k7100daq and <prefix>/share/doc/k7100daq/manual/index.html.
    QDir(dir.path()).mkpath(QStringLiteral("prefix/bin"));
    QDir(dir.path()).mkpath(QStringLiteral("prefix/share/doc/k7100daq/manual"));
    const QString installed = dir.file(QStringLiteral("prefix/share/doc/k7100daq/manual/index.html"));
    QFile file(installed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
    file.close();
    prompts.desktopOpens = true;
    // The bin folder stands for the program's folder; the manual is found under the sibling
    // share/doc tree.
    HelpMenu::openManual(ctx, dir.file(QStringLiteral("prefix/bin")));
    ASSERT_EQ(prompts.records.size(), 1);
    // cleanPath normalises the expected path, so the comparison is of the location and not of how
    // its path is spelled.
    EXPECT_EQ(prompts.records[0].text, QDir::cleanPath(installed));

    // Neither installed nor in a source tree: nothing is found, and the message names where it looked.
    QFile::remove(installed);
    // Neither candidate exists now, because the installed file was removed and the source-tree
    // file was never made.
    const QStringList nowhere = {installed, dir.file(QStringLiteral("src/docs/manual/index.html"))};
    EXPECT_TRUE(OperatorManual::firstExisting(nowhere).isEmpty());
    // The message shows each searched path with the platform's native separators.
    EXPECT_TRUE(OperatorManual::missingText(nowhere).contains(QDir::toNativeSeparators(installed)));
}
