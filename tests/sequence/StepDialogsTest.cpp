/*
 * Checks the four step dialogs twice: first on their own, through their named child widgets, label
 * buddies, tool tips and OK handlers, and then as the setup screen opens them from its step
 * commands. A dialog reports a refusal through the scripted prompts and puts the focus back on the
 * refused field. An accepted dialog hands back values or a choice, which the screen writes to the
 * sequence library and shows again in its table. On the screen, the runDialog hook replaces the
 * modal run, so each test's script fills and ends every dialog, and the hook reports whether it
 * was accepted.
 */
#include "sequence/frmAddEditStep.h"
#include "sequence/frmCopyPaste.h"
#include "sequence/frmDel.h"
#include "sequence/frmInsertStep.h"
#include "tests/sequence/SetupScreenFixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Finds a child by object name; when it is missing, records a non-fatal failure naming it and
// returns null.
template <class T> T *in(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// setText alone does not emit editingFinished, so a test that needs the handling for leaving a
// field emits that signal itself.
void type(QWidget &w, const char *field, const QString &text)
{
    in<QLineEdit>(w, field)->setText(text);
}

// Clicking OK runs the dialog's own checks; the caller then reads result() to see whether the
// dialog accepted.
void clickOk(QWidget &w)
{
    in<QPushButton>(w, "cmdOk")->click();
}

// Returns the text of the label whose buddy is the field, so a label placed beside the field but
// not tied to it does not count. Returns empty when no label is tied to the field.
QString labelFor(QWidget &dialog, const char *field)
{
    QWidget *target = in<QWidget>(dialog, field);
    for (QLabel *l : dialog.findChildren<QLabel *>())
        if (l->buddy() == target)
            return l->text();
    return {};
}

} // namespace

// ---- the dialogs on their own

TEST(StepDialogs, EditDialogShowsTheRowAndItsLabels)
{
    ScriptedPrompts prompts;
    // With true, the temperature is labelled in °C. setFieldTexts fills the fields in the order
    // step, time, temperature, speed, shear rate, record rate.
    frmAddEditStep dialog(true, 1.0f, 1.0, prompts);
    dialog.setFieldTexts({"3", "600", "37.8", "100.00", "170.23", "10"});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Input Step Parameters"));
    const std::pair<const char *, const char *> labels[] = {{"txtStepNo", "Step No.:"},
                                                            {"txtTime", "Step time (S):"},
                                                            {"txtTemp", "Temp (°C)"},
                                                            {"txtSpeed", "Speed (Rpm):"},
                                                            {"txtShearrate", "Shear rate (1/S):"},
                                                            {"txtRecordRate", "Record rate (Sec/Data):"}};
    for (const auto &[field, text] : labels)
        EXPECT_EQ(labelFor(dialog, field), QString::fromUtf8(text)) << field;
    EXPECT_EQ(in<QLabel>(dialog, "lblTemp")->text(), QStringLiteral("Temp (°C)"));
    EXPECT_EQ(in<QLineEdit>(dialog, "txtTime")->toolTip(), QStringLiteral("Enter a number >0 and <6300"));
    EXPECT_EQ(in<QLineEdit>(dialog, "txtSpeed")->toolTip(), QStringLiteral("Enter a number >=0 and <=600.00"));
    EXPECT_EQ(in<QLineEdit>(dialog, "txtRecordRate")->toolTip(), QStringLiteral("Integer, >=1"));
    EXPECT_EQ(in<QPushButton>(dialog, "cmdCancel")->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(dialog.findChild<QGroupBox *>()->title(), QStringLiteral("Test parameters:"));
    EXPECT_TRUE(in<QLineEdit>(dialog, "txtStepNo")->isReadOnly());
    EXPECT_EQ(in<QLineEdit>(dialog, "txtTemp")->text(), QStringLiteral("37.8"));
    EXPECT_EQ(in<QLineEdit>(dialog, "txtRecordRate")->text(), QStringLiteral("10"));

    // 37.8 °C is 100.04 °F, and the value handed back is 100, kept to one decimal.
    clickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.values().has_value());
    EXPECT_EQ(dialog.values()->temperature, 100);
}

