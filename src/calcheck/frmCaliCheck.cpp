/*
 * Builds the modal calibration-check dialog at a fixed design size and hands all the work to a
 * CalibrationSession it owns. The session is made in the constructor's initializer, so it exists
 * before any control is built. Once the controls exist, displayChanged is connected to refresh,
 * load() runs, and refresh() paints the first state. Each button handler forwards to the session
 * and repaints. refresh reads the session's table, status, timing and run state back into the
 * labels, progress bar and Stop button.
 */
#include "calcheck/frmCaliCheck.h"

#include "calcheck/CalibrationSession.h"
#include "calcheck/CalibrationWorkbook.h"
#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "platform/FormBuilder.h"
#include "platform/ProportionalResizer.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

using namespace FormBuilder;

namespace {

// All geometry below is laid out in this size; the ProportionalResizer is given it as the
// reference it scales from, together with the screen factor.
const QSize kDesignSize(560, 440);

// A sunken, centred result cell that starts empty; valueLabel receives the accessible name, which
// carries the column header and the 1-based row number.
QLabel *cell(QWidget *parent, const QString &name, const QString &text, const QRect &rect, const QString &accessible)
{
    auto *l = place<QLabel>(parent, name, rect);
    l->setText(text);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    valueLabel(l, accessible);
    return l;
}

} // namespace

void frmCaliCheck::showModal(AppContext &context, QWidget *mainWindow)
{
    // The dialog lives on the stack: exec blocks until it is closed, and the window and its
    // session go away when this function returns.
    frmCaliCheck window(context, mainWindow);
    window.exec();
}

frmCaliCheck::frmCaliCheck(AppContext &context, QWidget *parent)
    : QDialog(parent), context_(context), session_(std::make_unique<CalibrationSession>(context))
{
    setObjectName(QStringLiteral("frmCaliCheck"));
    setWindowTitle(QStringLiteral("Auto Calibration Check"));
    setModal(true);
    resize(kDesignSize);
    buildControls();
    // Made after buildControls, so every child placed in design coordinates already exists when
    // the resizer is attached.
    new ProportionalResizer(this, ProportionalResizer::Variant::Default, context.state->ScreenFactor, kDesignSize);

    // Connected before load(), so any displayChanged sent while loading reaches refresh; the
    // explicit refresh after load covers a load that sends nothing.
    connect(session_.get(), &CalibrationSession::displayChanged, this, &frmCaliCheck::refresh);
    session_->load();
    refresh();
}

frmCaliCheck::~frmCaliCheck()
{
    // leave() also runs here, so the session is left even when the dialog ends without reject.
    session_->leave();
}

