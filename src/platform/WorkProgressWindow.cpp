/*
 * Builds the application-modal progress dialog and shows the state of whichever WorkProgress it
 * follows. follow() swaps the label, the Cancel button and the progress pointer, then refreshes;
 * its owner polls updateProgress(). Cancel, Escape and a close by the user all go through stop(),
 * which sets the stop request once. The dialog is closed only by program code.
 */
#include "platform/WorkProgressWindow.h"

#include "platform/WorkProgress.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

WorkProgressWindow::WorkProgressWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("K7100DAQ"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("lblWork"));
    label_->setMinimumWidth(320);
    label_->setWordWrap(true);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setAccessibleName(QStringLiteral("Progress"));
    // The range is in thousandths so that perMille() can be set directly.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    cancel_->setAccessibleName(QStringLiteral("Cancel"));
    connect(cancel_, &QPushButton::clicked, this, &WorkProgressWindow::stop);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
}

void WorkProgressWindow::follow(const QString &label, bool stopOffered, WorkProgress *progress)
{
    label_->setText(label);
    setAccessibleName(label);
    stopOffered_ = stopOffered;
    progress_ = progress;
    cancel_->setVisible(stopOffered);
    cancel_->setEnabled(stopOffered);
    updateProgress();
}

void WorkProgressWindow::updateProgress()
{
    // A work that counts its items says so in place of its label ("Writing Record: 5 of 10").
    if (const QString counted = progress_ ? progress_->countText() : QString(); !counted.isEmpty()) {
        label_->setText(counted);
        setAccessibleDescription(counted);
    }
    const int perMille = progress_ ? progress_->perMille() : -1;
    if (perMille < 0) {
        bar_->setRange(0, 0); // a moving bar: the amount of work is not known yet
        return;
    }
    bar_->setRange(0, 1000);
    bar_->setValue(perMille);
}

QString WorkProgressWindow::label() const
{
    return label_->text();
}

void WorkProgressWindow::stop()
{
    // Nothing happens when stopping is not offered, no progress is followed, or a stop was already
    // requested, so repeated clicks add "Stopping..." only once.
    if (!stopOffered_ || !progress_ || progress_->stopRequested())
        return;
    progress_->requestStop();
    cancel_->setEnabled(false);
    label_->setText(label_->text() + QStringLiteral("\nStopping..."));
}

void WorkProgressWindow::reject()
{
    // Escape: the window goes with the work, not before it.
    stop();
}

void WorkProgressWindow::closeEvent(QCloseEvent *event)
{
    // Only closes coming from the window system, such as the title-bar close, are refused and
    // turned into a stop request; closes the program asks for go through.
    if (event->spontaneous()) {
        stop();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
