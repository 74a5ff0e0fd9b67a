// Three stored tests compared through "Compare Tests..." in the File menu: chosen in the list with the
// keyboard, their flow curves in one chart and a column each in the table with values worked out here
// from the stored rows; the PDF page read back with pdftotext, the workbook with openpyxl, and
// `k7100daq compare --json` against the window's table.
#include "app/CommandLine.h"
#include "platform/ChartView.h"
#include "reports/frmCompareTests.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/AccessibleTree.h"
#include "tests/support/Openpyxl.h"
#include "tests/support/PdfText.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

#include <map>

namespace {

// name -> the stored dial readings (stress / 5.11) of the last row of steps first..last, by rpm.
std::map<int, double> storedDials(const QSqlDatabase &db, const QString &name, int first, int last)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT t.StepNo, t.Speed, t.Shearstress FROM TestResult t JOIN RelatedInfo r ON "
                             "r.TestId = t.TestId WHERE r.TestName = ? ORDER BY t.StepNo, t.Time"));
    q.addBindValue(name);
    EXPECT_TRUE(q.exec());
    std::map<int, double> dials;
    while (q.next())
        if (q.value(0).toInt() >= first && q.value(0).toInt() <= last)
            dials[int(std::lround(q.value(1).toDouble()))] = q.value(2).toDouble() / 5.11;
    return dials;
}

class CompareTestsWindowTest : public MainWindowFixture {
protected:
    CompareTestsWindowTest()
    {
        FannTests::add(db.connection(), 2, QStringLiteral("Oil B"), FannTests::oilBasedMud(), QStringLiteral("OBM-2"));
        FannTests::add(db.connection(), 3, QStringLiteral("Mud T"), FannTests::threeTemperatures());
    }

    // Shows the window from the File menu entry or the toolbar button (object names); `use` works it
    // before it closes.
    void compareWindow(const std::function<void(frmCompareTests *)> &use,
                       const QString &command = QStringLiteral("MenuFileCompare"))
    {
        whileModal(QStringLiteral("frmCompareTests"), [use](QWidget *dialog) {
            use(qobject_cast<frmCompareTests *>(dialog));
            dialog->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
        });
        QAction *entry = window->findChild<QAction *>(command);
        ASSERT_TRUE(entry);
        entry->trigger();
    }

    // Chooses a test with the keyboard: its name typed in the search box, then the space bar on the list.
    static void choose(frmCompareTests *dialog, const QString &name)
    {
        auto *search = dialog->findChild<QLineEdit *>(QStringLiteral("txtSearch"));
        search->setText(name);
        QListWidget *list = dialog->testList();
        for (int i = 0; i < list->count(); ++i)
            if (!list->item(i)->isHidden() && list->item(i)->text() == name)
                list->setCurrentItem(list->item(i), QItemSelectionModel::NoUpdate);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Space);
        search->clear();
    }
};

QStringList columnOf(const QTableWidget *table, const QString &parameter)
{
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 1)->text() == parameter) {
            QStringList cells;
            for (int c = 3; c < table->columnCount(); ++c)
                cells << table->item(r, c)->text();
            return cells;
        }
    return {};
}

} // namespace