void frmCaliCheck::buildControls()
{
    auto *note = new QLabel(QStringLiteral("Note: Only R1 rotor / B1 bob supported.  Enter the calibration fluid "
                                           "viscosity in the text box below, and click \"Start\".  Export results "
                                           "to Excel if desired."),
                            this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    note->setGeometry(10, 8, 540, 48);

    txtVisc_ = place<QLineEdit>(this, QStringLiteral("txtVisc"), {200, 66, 100, 24});
    txtVisc_->setToolTip(QStringLiteral("Enter a number >0 and <6300"));
    label(this, QStringLiteral("Calibration Fluid Viscosity:"), {10, 66, 185, 24}, txtVisc_);
    auto *unit = new QLabel(QStringLiteral("cP"), this);
    unit->setGeometry(306, 66, 40, 24);

    // The reference fluid as its certificate names it, and its temperature during the check: both go into
    // the stored record of the check.
    txtFluid_ = place<QLineEdit>(this, QStringLiteral("txtFluid"), {200, 98, 100, 24});
    label(this, QStringLiteral("Fluid Name or Batch:"), {10, 98, 185, 24}, txtFluid_);
    txtFluidTemp_ = place<QLineEdit>(this, QStringLiteral("txtFluidTemp"), {450, 98, 100, 24});
    label(this, QStringLiteral("Fluid Temperature:"), {310, 98, 135, 24}, txtFluidTemp_);

    auto *result = new QLabel(QStringLiteral("Calibration Check Result:"), this);
    result->setGeometry(10, 136, 240, 22);
    const QString headers[3] = {QStringLiteral("Shear Stress  (dyn/cm2)"), QStringLiteral("Error (dyn/cm2)"),
                                QStringLiteral("Error (%)")};
    for (int c = 0; c < 3; ++c) {
        auto *h = new QLabel(headers[c], this);
        h->setAlignment(Qt::AlignCenter);
        h->setGeometry(10 + c * 180, 160, 170, 22);
    }
    for (int r = 0; r < 5; ++r) {
        const int y = 186 + r * 28;
        const QString index = QStringLiteral("(%1)").arg(r);
        // Five rows of three cells with object names "Stress3(0)" to "(4)". The accessible row
        // number is r+1, so index 2 gives, for example, "Error (%) row 3".
        Stress3_[size_t(r)] = cell(this, QStringLiteral("Stress3") + index, QString(), {10, y, 170, 24},
                                   headers[0] + QStringLiteral(" row ") + QString::number(r + 1));
        lbl3Err_[size_t(r)] = cell(this, QStringLiteral("lbl3Err") + index, QString(), {190, y, 170, 24},
                                   headers[1] + QStringLiteral(" row ") + QString::number(r + 1));
        lbl3PercentErr_[size_t(r)] = cell(this, QStringLiteral("lbl3PercentErr") + index, QString(), {370, y, 170, 24},
                                          headers[2] + QStringLiteral(" row ") + QString::number(r + 1));
    }

    // The range is 0 to 100 because refresh writes a percentage of elapsed over total seconds.
    prgCheck_ = place<QProgressBar>(this, QStringLiteral("prgCheck"), {10, 330, 540, 18});
    prgCheck_->setAccessibleName(QStringLiteral("Calibration check progress"));
    prgCheck_->setRange(0, 100);
    prgCheck_->setValue(0);

    cmdStart_ = button<QPushButton>(this, QStringLiteral("cmdStart"), QStringLiteral("&Start"), {10, 358, 125, 32});
    cmdStop_ = button<QPushButton>(this, QStringLiteral("cmdStop"), QStringLiteral("S&top"), {148, 358, 125, 32});
    cmdReturn_ = button<QPushButton>(this, QStringLiteral("cmdReturn"), QStringLiteral("&Return"), {286, 358, 125, 32});
    cmdExport_ =
        button<QPushButton>(this, QStringLiteral("cmdExport"), QStringLiteral("&Export to Excel"), {424, 358, 126, 32});
    connect(cmdStop_, &QPushButton::clicked, this, &frmCaliCheck::cmdStop_Click);
    // Enter starts the check (pressing Start, which does not end the dialog); Escape is Return.
    cmdStart_->setDefault(true);
    connect(cmdStart_, &QPushButton::clicked, this, &frmCaliCheck::cmdStart_Click);
    connect(cmdReturn_, &QPushButton::clicked, this, &frmCaliCheck::cmdReturn_Click);
    connect(cmdExport_, &QPushButton::clicked, this, &frmCaliCheck::cmdExport_Click);

    auto *status = place<QStatusBar>(this, QStringLiteral("StatusBar1"), {0, 412, 560, 28});
    status->setSizeGripEnabled(false);
    curStatus_ = new QLabel(status);
    curStatus_->setObjectName(QStringLiteral("CurStatus"));
    curStatus_->setToolTip(QStringLiteral("Current Status"));
    valueLabel(curStatus_, QStringLiteral("Current Status"));
    status->addWidget(curStatus_, 1);
}

void frmCaliCheck::refresh()
{
    const auto &rows = session_->table().rows();
    // The label arrays hold five rows, so the session's table must have no more than five; with
    // fewer rows, the remaining cells keep their old text.
    for (size_t r = 0; r < rows.size(); ++r) {
        Stress3_[r]->setText(QString::number(rows[r].target));
        lbl3Err_[r]->setText(rows[r].error);
        lbl3PercentErr_[r]->setText(rows[r].percentError);
    }
    curStatus_->setText(session_->statusText());
    const double total = session_->totalSeconds();
    // For example, 30 of 120 seconds gives 25, and 59.9 of 120 truncates to 49. A total of zero or
    // less shows 0 instead of dividing by it.
    prgCheck_->setValue(total > 0 ? int(100.0 * session_->elapsedSeconds() / total) : 0);
    // Stop is enabled only while the session is starting or running; Start and Export are never
    // disabled here.
    const bool going = session_->isStarting() || session_->isRunning();
    cmdStop_->setEnabled(going);
}

void frmCaliCheck::cmdStart_Click()
{
    // The viscosity text is passed unparsed; this window does no check against the range in the
    // tooltip.
    session_->start(txtVisc_->text(), {txtFluid_->text(), txtFluidTemp_->text()});
    refresh();
}

void frmCaliCheck::cmdStop_Click()
{
    session_->stop();
    refresh();
}

void frmCaliCheck::cmdReturn_Click()
{
    // Return goes through reject, so it takes the same leave() path as Escape and the close box.
    reject();
}

void frmCaliCheck::cmdExport_Click()
{
    // Writes the session's current table in whatever state the check is in; no refresh follows.
    CalibrationWorkbook::exportTo(context_, session_->table());
}

void frmCaliCheck::reject()
{
    // The session is left before QDialog::reject closes the dialog and lets exec return.
    session_->leave();
    QDialog::reject();
}
