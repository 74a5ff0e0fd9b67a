/*
 * Drives the setup screen through its fixture. Each test fills the fixture's sequence library,
 * settings file, port map, clock or prompt queue, calls open(), works widgets found by object
 * name, and then checks the grid, the shared state, the stored library and the settings file.
 * Dialogs are answered from the queued inputAnswers and messageAnswers and logged in
 * prompts.records, so a test can assert that no dialog appeared. The library keeps temperatures in
 * Fahrenheit whatever unit the screen shows. The clock and sending tests step the fixture's clock
 * with advance and runUntil.
 */
#include "sequence/StepTable.h"
#include "tests/sequence/SetupScreenFixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

// Helpers shared by the setup screen tests; each one reaches its widget through the fixture's
// child<T>() lookup by object name.
class SetupScreenTest : public SetupScreenFixture {
protected:
    // The row is 1-based, like the step numbers in the first column, and is shifted to the 0-based
    // grid index; the column stays 0-based, so cell(1, 4) is the shear rate of the first step.
    QString cell(int row, int column) { return grid()->item(row - 1, column)->text(); }
    // Names in List1 in display order, which the tests compare with the order in which the library
    // entries were created.
    QStringList listTexts()
    {
        QStringList out;
        auto *list = child<QListWidget>("List1");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    void chooseRotorBob(const char *text)
    {
        auto *box = child<QComboBox>("cmbRbselect");
        const int i = box->findText(QString::fromLatin1(text));
        // ASSERT_GE in a void helper only returns from the helper, so a missing entry fails the
        // test while the caller's remaining checks still run.
        ASSERT_GE(i, 0);
        box->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
        // signal is emitted here to reach the screen's handler.
        emit box->activated(i);
    }
};

TEST_F(SetupScreenTest, ControlsCarryTheirCaptionsToolTipsAndNames)
{
    open();
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("K7100DAQ Setup"));
    struct Button {
        const char *name, *caption, *toolTip;
    };
    // Object name, caption with its & mnemonic, and tool tip for each button; the four charting
    // options have no tool tip.
    const Button buttons[] = {
        {"cmdNew", "&New", "Click here to create a new test sequence"},
        {"cmdSaveAs", "Save &As", "Click here to save the selected test sequence with a new name"},
        {"cmdDelete", "&Delete", "Click here to delete the selected test sequence"},
        {"cmdEditStep", "Ed&it current step", "Click here to edit the seleted test step"},
        {"cmdInsertStep", "&Insert new step", "Click here to insert a new test step into the current test sequence"},
        {"cmdDeleteStep", "De&lete step", "Click here to delete the selected test step from the current test sequence"},
        {"cmdCopyPaste", "Copy && P&aste", "Click here to copy & paste test steps"},
        {"cmdPrint", "&Print steps", "Click here to print sequence steps"},
        {"cmdSend", "Send to &K7100", "Click here to send the selected test sequence to K7100"},
        {"cmdReturn", "&Return", "Click here to return to main menu"},
        {"Option1", "EI", "Click here to select English Units"},
        {"Option2", "SI", "Click here to select Metric Units"},
        {"radBfc", "Best Fit Power", ""},
        {"radBfl", "Best Fit Linear", ""},
        {"radSpline", "Spline", ""},
        {"radLinear", "Linear", ""},
    };
    for (const Button &b : buttons) {
        SCOPED_TRACE(b.name);
        auto *w = child<QAbstractButton>(b.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(b.toolTip));
        // Every button needs an accessible name, and a mnemonic & must not leak into it; only a
        // caption with the escaped && may keep a literal &, as Copy && P&aste gives Copy & Paste.
        EXPECT_FALSE(w->accessibleName().isEmpty());
        EXPECT_FALSE(w->accessibleName().contains(QLatin1Char('&')) && !w->text().contains(QStringLiteral("&&")));
    }
    EXPECT_EQ(child<QAbstractButton>("cmdCopyPaste")->accessibleName(), QStringLiteral("Copy & Paste"));
    EXPECT_EQ(grid()->toolTip(), QStringLiteral("Select the desired test step by clicking on it"));
    EXPECT_EQ(child<QComboBox>("cmbRbselect")->toolTip(),
              QStringLiteral("Use this drop-down menu to specify correct rotor and bob information"));
    EXPECT_TRUE(child<QComboBox>("cmbComm")->toolTip().startsWith(
        QStringLiteral("Use this drop-down menu to select a software communications port")));

