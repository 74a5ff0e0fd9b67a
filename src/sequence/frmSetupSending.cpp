// The setup screen's Send: the download runs as a state machine while the screen stays usable, and the
// screen is the download's progress (status panel and bar).
#include "link/SequenceDownload.h"
#include "sequence/frmSetup.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

void frmSetup::send()
{
    if (curSeqId_ == 0 || isSending())
        return;
    // The instrument is told the rotor-bob this screen shows, whatever an opened test left in RotorBob.
    download_ = new SequenceDownload(ctx_, *this, currentSequenceName(), cmbRbselect_->currentIndex() + 1, this);
    connect(download_, &LinkExchange::finished, this, [this](bool ok) {
        download_->deleteLater();
        download_ = nullptr;
        lockForSending(false);
        emit sendFinished(ok);
    });
    lockForSending(true);
    download_->start();
}

void frmSetup::lockForSending(bool sending)
{
    // A different sequence, rotor-bob or port chosen mid-stream would no longer be what the instrument
    // gets; leaving would let the main window open the same port for another command.
    for (QWidget *w :
         std::initializer_list<QWidget *>{List1_, cmdNew_, cmdSaveAs_, cmdDelete_, cmdEditStep_, cmdInsertStep_,
                                          cmdDeleteStep_, cmdCopyPaste_, cmdSend_, cmdReturn_, cmbRbselect_, cmbComm_})
        w->setEnabled(!sending);
    for (QAction *a :
         {MenuFilenew_, MenuFilesaveas_, MenuFileDelete_, MenuReturn_, MenuAddStep_, MenuDeleteStep_, MenuSend_})
        a->setEnabled(!sending);
    if (!sending)
        updateCommands();
}

void frmSetup::setStatus(const QString &text)
{
    statusPanel_->setText(text);
}

void frmSetup::showProgress(int maximum)
{
    progress_->setRange(0, maximum);
    progress_->setValue(0);
    progress_->setVisible(true);
}

void frmSetup::setProgress(int value)
{
    progress_->setValue(value);
}

void frmSetup::hideProgress()
{
    progress_->setVisible(false);
}
