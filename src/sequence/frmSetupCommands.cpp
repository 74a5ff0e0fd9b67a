// The setup screen's library commands (new, save as, delete a sequence) and step commands (edit, insert,
// copy and paste, delete steps): each runs its dialog and hands the answer to SequenceCommands.
#include "sequence/frmSetup.h"

#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "platform/Clock.h"
#include "sequence/StepNumbering.h"
#include "sequence/frmAddEditStep.h"
#include "sequence/frmCopyPaste.h"
#include "sequence/frmDel.h"
#include "sequence/frmInsertStep.h"

#include <QComboBox>
#include <QLabel>

// ---- library commands

void frmSetup::updateClock()
{
    // When the context has no clock, the panel is emptied rather than left showing a stale time.
    timePanel_->setText(ctx_.clock ? ctx_.clock->currentDateTime().time().toString(QStringLiteral("hh:mm:ss"))
                                   : QString());
}

void frmSetup::newSequence()
{
    // The combo index is zero-based and the commands take the rotor-bob one-based (index 0 becomes
    // 1); only a returned id reloads the list, with the new sequence selected.
    if (const auto id = commands_.newSequence(cmbRbselect_->currentIndex() + 1))
        loadSequenceList(*id);
}

void frmSetup::saveSequenceAs()
{
    // A curSeqId_ of 0 means no sequence is selected.
    if (curSeqId_ == 0)
        return;
    if (const auto id = commands_.saveAs(curSeqId_, cmbRbselect_->currentIndex() + 1))
        loadSequenceList(*id);
}

void frmSetup::deleteSequence(bool ask)
{
    if (curSeqId_ == 0)
        return;
    // With ask false, the sequence is deleted without confirmation.
    if (ask && !commands_.confirmDelete(currentSequenceName()))
        return;
    commands_.deleteSequence(curSeqId_);
    // Reloading with no id to select, since the deleted one is gone.
    loadSequenceList();
}

// ---- step commands

bool frmSetup::runStepDialog(QDialog &dialog)
{
    // Tests set runDialog to answer the dialog instead of running it modally.
    return runDialog ? runDialog(dialog) : dialog.exec() == QDialog::Accepted;
}

void frmSetup::editStep()
{
    const int r = selectedRow();
    // Rows are one-based, so r of 0 means no step is selected.
    if (curSeqId_ == 0 || r < 1)
        return;
    frmAddEditStep dialog(state_.isSI(), state_.RateFactor, state_.ScreenFactor, *ctx_.prompts, this);
    // Table row r-1 holds step r.
    dialog.setFieldTexts(tableRows().value(r - 1));
    if (!runStepDialog(dialog) || !dialog.values())
        return;
    commands_.editStep(curSeqId_, r, *dialog.values());
    loadSteps();
}

void frmSetup::insertStep()
{
    // The step-count limit is checked before any dialog opens.
    if (curSeqId_ == 0 || !commands_.mayInsert(int(steps_.size())))
        return;
    const int r = selectedRow();
    frmInsertStep dialog(state_.isSI(), state_.RateFactor, state_.ScreenFactor, *ctx_.prompts, this);
    // With no selection the dialog suggests step 1; otherwise it offers the selected row's first
    // column.
    dialog.setStepNoText(r > 0 ? tableRows().value(r - 1).value(0) : QStringLiteral("1"));
    if (!runStepDialog(dialog) || !dialog.values())
        return;
    commands_.insertStep(curSeqId_, r, dialog.insertAfter(), *dialog.values());
    loadSteps();
    // Reselects the new step, which lands before or after r.
    selectRow(StepNumbering::insertPosition(r, dialog.insertAfter()));
}

void frmSetup::copyPasteSteps()
{
    if (curSeqId_ == 0 || steps_.isEmpty())
        return;
    frmCopyPaste dialog(int(steps_.size()), state_.ScreenFactor, *ctx_.prompts, this);
    if (!runStepDialog(dialog) || !dialog.choice())
        return;
    commands_.pasteSteps(curSeqId_, int(steps_.size()), *dialog.choice());
    loadSteps();
}

void frmSetup::deleteSteps()
{
    if (curSeqId_ == 0)
        return;
    frmDel dialog(int(steps_.size()), state_.ScreenFactor, this);
    int from = 0;
    // On a cancel, from stays 0 and delTo_ keeps the last accepted "to"; both still reach
    // deleteSteps, and only its true result reloads the steps.
    if (runStepDialog(dialog)) {
        from = dialog.delFrom();
        delTo_ = dialog.delTo();
    }
    if (commands_.deleteSteps(curSeqId_, int(steps_.size()), from, delTo_))
        loadSteps();
}