    // Inputs and lists are named after the label beside them.
    const std::pair<const char *, const char *> labelled[] = {{"List1", "Saved test sequences"},
                                                              {"cmbRbselect", "Rotor Bob Selection"},
                                                              {"cmbComm", "Comm Port No."},
                                                              {"txtSF", "Adjust Screen size *"}};
    for (const auto &[name, accessible] : labelled)
        EXPECT_EQ(child<QWidget>(name)->accessibleName(), QString::fromUtf8(accessible)) << name;
    // Every label with a buddy names that buddy by its own text, with the colons removed and the
    // surrounding spaces trimmed.
    for (QLabel *l : screen->findChildren<QLabel *>()) {
        if (l->buddy()) {
            EXPECT_EQ(l->buddy()->accessibleName(), l->text().remove(QLatin1Char(':')).trimmed());
        }
    }
    EXPECT_FALSE(grid()->accessibleName().isEmpty());

    QStringList groups;
    for (QGroupBox *g : screen->findChildren<QGroupBox *>())
        groups << g->title();
    // Sorted so that the order of the group boxes in the widget tree does not matter; exactly
    // these two must exist.
    groups.sort();
    EXPECT_EQ(groups, (QStringList{"Charting Type", "Unit Selection"}));
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("StatusBar1")), nullptr);
    EXPECT_NE(screen->findChild<QLabel *>(QStringLiteral("Time")), nullptr);
}

TEST_F(SetupScreenTest, TimePanelIsAClockThatTicksWhileTheScreenIsShown)
{
    clock.setStartDateTime(QDateTime(QDate(2026, 1, 15), QTime(8, 43, 20))); // the clock reads 1000 s later
    open();
    auto *time = child<QLabel>("Time");
    // 08:43:20 plus 1000 s (16 min 40 s) is 09:00:00.
    EXPECT_EQ(time->text(), "09:00:00");
    auto *timer = child<QTimer>("tmrClock");
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_TRUE(timer->isActive());
    // 3725 s is 1 h 2 min 5 s, so 09:00:00 becomes 10:02:05 at the next tick.
    clock.advance(3725);
    // Invoking timeout by hand runs one tick without waiting for the 1000 ms interval.
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
    EXPECT_EQ(time->text(), "10:02:05");

    child<QPushButton>("cmdReturn")->click();
    EXPECT_FALSE(timer->isActive()) << "no ticking behind the main window";
}

TEST_F(SetupScreenTest, MenusHoldTheirEntriesInOrder)
{
    open();
    QStringList layout;
    // Each top menu is flattened to "title: name=text, ..." with "-" for a separator, so one
    // comparison checks order, object names, captions and where the separators sit.
    for (QAction *top : screen->menuBar()->actions()) {
        QStringList entries;
        for (QAction *a : top->menu()->actions())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + QLatin1Char('=') + a->text());
        layout << top->text() + QStringLiteral(": ") + entries.join(QStringLiteral(", "));
    }
    EXPECT_EQ(layout,
              (QStringList{
                  "&File: MenuFilenew=&New Sequence, MenuFilesaveas=Save Sequence &As, "
                  "MenuFileDelete=&Delete Sequence, -, MenuReturn=&Return",
                  "&Unit: MenuUnitEI=&EI Unit, MenuUnitSI=&SI Unit",
                  "&Sequence: MenuAddStep=&Add Step, MenuDeleteStep=&Delete Step, -, MenuSend=&Send ",
                  "&About: MenuHelpAbout=&About",
              }));
}

