/*
 * The Related Information dialog: five fields and a status panel, with the work delegated to
 * RelatedInfoEntry. The constructor fills the fields from entry_.load(). OK hands the typed fields
 * to entry_.accept and closes only when it agrees, first writing back the name, fluid id and
 * sample time that accept may have changed. Cancel, Escape and the frame all go through reject,
 * which calls entry_.cancel. run returns entry_.answer() whichever way the dialog closed.
 */
#include "store/frmRelated.h"

#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "platform/FormBuilder.h"
#include "platform/ProportionalResizer.h"
#include "store/Database.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

using namespace FormBuilder;

// Members are built in their declaration order in frmRelated.h; library_ comes before entry_, so
// entry_ receives a reference to a TestLibrary that is already built.
frmRelated::frmRelated(AppContext &context, RelatedInfoSubject subject, QWidget *parent)
    : QDialog(parent), ctx_(context), library_(context.database->connection()),
      entry_(std::move(subject), *context.prompts, *context.clock, library_)
{
    setObjectName(QStringLiteral("frmRelated"));
    setWindowTitle(QStringLiteral("Related Information "));
    setModal(true);

    const int labelX = 12, fieldX = 130, fieldW = 330;
    txtTestName_ = place<QLineEdit>(this, QStringLiteral("txtTestName"), QRect(fieldX, 14, fieldW, 24));
    label(this, QStringLiteral("Test Name:"), QRect(labelX, 16, 115, 20), txtTestName_);
    txtMudId_ = place<QLineEdit>(this, QStringLiteral("txtMudId"), QRect(fieldX, 46, fieldW, 24));
    label(this, QStringLiteral("Fluid ID:"), QRect(labelX, 48, 115, 20), txtMudId_);
    txtSampleTime_ = place<QLineEdit>(this, QStringLiteral("txtSampleTime"), QRect(fieldX, 78, fieldW, 24));
    label(this, QStringLiteral("Sample Time:"), QRect(labelX, 80, 115, 20), txtSampleTime_);
    txtSampleTime_->setPlaceholderText(QStringLiteral("yyyy-mm-dd hh:mm (blank: now)"));
    txtCompanyName_ = place<QLineEdit>(this, QStringLiteral("txtCompanyName"), QRect(fieldX, 110, fieldW, 24));
    label(this, QStringLiteral("Company Name:"), QRect(labelX, 112, 115, 20), txtCompanyName_);
    txtDesc_ = place<QPlainTextEdit>(this, QStringLiteral("txtDesc"), QRect(labelX, 166, 448, 110));
    label(this, QStringLiteral("Description, Notes and Comments:"), QRect(labelX, 144, 300, 20), txtDesc_);
    // Without this, Tab would insert a tab character into the description instead of moving on to
    // OK.
    txtDesc_->setTabChangesFocus(true);
    cmdok_ = button<QPushButton>(this, QStringLiteral("cmdok"), QStringLiteral("&OK"), QRect(250, 288, 100, 30));
    cmdCancel_ =
        button<QPushButton>(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QRect(360, 288, 100, 30));
    cmdok_->setDefault(true);
    StatusBar1_ = place<QStatusBar>(this, QStringLiteral("StatusBar1"), QRect(0, 328, 472, 22));
    StatusBar1_->setAccessibleName(QStringLiteral("Status"));
    StatusBar1_->setSizeGripEnabled(false);
    // The status is a panel of the bar, so assistive technology reads it as shown.
    statusPanel_ = new QLabel(StatusBar1_);
    statusPanel_->setObjectName(QStringLiteral("Status"));
    valueLabel(statusPanel_, QStringLiteral("Status"));
    StatusBar1_->addWidget(statusPanel_, 1);
    resize(472, 350);
    new ProportionalResizer(this, ProportionalResizer::Variant::Default, ctx_.state->ScreenFactor);

    connect(cmdok_, &QPushButton::clicked, this, &frmRelated::cmdok_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmRelated::cmdCancel_Click);

    // Called only once the widgets exist, because the loaded fields are put straight into them.
    const RelatedInfoEntry::Loaded loaded = entry_.load();
    txtTestName_->setText(loaded.fields.testName);
    txtMudId_->setText(loaded.fields.mudId);
    txtSampleTime_->setText(loaded.fields.sampleTime);
    txtCompanyName_->setText(loaded.fields.companyName);
    txtDesc_->setPlainText(loaded.fields.desc);
    // A new test shows "New test"; otherwise "Test: " followed by the open test's name.
    statusPanel_->setText(entry_.subject().NewTestMode ? QStringLiteral("New test")
                                                       : QStringLiteral("Test: ") + entry_.subject().openTestName);
}

RelatedInfoAnswer frmRelated::run(AppContext &context, RelatedInfoSubject subject, QWidget *parent)
{
    frmRelated dialog(context, std::move(subject), parent);
    // The result of exec is not needed: the answer carries the outcome of OK and Cancel alike.
    dialog.exec();
    return dialog.answer();
}

void frmRelated::cmdok_Click()
{
    RelatedInfoFields fields{txtTestName_->text(), txtMudId_->text(), txtSampleTime_->text(), txtCompanyName_->text(),
                             txtDesc_->toPlainText()};
    // A refusal leaves the dialog open with the text as typed.
    if (!entry_.accept(fields))
        return;
    // accept may rewrite the fields it was given; only these three are shown back before closing,
    // while company and description stay as typed.
    txtTestName_->setText(fields.testName);
    txtMudId_->setText(fields.mudId);
    txtSampleTime_->setText(fields.sampleTime);
    accept();
}

void frmRelated::cmdCancel_Click()
{
    reject();
}

void frmRelated::reject()
{
    // entry_.cancel runs before the base class closes the dialog.
    entry_.cancel();
    QDialog::reject();
}