TEST(StepDialogs, InsertDialogStartsEmptyWithAfterSelected)
{
    ScriptedPrompts prompts;
    // With false, the temperature is in °F, the step number starts at 1 and the other fields start
    // empty.
    frmInsertStep dialog(false, 1.0f, 1.0, prompts);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Insert Step"));
    EXPECT_EQ(labelFor(dialog, "txtStepNo"), QStringLiteral("Step No:"));
    EXPECT_EQ(labelFor(dialog, "txtTemp"), QStringLiteral("Temp (°F)"));
    EXPECT_EQ(labelFor(dialog, "cmbBeforeAfter"), QStringLiteral("Insert"));
    EXPECT_EQ(in<QLineEdit>(dialog, "txtStepNo")->text(), QStringLiteral("1"));
    EXPECT_TRUE(in<QLineEdit>(dialog, "txtTime")->text().isEmpty());
    auto *where = in<QComboBox>(dialog, "cmbBeforeAfter");
    ASSERT_EQ(where->count(), 2);
    // Index 0 is "after" and index 1 is "before", which is why insertAfter turns false once index
    // 1 is chosen.
    EXPECT_EQ(where->itemText(0), QStringLiteral("after"));
    EXPECT_EQ(where->itemText(1), QStringLiteral("before"));
    EXPECT_TRUE(dialog.insertAfter());
    where->setCurrentIndex(1);
    EXPECT_FALSE(dialog.insertAfter());
}