TEST_F(SetupScreenTest, LoadSelectsTheFirstSequenceWithItsStoredRotorBob)
{
    // Fast is stored with rotor-bob code 2 and Slow with code 1; the list keeps creation order and
    // selects the first entry.
    library().create(QStringLiteral("Fast"), 2, {{1, 600, 100, 100, 10}});
    library().create(QStringLiteral("Slow"), 1, {{1, 60, 150, 3, 1}, {2, 60, 150, 6, 1}});
    open();
    EXPECT_EQ(listTexts(), (QStringList{"Fast", "Slow"}));
    EXPECT_EQ(child<QListWidget>("List1")->currentRow(), 0);
    EXPECT_EQ(child<QComboBox>("cmbRbselect")->currentText(), QStringLiteral("R2-B1"));
    EXPECT_EQ(state.RotorBob, 2);
    // 3.185 is the rate factor that goes with R2-B1, the rotor-bob taken from Fast.
    EXPECT_EQ(state.RateFactor, 3.185f);
    EXPECT_EQ(state.CurrentSequence, QStringLiteral("Fast"));
    ASSERT_EQ(grid()->rowCount(), 1);
    // 542.18 is the R1-B1 shear rate of the same step, 170.23 (see the rotor-bob test), times
    // 3.185.
    EXPECT_EQ(cell(1, 4), QStringLiteral("542.18"));
    // UnitSystem starts as EI, so the header format and the temperature caption are the Fahrenheit
    // ones.
    EXPECT_EQ(grid()->property("FormatString").toString(), StepTable::headerFormat(false));
    EXPECT_EQ(grid()->horizontalHeaderItem(2)->text(), QStringLiteral("Temp\n(F°)"));

    // Changing the list row alone reloads the grid and the state, and RotorBob follows Slow's
    // stored code 1.
    child<QListWidget>("List1")->setCurrentRow(1);
    EXPECT_EQ(state.CurrentSequence, QStringLiteral("Slow"));
    EXPECT_EQ(state.RotorBob, 1);
    ASSERT_EQ(grid()->rowCount(), 2);
    // The fourth value of Slow's second step, 6, is shown with two decimals.
    EXPECT_EQ(cell(2, 3), QStringLiteral("6.00"));
    // Slow was created second and gets id 2, as the first sequence in an empty library gets id 1.
    EXPECT_EQ(screen->curSeqId(), 2);
    EXPECT_EQ(grid()->currentRow(), 1) << "the last row is current once the table is filled";

    // Back to the first sequence after a click on a row: filled again, the last row is current again.
    grid()->setCurrentCell(0, 0);
    child<QListWidget>("List1")->setCurrentRow(0);
    child<QListWidget>("List1")->setCurrentRow(1);
    EXPECT_EQ(grid()->currentRow(), 1);
}

TEST_F(SetupScreenTest, EmptyLibraryShowsAnEmptyTableAndTheFirstSequenceGetsIdOne)
{
    open();
    EXPECT_EQ(grid()->rowCount(), 0);
    // With no sequence, Delete and Copy & Paste are disabled, and clicks on Delete and Edit step
    // raise no dialog.
    EXPECT_FALSE(child<QPushButton>("cmdDelete")->isEnabled());
    EXPECT_FALSE(menu("MenuFileDelete")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("cmdCopyPaste")->isEnabled());
    child<QPushButton>("cmdDelete")->click();
    child<QPushButton>("cmdEditStep")->click();
    EXPECT_TRUE(prompts.records.isEmpty());

    // The queued answer is taken by the name prompt that New opens.
    prompts.inputAnswers.push_back(QStringLiteral("First"));
    child<QPushButton>("cmdNew")->click();
    EXPECT_EQ(listTexts(), (QStringList{"First"}));
    EXPECT_EQ(screen->curSeqId(), 1);
    EXPECT_TRUE(child<QPushButton>("cmdDelete")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("cmdCopyPaste")->isEnabled());
}

TEST_F(SetupScreenTest, NewSequenceIsAddedAtTheEndSelectedWithItsDefaultStep)
{
    library().create(QStringLiteral("Existing"), 1);
    // SI is set before open so that the new sequence's default step shows in Celsius.
    state.UnitSystem = UnitsSI;
    open();
    // R1-B5 is chosen before New, and the new sequence stores the code of the rotor-bob shown, 5.
    chooseRotorBob("R1-B5");
    prompts.inputAnswers.push_back(QStringLiteral("Brand new"));
    menu("MenuFilenew")->trigger();
    EXPECT_EQ(listTexts(), (QStringList{"Existing", "Brand new"}));
    EXPECT_EQ(child<QListWidget>("List1")->currentRow(), 1);
    EXPECT_EQ(library().byName(QStringLiteral("Brand new"))->rotorBob, 5);
    ASSERT_EQ(grid()->rowCount(), 1);
    // The default step's 100 °F shows as 37.8 °C.
    EXPECT_EQ(screen->tableRows()[0], (QStringList{"1", "600", "37.8", "100.00", "85.03", "10"}));
}