TEST_F(CompareTestsWindowTest, ThreeTestsInTheWindowThePdfTheWorkbookAndTheCommandLine)
{
    const QStringList names{QStringLiteral("Mud A"), QStringLiteral("Oil B"), QStringLiteral("Mud T")};
    // The first run of each: steps 1 to 6 of every one of these tests.
    std::vector<std::map<int, double>> dials;
    for (const QString &n : names)
        dials.push_back(storedDials(db.connection(), n, 1, 6));
    prompts.fileAnswers = {dir.file("comparison"), dir.file("comparison")};

    QStringList headings;
    QStringList pv;
    QStringList yp;
    QStringList fluids;
    compareWindow([&](frmCompareTests *dialog) {
        ASSERT_TRUE(dialog);
        EXPECT_EQ(AccessibleTree::unnamedInputs(dialog), QStringList());
        for (const QString &n : names)
            choose(dialog, n);
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("lblChosen"))->text(), "3 of 8 chosen");
        dialog->cmdCompare_Click();
        ASSERT_TRUE(dialog->comparison());
        QTableWidget *table = dialog->table();
        for (int c = 3; c < table->columnCount(); ++c)
            headings << table->horizontalHeaderItem(c)->text();
        pv = columnOf(table, QStringLiteral("PV"));
        yp = columnOf(table, QStringLiteral("YP"));
        fluids = columnOf(table, QStringLiteral("Fluid ID"));

        // One series per test in its own colour, named with its fluid id and temperature, each with its curve.
        const ChartModel &chart = dialog->chart();
        ASSERT_EQ(chart.seriesCount(), 3);
        EXPECT_EQ(chart.curves().size(), 3);
        EXPECT_EQ(chart.seriesLabel(1), QString::fromUtf8("Oil B (OBM-2, 120.0 °F)"));
        EXPECT_NE(*chart.seriesColor(0), *chart.seriesColor(2));
        EXPECT_NE(chart.seriesMarker(0), chart.seriesMarker(1));
        EXPECT_NE(chart.seriesMarker(1), chart.seriesMarker(2));
        // With K7100_SCREENSHOT_DIR set, the window is saved there for a person to look at.
        if (const QString shots = qEnvironmentVariable("K7100_SCREENSHOT_DIR"); !shots.isEmpty()) {
            QTest::qWait(300); // the chart lays out its axes and legend on later turns of the event loop
            EXPECT_TRUE(dialog->grab().save(QDir(shots).filePath(QStringLiteral("compare-tests.png"))));
        }
        dialog->findChild<QCheckBox *>(QStringLiteral("chkLogRate"))->setChecked(true);
        EXPECT_EQ(chart.xScale(), AxisScale::Log);
        dialog->findChild<QCheckBox *>(QStringLiteral("chkCurves"))->setChecked(false);
        EXPECT_TRUE(chart.curves().isEmpty());

        dialog->cmdPdf_Click();
        dialog->cmdWorkbook_Click();
        EXPECT_TRUE(prompts.messageTexts().isEmpty()) << prompts.messageTexts().join('|').toStdString();
    });
    ASSERT_EQ(headings, names);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[int(i)].toStdString());
        const double expectedPv = dials[i].at(600) - dials[i].at(300);
        EXPECT_EQ(pv.at(int(i)), QString::number(expectedPv, 'f', 2));
        EXPECT_EQ(yp.at(int(i)), QString::number(dials[i].at(300) - expectedPv, 'f', 2));
    }
    EXPECT_EQ(fluids, QStringList({"WBM-7", "OBM-2", "WBM-7"}));

    // The PDF page: every test's name and its PV in one line.
    const QString text = PdfText::text(dir.file("comparison.pdf"));
    EXPECT_TRUE(text.contains("K7100 Test Comparison")) << text.toStdString();
    QString pvLine = QStringLiteral("PV +cP");
    for (const QString &cell : pv)
        pvLine += QStringLiteral(" +") + QRegularExpression::escape(cell);
    EXPECT_TRUE(text.contains(QRegularExpression(pvLine))) << text.toStdString();
    EXPECT_TRUE(text.contains("Oil B")) << text.toStdString();

    // The workbook: a column per test from column D, headed by its name.
    QString error;
    const QStringList cells = Openpyxl::cells(dir.file("comparison.xlsx"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(cells.contains("Comparison!D6\tMud A")) << cells.join('\n').toStdString();
    EXPECT_TRUE(cells.contains("Comparison!E6\tOil B"));
    EXPECT_TRUE(cells.contains("Comparison!F6\tMud T"));
    EXPECT_TRUE(cells.contains("Comparison!E7\tOBM-2"));

    // The command line says what the window's table says.
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    ASSERT_EQ(CommandLine::main(QStringList{QStringLiteral("compare")} + names + QStringList{QStringLiteral("--json")},
                                dir.path(), out, err, {}),
              0)
        << (out.flush(), err.flush(), errText.toStdString());
    out.flush();
    const QJsonObject json = QJsonDocument::fromJson(outText.toUtf8()).object();
    EXPECT_EQ(json["units"].toString(), "EI");
    const QJsonArray tests = json["tests"].toArray();
    ASSERT_EQ(tests.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject t = tests[i].toObject();
        EXPECT_EQ(t["test"].toString(), headings[i]);
        EXPECT_EQ(t["fluidId"].toString(), fluids[i]);
        const QJsonArray bingham = t["models"].toArray().at(0).toObject()["parameters"].toArray();
        EXPECT_EQ(QString::number(bingham.at(0).toObject()["value"].toDouble(), 'f', 2), pv[i]);
        EXPECT_EQ(QString::number(bingham.at(1).toObject()["value"].toDouble(), 'f', 2), yp[i]);
    }
}

TEST_F(CompareTestsWindowTest, AChosenRunIsEveryTestsAndOneATestLacksIsSaid)
{
    compareWindow(
        [&](frmCompareTests *dialog) {
            ASSERT_TRUE(dialog);
            // Nothing chosen: said, nothing compared.
            dialog->cmdCompare_Click();
            ASSERT_EQ(prompts.messageTexts().size(), 1);
            EXPECT_EQ(prompts.messageTexts().front(), "Choose from 1 to 8 tests to compare.");
            EXPECT_FALSE(dialog->comparison());

            choose(dialog, QStringLiteral("Mud T"));
            dialog->findChild<QSpinBox *>(QStringLiteral("spnRun"))->setValue(2);
            dialog->cmdCompare_Click();
            ASSERT_TRUE(dialog->comparison());
            const std::map<int, double> second = storedDials(db.connection(), QStringLiteral("Mud T"), 10, 15);
            EXPECT_EQ(columnOf(dialog->table(), QStringLiteral("PV")),
                      QStringList{QString::number(second.at(600) - second.at(300), 'f', 2)});
            EXPECT_EQ(columnOf(dialog->table(), QStringLiteral("Run")), QStringList{"2 of 3"});

            // Mud A has one run only.
            choose(dialog, QStringLiteral("Mud A"));
            prompts.clear();
            dialog->cmdCompare_Click();
            ASSERT_EQ(prompts.messageTexts().size(), 1);
            EXPECT_EQ(prompts.messageTexts().front(),
                      "The tests could not be compared: \"Mud A\" has 1 flow-curve run(s), not 2.");
        },
        QStringLiteral("Compare")); // the toolbar's button
}

TEST(CompareCommandLine, UsageOfCompare)
{
    struct Case {
        QStringList arguments;
        QString usageError; // "" when the command line is accepted
    };
    const Case cases[] = {
        {{"compare", "A", "B", "--run", "2", "--pdf", "c.pdf", "--xlsx", "c.xlsx", "--json"}, ""},
        {{"compare"}, "compare needs the names of the tests"},
        {{"compare", "A", "--run", "0"}, "--run needs a run number from 1"},
        {{"compare", "A", "--detail", "d.xlsx"}, "compare does not take --detail"},
        {{"export", "A", "--xlsx", "d.xlsx"}, "export does not take --xlsx"},
        {{"compare", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, "compare takes at most 8 tests"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine::Parsed parsed = CommandLine::parse(c.arguments);
        EXPECT_EQ(parsed.usageError, c.usageError);
        EXPECT_EQ(parsed.request.has_value(), c.usageError.isEmpty());
    }
    const CommandLine::Parsed ok = CommandLine::parse(cases[0].arguments);
    ASSERT_TRUE(ok.request);
    EXPECT_EQ(ok.request->testNames, QStringList({"A", "B"}));
    EXPECT_EQ(ok.request->run, 2);
    EXPECT_TRUE(ok.request->json);
    EXPECT_EQ(ok.request->outputs.size(), 2u);
    EXPECT_TRUE(CommandLine::needsPdf(*ok.request));
    EXPECT_TRUE(CommandLine::helpText(QStringLiteral("compare")).contains("--run N"));
}