TEST(StepDialogs, ARefusedFieldKeepsTheDialogOpenWithTheFocusOnIt)
{
    ScriptedPrompts prompts;
    frmInsertStep dialog(false, 1.0f, 1.0, prompts);
    // Shown first so the refused field can actually take the focus.
    dialog.show();
    type(dialog, "txtTime", "600");
    type(dialog, "txtTemp", "210"); // the insert limit is 200 in EI
    type(dialog, "txtSpeed", "100");
    type(dialog, "txtShearrate", "170.23");
    type(dialog, "txtRecordRate", "10");
    clickOk(dialog);
    // 210 is above the insert limit, so OK leaves the dialog open with no values. The second try
    // with 200 is accepted, so the limit value itself is allowed.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.values().has_value());
    ASSERT_NE(prompts.lastMessage(), nullptr);
    EXPECT_EQ(prompts.lastMessage()->text, QStringLiteral("Invalid temperature input."));
    EXPECT_EQ(prompts.lastMessage()->title, QStringLiteral("Temperature input out of range"));
    EXPECT_EQ(dialog.focusWidget(), in<QLineEdit>(dialog, "txtTemp"));
    type(dialog, "txtTemp", "200");
    clickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(StepDialogs, LeavingSpeedOrShearRateUpdatesTheOther)
{
    ScriptedPrompts prompts;
    // With a factor of 3.185, one rpm is 5.4218 1/s. So 100 rpm gives 542.18, and 318.5 1/s gives
    // back 58.74 rpm, both shown to two decimals and neither raising a prompt.
    frmAddEditStep dialog(false, 3.185f, 1.0, prompts);
    dialog.show();
    type(dialog, "txtSpeed", "100");
    emit in<QLineEdit>(dialog, "txtSpeed")->editingFinished();
    EXPECT_EQ(in<QLineEdit>(dialog, "txtShearrate")->text(), QStringLiteral("542.18"));
    type(dialog, "txtShearrate", "318.5");
    emit in<QLineEdit>(dialog, "txtShearrate")->editingFinished();
    EXPECT_EQ(in<QLineEdit>(dialog, "txtSpeed")->text(), QStringLiteral("58.74"));
    EXPECT_TRUE(prompts.records.isEmpty());

    // 5000 1/s would need about 922 rpm, which is past the 600 speed limit in the tool tip. So the
    // message appears and the focus goes back to the shear-rate field.
    type(dialog, "txtShearrate", "5000"); // 922.25 rpm
    emit in<QLineEdit>(dialog, "txtShearrate")->editingFinished();
    EXPECT_EQ(prompts.lastMessage()->text, QStringLiteral("Invalid shear rate input."));
    EXPECT_EQ(prompts.lastMessage()->title, QStringLiteral("Shear rate input out of range. Please try again."));
    EXPECT_EQ(dialog.focusWidget(), in<QLineEdit>(dialog, "txtShearrate"));
}

TEST(StepDialogs, CopyPasteDialogListsTheStepsAndChecksItsEntries)
{
    ScriptedPrompts prompts;
    // Each of the three step lists holds steps 1 to 5 and starts on step 1.
    frmCopyPaste dialog(5, 1.0, prompts);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Copy & Paste"));
    for (const char *box : {"cmbCopyfrom", "cmbCopyto", "cmbPasteto"}) {
        auto *b = in<QComboBox>(dialog, box);
        ASSERT_EQ(b->count(), 5) << box;
        EXPECT_EQ(b->itemText(0), QStringLiteral("1"));
        EXPECT_EQ(b->currentIndex(), 0);
    }
    EXPECT_EQ(in<QComboBox>(dialog, "cmbBeforeAfter")->currentText(), QStringLiteral("after"));
    EXPECT_EQ(labelFor(dialog, "txtNewTemperature"), QStringLiteral("New target temperature (°F):"));
    EXPECT_EQ(labelFor(dialog, "cmbCopyfrom"), QStringLiteral("From step"));
    EXPECT_EQ(labelFor(dialog, "cmbPasteto"), QStringLiteral("step No."));

    // Index 3 is step 4 and index 1 is step 2, a range running downward, which is refused.
    in<QComboBox>(dialog, "cmbCopyfrom")->setCurrentIndex(3);
    in<QComboBox>(dialog, "cmbCopyto")->setCurrentIndex(1);
    type(dialog, "txtNewTemperature", "150");
    clickOk(dialog);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(prompts.lastMessage()->text,
              QStringLiteral("Copy range should be from a lower to a higher numbered step"));

    in<QComboBox>(dialog, "cmbCopyto")->setCurrentIndex(4);
    // A temperature of 0 counts as no entry and is refused with its own message.
    type(dialog, "txtNewTemperature", "0");
    clickOk(dialog);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(prompts.lastMessage()->text, QStringLiteral("Please input the temperature"));
    EXPECT_EQ(prompts.lastMessage()->title, QStringLiteral("Temperature input invalid"));

    // Steps 4 to 5, pasted before step 3 at 150 °F, are accepted and read back as one choice.
    type(dialog, "txtNewTemperature", "150");
    in<QComboBox>(dialog, "cmbBeforeAfter")->setCurrentIndex(1);
    in<QComboBox>(dialog, "cmbPasteto")->setCurrentIndex(2);
    clickOk(dialog);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const CopyPasteChoice c = *dialog.choice();
    EXPECT_EQ(c.from, 4);
    EXPECT_EQ(c.to, 5);
    EXPECT_EQ(c.pasteTo, 3);
    EXPECT_FALSE(c.after);
    EXPECT_EQ(c.temperature, 150);
}

TEST(StepDialogs, DeleteDialogListsTheSteps)
{
    // Both lists hold four steps. With From left on its first entry and To set to index 2, the
    // range is steps 1 to 3.
    frmDel dialog(4, 1.0);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Delete Step"));
    EXPECT_EQ(in<QComboBox>(dialog, "cmbDELfrom")->count(), 4);
    EXPECT_EQ(in<QComboBox>(dialog, "cmbDELto")->count(), 4);
    EXPECT_EQ(labelFor(dialog, "cmbDELfrom"), QStringLiteral("From step"));
    EXPECT_EQ(labelFor(dialog, "cmbDELto"), QStringLiteral("To"));
    in<QComboBox>(dialog, "cmbDELto")->setCurrentIndex(2);
    EXPECT_EQ(dialog.delFrom(), 1);
    EXPECT_EQ(dialog.delTo(), 3);
}

// ---- the step commands of the setup screen with scripted dialogs

class StepCommandsOnScreen : public SetupScreenFixture {
protected:
    // The sequence is made before the screen opens, so the screen's load shows it.
    int makeSequence(int steps)
    {
        const int id = sequenceWithSteps(QStringLiteral("S"), steps);
        open();
        return id;
    }
    // Every dialog the screen opens goes through `script`; it returns whether the dialog was accepted.
    void script(std::function<void(QDialog &)> s)
    {
        // Replaces running the dialog: the script fills it in and clicks or closes it, the call is
        // counted, and the hook answers whether the dialog ended accepted.
        screen->runDialog = [this, s](QDialog &d) {
            ++dialogsShown;
            s(d);
            return d.result() == QDialog::Accepted;
        };
    }
    // Number of dialogs the screen has opened through the hook.
    int dialogsShown = 0;
};

TEST_F(StepCommandsOnScreen, EditInCelsiusStoresFahrenheitWithOneDecimal)
{
    // In SI units, 37.8 °C is stored as 100 °F while step 1 keeps its 101. After the edit the
    // table is filled again and its last row becomes the current one.
    state.UnitSystem = UnitsSI;
    const int id = makeSequence(3);
    // Rows are picked by step number: row 2 shows step 2, whose time is 20.
    screen->selectRow(2);
    script([](QDialog &d) {
        EXPECT_EQ(in<QLineEdit>(d, "txtStepNo")->text(), QStringLiteral("2"));
        EXPECT_EQ(in<QLineEdit>(d, "txtTime")->text(), QStringLiteral("20"));
        type(d, "txtTemp", "37.8");
        type(d, "txtRecordRate", "5");
        clickOk(d);
    });
    child<QPushButton>("cmdEditStep")->click();
    EXPECT_EQ(dialogsShown, 1);
    const QList<SequenceStep> steps = library().steps(id);
    EXPECT_EQ(steps[1].temperature, 100);
    EXPECT_EQ(steps[1].recordRate, 5);
    EXPECT_EQ(steps[0].temperature, 101);
    // Column 5 of the table holds the record rate.
    EXPECT_EQ(screen->tableRows()[1][5], QStringLiteral("5"));
    EXPECT_EQ(screen->selectedRow(), 3) << "the table is filled again and its last row is current";
}

// The same entry of 210 °F is refused by Insert but accepted by Edit, and the other step keeps its
// 101.
TEST_F(StepCommandsOnScreen, EditAcceptsWhatInsertRefusesInEnglishUnits)
{
    const int id = makeSequence(2);
    script([](QDialog &d) {
        type(d, "txtTime", "60");
        type(d, "txtTemp", "210");
        type(d, "txtSpeed", "100");
        type(d, "txtRecordRate", "10");
        clickOk(d);
    });
    child<QPushButton>("cmdInsertStep")->click();
    EXPECT_EQ(library().stepCount(id), 2);
    EXPECT_EQ(prompts.lastMessage()->text, QStringLiteral("Invalid temperature input."));

    prompts.clear();
    child<QPushButton>("cmdEditStep")->click(); // no row clicked: the last step is edited
    EXPECT_TRUE(prompts.records.isEmpty());
    EXPECT_EQ(library().steps(id)[1].temperature, 210);
    EXPECT_EQ(library().steps(id)[0].temperature, 101);
}

// With row 2 selected, inserting after places 25 as step 3 and selects it. Selecting row 2 again
// and choosing before puts 15 ahead of it, and the steps are renumbered 1 to 5.
TEST_F(StepCommandsOnScreen, InsertGoesAfterOrBeforeTheSelectedStep)
{
    const int id = makeSequence(3);
    screen->selectRow(2);
    bool before = false;
    script([&](QDialog &d) {
        // The dialog's step number is whichever row is selected when it opens.
        EXPECT_EQ(in<QLineEdit>(d, "txtStepNo")->text(), QString::number(screen->selectedRow()));
        type(d, "txtTime", before ? "15" : "25");
        type(d, "txtTemp", "150");
        type(d, "txtSpeed", "300");
        type(d, "txtRecordRate", "5");
        in<QComboBox>(d, "cmbBeforeAfter")->setCurrentIndex(before ? 1 : 0);
        clickOk(d);
    });
    menu("MenuAddStep")->trigger();
    EXPECT_EQ(times(id), (QList<double>{10, 20, 25, 30}));
    EXPECT_EQ(screen->selectedRow(), 3); // the new step
    screen->selectRow(2);
    before = true;
    child<QPushButton>("cmdInsertStep")->click();
    EXPECT_EQ(times(id), (QList<double>{10, 15, 20, 25, 30}));
    EXPECT_EQ(stepNumbers(id), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(grid()->rowCount(), 5);
}

// At 98 steps the limit is checked before any dialog opens, so the script never runs.
TEST_F(StepCommandsOnScreen, NinetyEightStepsRefuseAnInsertBeforeTheDialog)
{
    const int id = makeSequence(98);
    script([](QDialog &) {});
    child<QPushButton>("cmdInsertStep")->click();
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_EQ(prompts.lastMessage()->text, QStringLiteral("Maximum number of steps is 98."));
    EXPECT_EQ(library().stepCount(id), 98);
}

TEST_F(StepCommandsOnScreen, StepsCanBeAddedAgainAfterAllWereDeleted)
{
    const int id = makeSequence(2);
    // One script serves both dialogs: a dialog that has the delete list is the delete dialog, and
    // any other is the insert dialog.
    script([](QDialog &d) {
        if (auto *to = d.findChild<QComboBox *>(QStringLiteral("cmbDELto")))
            to->setCurrentIndex(1);
        else {
            type(d, "txtTime", "60");
            type(d, "txtTemp", "120");
            type(d, "txtSpeed", "600");
            type(d, "txtRecordRate", "10");
        }
        clickOk(d);
    });
    // Deleting steps 1 to 2 empties both the sequence and the grid and disables Copy & Paste.
    // Insert still adds a step numbered 1, and its speed shows as 600.00 in column 3.
    child<QPushButton>("cmdDeleteStep")->click();
    EXPECT_EQ(library().stepCount(id), 0);
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_FALSE(child<QPushButton>("cmdCopyPaste")->isEnabled());
    child<QPushButton>("cmdInsertStep")->click();
    EXPECT_EQ(stepNumbers(id), (QList<int>{1}));
    EXPECT_EQ(screen->tableRows()[0][3], QStringLiteral("600.00"));
}

TEST_F(StepCommandsOnScreen, CopyOfSteps2To4PastedAfterStep3)
{
    // Copying steps 2 to 4 (indices 1 and 3) and pasting after step 3 (index 2) puts 20, 30, 40
    // after the original 30. The pasted rows carry the new 175 °F, shown as 175.0 in column 2 of
    // row 4.
    const int id = makeSequence(5);
    script([](QDialog &d) {
        in<QComboBox>(d, "cmbCopyfrom")->setCurrentIndex(1);
        in<QComboBox>(d, "cmbCopyto")->setCurrentIndex(3);
        in<QComboBox>(d, "cmbPasteto")->setCurrentIndex(2);
        type(d, "txtNewTemperature", "175");
        clickOk(d);
    });
    child<QPushButton>("cmdCopyPaste")->click();
    EXPECT_EQ(times(id), (QList<double>{10, 20, 30, 20, 30, 40, 40, 50}));
    EXPECT_EQ(grid()->rowCount(), 8);
    EXPECT_EQ(screen->tableRows()[4][2], QStringLiteral("175.0"));
}

// Indices 1 and 2 are steps 2 and 3. Cancel on the confirmation keeps five steps. The next delete,
// through the button, leaves 10, 40, 50, with the last row numbered 3.
TEST_F(StepCommandsOnScreen, DeleteStepsAsksAndRenumbers)
{
    const int id = makeSequence(5);
    script([](QDialog &d) {
        in<QComboBox>(d, "cmbDELfrom")->setCurrentIndex(1);
        in<QComboBox>(d, "cmbDELto")->setCurrentIndex(2);
        clickOk(d);
    });
    prompts.messageAnswers = {MsgAnswer::Cancel};
    menu("MenuDeleteStep")->trigger();
    EXPECT_EQ(library().stepCount(id), 5);
    EXPECT_EQ(prompts.lastMessage()->text, QStringLiteral("Are you sure you want delete step from 'step 2 to step 3'"));

    child<QPushButton>("cmdDeleteStep")->click();
    EXPECT_EQ(times(id), (QList<double>{10, 40, 50}));
    EXPECT_EQ(grid()->rowCount(), 3);
    EXPECT_EQ(screen->tableRows()[2][0], QStringLiteral("3"));
}

TEST_F(StepCommandsOnScreen, ClosingADialogThroughItsFrameIsCancel)
{
    const int id = makeSequence(5);
    // A completed delete first, so the hand-over values hold a real range.
    script([](QDialog &d) {
        in<QComboBox>(d, "cmbDELto")->setCurrentIndex(1);
        clickOk(d);
    });
    child<QPushButton>("cmdDeleteStep")->click();
    EXPECT_EQ(library().stepCount(id), 3);

    prompts.clear();
    // Closing a dialog through its frame leaves it not accepted. The delete command then reports a
    // start of step 0, with the end of 2 left over from the completed delete.
    script([](QDialog &d) {
        d.show();
        d.close();
    });
    child<QPushButton>("cmdDeleteStep")->click();
    EXPECT_EQ(library().stepCount(id), 3);
    ASSERT_EQ(prompts.records.size(), 1);
    EXPECT_EQ(prompts.records[0].text, QStringLiteral("You cannot delete step from step 0 to step 2"));
    // Copy & Paste, Insert and Edit, each closed the same way, leave the times at 30, 40, 50 and
    // raise no further prompt.
    child<QPushButton>("cmdCopyPaste")->click();
    child<QPushButton>("cmdInsertStep")->click();
    child<QPushButton>("cmdEditStep")->click();
    EXPECT_EQ(times(id), (QList<double>{30, 40, 50}));
    EXPECT_EQ(prompts.records.size(), 1);
}