TEST_F(SetupScreenTest, SaveAsOnACelsiusScreenStoresFahrenheit)
{
    library().create(QStringLiteral("Source"), 1, {{1, 600, 100, 100, 10}, {2, 300, 212, 300, 5}});
    state.UnitSystem = UnitsSI;
    open();
    // (100 − 32) × 5/9 = 37.8 and (212 − 32) × 5/9 = 100.0, both shown with one decimal.
    EXPECT_EQ(cell(1, 2), QStringLiteral("37.8"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("100.0"));
    // The first answer names the copy; the empty second answer keeps the source temperatures, so
    // the copy stores 100 and 212 °F and not the Celsius values shown.
    prompts.inputAnswers = {QStringLiteral("Copy"), QString()};
    child<QPushButton>("cmdSaveAs")->click();
    EXPECT_EQ(listTexts(), (QStringList{"Source", "Copy"}));
    const auto copy = library().byName(QStringLiteral("Copy"));
    ASSERT_TRUE(copy.has_value());
    const QList<SequenceStep> steps = library().steps(copy->id);
    ASSERT_EQ(steps.size(), 2);
    EXPECT_NEAR(steps[0].temperature, 100, 1e-9);
    EXPECT_NEAR(steps[1].temperature, 212, 1e-9);
    EXPECT_EQ(cell(1, 2), QStringLiteral("37.8"));

    // A new target typed on a Celsius screen is still degrees Fahrenheit.
    prompts.inputAnswers = {QStringLiteral("Warm"), QStringLiteral("150")};
    menu("MenuFilesaveas")->trigger();
    // The typed 150 is stored as 150 °F and shows as (150 − 32) × 5/9 = 65.6 °C in the first row
    // of the new sequence.
    EXPECT_EQ(library().steps(library().byName(QStringLiteral("Warm"))->id)[1].temperature, 150);
    EXPECT_EQ(cell(1, 2), QStringLiteral("65.6"));
}

TEST_F(SetupScreenTest, DeleteButtonAsksAndTheMenuDoesNot)
{
    library().create(QStringLiteral("A"), 1);
    library().create(QStringLiteral("B"), 1);
    library().create(QStringLiteral("C"), 1);
    open();
    child<QListWidget>("List1")->setCurrentRow(1);

    // A Cancel answer to the confirmation must leave all three sequences in place.
    prompts.messageAnswers = {MsgAnswer::Cancel};
    child<QPushButton>("cmdDelete")->click();
    EXPECT_EQ(listTexts(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(prompts.lastMessage()->text, QStringLiteral("Do you really want to delete the test named 'B' ?"));

    prompts.messageAnswers = {MsgAnswer::Ok};
    child<QPushButton>("cmdDelete")->click();
    EXPECT_EQ(listTexts(), (QStringList{"A", "C"}));
    EXPECT_EQ(child<QListWidget>("List1")->currentRow(), 0); // the first one is selected afterwards

    child<QListWidget>("List1")->setCurrentRow(1);
    prompts.clear();
    // The menu deletes the selected C without any confirmation, and A, the only one left, becomes
    // the current sequence.
    menu("MenuFileDelete")->trigger();
    EXPECT_TRUE(prompts.records.isEmpty());
    EXPECT_EQ(listTexts(), (QStringList{"A"}));
    EXPECT_EQ(state.CurrentSequence, QStringLiteral("A"));
}

TEST_F(SetupScreenTest, RotorBobChangesTheShearRateColumnButNotTheStoredCode)
{
    library().create(QStringLiteral("S"), 1);
    open();
    struct Case {
        const char *rotorBob;
        const char *shearRate;
        int code;
        float stress;
    };
    // Each case lists the rotor-bob label, the shear rate it gives the first step, the code it
    // puts in state.RotorBob and the stress factor. R3-B1 and R1-B2 share 37.71, and the codes do
    // not follow the label order: R1-B4 is 6, while R1-B5 was 5 in the new-sequence test.
    const Case cases[] = {{"R2-B1", "542.18", 2, 1.0f},
                          {"R1-B2", "37.71", 4, 1.973f},
                          {"R3-B1", "37.71", 3, 1.0f},
                          {"R1-B4", "26.79", 6, 8.012f},
                          {"R1-B1", "170.23", 1, 1.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rotorBob);
        chooseRotorBob(c.rotorBob);
        EXPECT_EQ(cell(1, 4), QString::fromLatin1(c.shearRate));
        EXPECT_EQ(state.RotorBob, c.code);
        EXPECT_EQ(state.StressFactor, c.stress);
    }
    chooseRotorBob("R2-B1");
    // After all these choices, the stored sequence still has code 1; a choice changes only the
    // display and the state.
    EXPECT_EQ(library().byName(QStringLiteral("S"))->rotorBob, 1);
}

TEST_F(SetupScreenTest, UnitOptionsReloadTheTableAndMarkTheChange)
{
    library().create(QStringLiteral("S"), 1);
    open();
    // EI is checked on a first open, and opening does not count as a unit change.
    EXPECT_TRUE(child<QRadioButton>("Option1")->isChecked());
    EXPECT_EQ(unitChanges, 0);

    child<QRadioButton>("Option2")->click();
    EXPECT_EQ(state.UnitSystem, UnitsSI);
    // unitChanges counts real switches, which the test later relies on when it picks the unit
    // already in use.
    EXPECT_EQ(unitChanges, 1);
    EXPECT_EQ(cell(1, 2), QStringLiteral("37.8"));
    EXPECT_EQ(grid()->horizontalHeaderItem(2)->text(), QStringLiteral("Temp\n(C°)"));
    // The header caption and the FormatString switch to their Celsius forms together with the
    // converted cells.
    EXPECT_EQ(grid()->property("FormatString").toString(), StepTable::headerFormat(true));
    EXPECT_EQ(library().steps(screen->curSeqId())[0].temperature, 100); // stored values stay Fahrenheit

    menu("MenuUnitEI")->trigger();
    EXPECT_TRUE(child<QRadioButton>("Option1")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("Option2")->isChecked());
    EXPECT_EQ(state.UnitSystem, UnitsEI);
    EXPECT_EQ(unitChanges, 2);
    EXPECT_EQ(cell(1, 2), QStringLiteral("100.0"));

    menu("MenuUnitEI")->trigger(); // no change, nothing to redraw
    EXPECT_EQ(unitChanges, 2);
    // The SI menu entry checks Option2 just as clicking the option does.
    menu("MenuUnitSI")->trigger();
    EXPECT_TRUE(child<QRadioButton>("Option2")->isChecked());
    EXPECT_EQ(state.UnitSystem, UnitsSI);
}

TEST_F(SetupScreenTest, PortListShowsTheDeviceEachEntryStandsFor)
{
    // ports.txt maps port 7 to a device; ports.load reads it before open, so the combo's tool tips
    // can use it.
    QFile f(dir.file(QStringLiteral("ports.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("7 = /dev/ttyUSB0\n");
    f.close();
    ports.load(dir.path());
    open();
    auto *comm = child<QComboBox>("cmbComm");
    // The combo always has 20 entries, whatever ports.txt maps.
    ASSERT_EQ(comm->count(), 20);
    EXPECT_EQ(comm->itemText(0), QStringLiteral("Comm 1"));
    EXPECT_EQ(comm->itemText(19), QStringLiteral("Comm 20"));
    comm->setCurrentIndex(6);
    emit comm->activated(6);
    // Combo index 6 is port 7: the port number is the index plus one.
    EXPECT_EQ(state.CommPortNumber, 7);
    EXPECT_TRUE(comm->toolTip().endsWith(QStringLiteral("\nComm 7 is /dev/ttyUSB0")));
    EXPECT_EQ(comm->itemData(6, Qt::ToolTipRole).toString(), QStringLiteral("/dev/ttyUSB0"));
    // An entry that ports.txt does not map carries the platform default device for its port
    // number.
    EXPECT_EQ(comm->itemData(0, Qt::ToolTipRole).toString(), PortMap::defaultDevice(1));
}

TEST_F(SetupScreenTest, LoadTakesPortUnitsAndFactorFromTheSettingsFile)
{
    writeSettings(" 6 \r\n 2 \r\n .95 \r\n");
    // In debug mode open reports the comm port in a message box titled K7100DAQ.
    state.DebugMode = true;
    open();
    EXPECT_EQ(child<QComboBox>("cmbComm")->currentIndex(), 6);
    EXPECT_EQ(state.CommPortNumber, 7);
    EXPECT_TRUE(child<QRadioButton>("Option2")->isChecked());
    EXPECT_EQ(state.UnitSystem, UnitsSI);
    // The factor is shown as 0.95 with its leading zero, although the file holds .95.
    EXPECT_EQ(child<QLineEdit>("txtSF")->text(), QStringLiteral("0.95"));
    EXPECT_EQ(state.ScreenFactor, 0.95);
    ASSERT_NE(prompts.lastMessage(), nullptr);
    EXPECT_EQ(prompts.lastMessage()->text, QStringLiteral("Comm port added OK"));
    EXPECT_EQ(prompts.lastMessage()->title, QStringLiteral("K7100DAQ"));
}

TEST_F(SetupScreenTest, SettingsFileEndingAfterLineTwoGivesFactorOne)
{
    // With no third line the factor becomes 1, replacing the 0.95 already in the state.
    writeSettings(" 0 \r\n 1 \r\n");
    state.ScreenFactor = 0.95;
    open();
    EXPECT_EQ(state.ScreenFactor, 1.0);
    EXPECT_EQ(child<QLineEdit>("txtSF")->text(), QStringLiteral("1"));
    EXPECT_TRUE(prompts.records.isEmpty()); // no debug message outside debug mode
}

TEST_F(SetupScreenTest, ReturnWritesTheSettingsAndTheMenuReturnDoesNot)
{
    writeSettings(" 0 \r\n 1 \r\n 1 \r\n");
    open();
    QSignalSpy returned(screen.get(), &frmSetup::returned);
    auto *comm = child<QComboBox>("cmbComm");
    comm->setCurrentIndex(6);
    emit comm->activated(6);
    child<QRadioButton>("Option2")->click();
    child<QLineEdit>("txtSF")->setText(QStringLiteral("0.95"));

    // The menu Return hides the screen, keeps it loaded and emits returned, but it writes no
    // settings and does not apply the typed 0.95.
    menu("MenuReturn")->trigger();
    EXPECT_EQ(readSettings(), QByteArray(" 0 \r\n 1 \r\n 1 \r\n"));
    EXPECT_EQ(returned.count(), 1);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_TRUE(screen->isLoaded());
    EXPECT_EQ(state.ScreenFactor, 1.0);

    screen->showFromMain();
    child<QPushButton>("cmdReturn")->click();
    // The button Return writes index 6, unit 2 and the factor in the file's padded form, .95
    // without its zero, and applies port and factor to the state.
    EXPECT_EQ(readSettings(), QByteArray(" 6 \r\n 2 \r\n .95 \r\n"));
    EXPECT_EQ(state.ScreenFactor, 0.95);
    EXPECT_EQ(state.CommPortNumber, 7);
    EXPECT_EQ(returned.count(), 2);
    EXPECT_FALSE(screen->isVisible());
}

TEST_F(SetupScreenTest, ScreenFactorThatIsNoNumberOrOutsideTheUsableRangeKeepsThePreviousOne)
{
    writeSettings(" 0 \r\n 1 \r\n .95 \r\n");
    open();
    struct Case {
        const char *typed;
        bool told; // a number outside the range is explained; a text that is no number is not
    };
    // 0.4 and 2.5 lie just outside 0.5 to 2, and 0 and -2 are non-positive; 1e308 is a number far
    // out of range, while "" and "abc" are no numbers at all.
    for (const Case c : {Case{"abc", false}, Case{"", false}, Case{"0", true}, Case{"-2", true}, Case{"1e308", true},
                         Case{"2.5", true}, Case{"0.4", true}}) {
        SCOPED_TRACE(c.typed);
        prompts.clear();
        // Each round starts with showFromMain because the Return of the previous round hid the
        // screen.
        screen->showFromMain();
        child<QLineEdit>("txtSF")->setText(QString::fromLatin1(c.typed));
        child<QPushButton>("cmdReturn")->click();
        EXPECT_EQ(state.ScreenFactor, 0.95);
        EXPECT_EQ(readSettings(), QByteArray(" 0 \r\n 1 \r\n .95 \r\n"));
        EXPECT_EQ(child<QLineEdit>("txtSF")->text(), QStringLiteral("0.95"));
        ASSERT_EQ(prompts.messageTexts().size(), c.told ? 1 : 0);
        if (c.told) {
            EXPECT_EQ(prompts.messageTexts()[0],
                      QStringLiteral("The screen size factor %1 is outside the range 0.5 to 2 in which every window "
                                     "stays usable (the factor scales each control twice). The factor 0.95 is used "
                                     "instead.")
                          .arg(QString::fromLatin1(c.typed)));
        }
    }

    // A factor inside the range is taken and saved.
    prompts.clear();
    screen->showFromMain();
    child<QLineEdit>("txtSF")->setText(QStringLiteral("1.25"));
    child<QPushButton>("cmdReturn")->click();
    EXPECT_EQ(state.ScreenFactor, 1.25);
    // 1.25 is in range, so it is taken and written padded as " 1.25 ".
    EXPECT_EQ(readSettings(), QByteArray(" 0 \r\n 1 \r\n 1.25 \r\n"));
    EXPECT_TRUE(prompts.messageTexts().isEmpty());
}

TEST_F(SetupScreenTest, PlottingOptionsSetTheMainChartsMethod)
{
    open();
    EXPECT_TRUE(child<QRadioButton>("radLinear")->isChecked());
    QSignalSpy chosen(screen.get(), &frmSetup::plottingMethodChanged);
    // The method number that each option sends with plottingMethodChanged.
    const std::pair<const char *, int> options[] = {{"radBfl", 2}, {"radBfc", 3}, {"radSpline", 1}, {"radLinear", 0}};
    for (const auto &[name, method] : options) {
        child<QRadioButton>(name)->click();
        EXPECT_EQ(chosen.last().at(0).toInt(), method) << name;
    }
    // radLinear, clicked last, is no longer checked at that point, so it emits too, which makes
    // four signals.
    EXPECT_EQ(chosen.count(), 4);
}

TEST_F(SetupScreenTest, ClosingThroughTheFrameReturnsAndTheNextOpenLoadsAgain)
{
    library().create(QStringLiteral("S"), 1);
    open();
    QSignalSpy returned(screen.get(), &frmSetup::returned);
    // The file is written after open, so only the reload on the next open can see it.
    writeSettings(" 3 \r\n 2 \r\n 1 \r\n");
    // Closing through the frame emits returned and unloads the screen.
    screen->close();
    EXPECT_EQ(returned.count(), 1);
    EXPECT_FALSE(screen->isLoaded());
    EXPECT_EQ(readSettings(), QByteArray(" 3 \r\n 2 \r\n 1 \r\n")); // closing saves nothing

    // The next showFromMain loads everything again: combo index 3 and SI from the new file, and
    // the table.
    screen->showFromMain();
    EXPECT_EQ(child<QComboBox>("cmbComm")->currentIndex(), 3);
    EXPECT_EQ(state.UnitSystem, UnitsSI);
    EXPECT_EQ(grid()->rowCount(), 1);
}

TEST_F(SetupScreenTest, PrintStepsPrintsTheTableAsShown)
{
    library().create(QStringLiteral("Printed"), 1, {{1, 600, 100, 100, 10}, {2, 60, 150, 300, 1}});
    open();
    // The prompt stub prints to this PDF path, and the file must exist and be non-empty
    // afterwards.
    prompts.printPdfPath = dir.file(QStringLiteral("list.pdf"));
    child<QPushButton>("cmdPrint")->click();
    ASSERT_TRUE(QFile::exists(prompts.printPdfPath));
    EXPECT_GT(QFile(prompts.printPdfPath).size(), 0);
    EXPECT_EQ(prompts.records.last().kind, PromptRecord::Print);
}

TEST_F(SetupScreenTest, SendWritesTheSelectedSequenceAndReportsOnTheStatusBar)
{
    library().create(QStringLiteral("Two"), 1, {{1, 60, 120, 300, 10}, {2, 600, 150, 3, 10}});
    open();
    menu("MenuSend")->trigger();
    // runUntil advances the fixture's clock until sending ends, and it returns false if sending
    // never ends.
    ASSERT_TRUE(clock.runUntil([&] { return !screen->isSending(); }));
    // One line per step: a two-digit step number, a five-digit time (60 → 00060), the temperature,
    // the fourth value times 100 in five digits (300 → 30000, 3 → 00300) and a trailing field.
    EXPECT_EQ(port.written(),
              QByteArray("\x03"
                         "01,00060,120,30000,111"
                         "02,00600,150,00300,111"
                         "99"));
    EXPECT_TRUE(state.SequenceSent);
    EXPECT_EQ(child<QLabel>("Status")->text(), QStringLiteral("Finished sending test steps."));
    EXPECT_FALSE(child<QProgressBar>("ProgressBar1")->isVisible());
    // The bar is hidden when sending ends and keeps 2, the number of steps sent.
    EXPECT_EQ(child<QProgressBar>("ProgressBar1")->value(), 2);
}

TEST_F(SetupScreenTest, AboutUsesTheMainWindowsBoxWhenConnected)
{
    open();
    int shown = 0;
    // When aboutHandler is set, it is called instead of any dialog.
    screen->aboutHandler = [&] { ++shown; };
    menu("MenuHelpAbout")->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(prompts.records.isEmpty());
}

// Opening a test sets RotorBob to that test's code (for a custom rotor-bob the factor x 1000) while the
// setup screen still shows its own choice: Send tells the instrument the rotor-bob the screen shows.
TEST_F(SetupScreenTest, SendTellsTheInstrumentTheRotorBobShownWhateverATestLeftInRotorBob)
{
    // The sequence is stored with code 3, so the combo opens at R3-B1.
    library().create(QStringLiteral("Two"), 3, {{1, 60, 120, 300, 10}, {2, 600, 150, 3, 10}});
    struct Case {
        const char *opened;
        int rotorBob;
        bool custom;
    };
    // 12341 is the custom factor 12.341 times 1000; 6 is the code of R1-B4.
    const Case cases[] = {{"a custom test (factor 12.341)", 12341, true}, {"a test stored with R1-B4", 6, false}};
    open();
    ASSERT_EQ(child<QComboBox>("cmbRbselect")->currentText(), QStringLiteral("R3-B1"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opened);
        // The screen is left before the state is altered, as it would be while a test is opened in
        // the main window.
        screen->returnToMain(false);
        state.RotorBob = c.rotorBob; // what opening the test in the main window leaves
        state.CustomRB = c.custom;
        state.SequenceSent = false;
        screen->showFromMain();
        ASSERT_EQ(child<QComboBox>("cmbRbselect")->currentText(), QStringLiteral("R3-B1"));
        // The writes are cleared so that each case compares only its own send.
        port.writes.clear();
        child<QPushButton>("cmdSend")->click();
        ASSERT_TRUE(clock.runUntil([&] { return !screen->isSending(); }));
        // The bytes are the same in both cases, so neither 12341 nor 6 from state.RotorBob reaches
        // the output.
        EXPECT_EQ(port.written(),
                  QByteArray("\x03"
                             "01,00060,120,30000,311"
                             "02,00600,150,00300,311"
                             "99"));
        EXPECT_TRUE(state.SequenceSent);
    }
}

// A second line of initial.txt that names no unit system leaves the unit options as the program has them.
TEST_F(SetupScreenTest, SettingsLineTwoThatIsNeitherOneNorTwoLeavesTheUnitOptions)
{
    // " 1.5 " is not rounded to 1 or 2, and 0, 3 and -1 name no unit system either.
    for (const char *line2 : {" 3 ", " 0 ", "-1", " 1.5 "}) {
        SCOPED_TRACE(line2);
        writeSettings(QByteArray(" 0 \r\n") + line2 + "\r\n 1 \r\n");
        // SI is set before each open, so a kept setting shows up as SI still checked with no unit
        // change counted.
        state.UnitSystem = UnitsSI;
        open();
        EXPECT_TRUE(child<QRadioButton>("Option2")->isChecked());
        EXPECT_FALSE(child<QRadioButton>("Option1")->isChecked());
        EXPECT_EQ(state.UnitSystem, UnitsSI);
        EXPECT_EQ(unitChanges, 0);
    }
}

// A record rate stored with a fraction shows as the whole seconds a real-time run records at.
TEST_F(SetupScreenTest, StoredFractionalRecordRatesShowAsTheWholeSecondsARunUses)
{
    // Record rates 1.9 and 2.5 carry a fraction; 7 is whole.
    library().create(QStringLiteral("Old"), 1, {{1, 60, 120, 300, 1.9}, {2, 60, 120, 300, 2.5}, {3, 60, 120, 3, 7}});
    open();
    // 1.9 and 2.5 both show as 2. Truncation would turn 1.9 into 1 and rounding half up would turn
    // 2.5 into 3, so neither gives this pair; 7 stays 7.
    EXPECT_EQ(cell(1, StepTable::RecordRate), QStringLiteral("2"));
    EXPECT_EQ(cell(2, StepTable::RecordRate), QStringLiteral("2"));
    EXPECT_EQ(cell(3, StepTable::RecordRate), QStringLiteral("7"));
}
