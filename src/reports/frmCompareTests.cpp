/*
 * A modal dialog that picks up to TestComparison::MaxTests stored tests and shows them side by
 * side. It shows a flow-curve chart above and a table with one column per test below, and it saves
 * the comparison as a PDF or workbook. Choosing tests in the list builds chosen_ in the order they
 * were picked. Compare reads the comparison through ThreadConnection and keeps it in comparison_.
 * From then on, showComparison fills the table, and applyChartOptions refills chart_ from
 * comparison_ every time an option is toggled. The save buttons stay disabled until the first
 * comparison succeeds.
 */
#include "reports/frmCompareTests.h"

#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "platform/ChartView.h"
#include "platform/FormBuilder.h"
#include "platform/Prompts.h"
#include "platform/ProportionalResizer.h"
#include "reports/PdfReportCommand.h"
#include "results/ThreadConnection.h"
#include "store/Database.h"
#include "store/TestLibrary.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <memory>

using namespace FormBuilder;

namespace {

const QString kCompareTitle = QStringLiteral("Compare Tests");

// The flags leave out ItemIsEditable, so cells can be selected and copied but not changed.
void setCompareCell(QTableWidget *table, int row, int column, const QString &text, bool right)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table->setItem(row, column, item);
}

} // namespace

frmCompareTests::frmCompareTests(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context)
{
    setObjectName(QStringLiteral("frmCompareTests"));
    setWindowTitle(kCompareTitle);
    setModal(true);

    txtSearch_ = place<QLineEdit>(this, QStringLiteral("txtSearch"), QRect(12, 30, 300, 24));
    label(this, QStringLiteral("&Search:"), QRect(12, 8, 300, 20), txtSearch_);
    lstTests_ = place<QListWidget>(this, QStringLiteral("lstTests"), QRect(12, 86, 300, 420));
    label(this, QStringLiteral("&Tests (up to 8):"), QRect(12, 62, 300, 20), lstTests_);
    // MultiSelection lets a plain click add or remove a test without holding a key.
    lstTests_->setSelectionMode(QAbstractItemView::MultiSelection);
    lblChosen_ = place<QLabel>(this, QStringLiteral("lblChosen"), QRect(12, 510, 300, 20));
    valueLabel(lblChosen_, QStringLiteral("How many tests are chosen"));
    spnRun_ = place<QSpinBox>(this, QStringLiteral("spnRun"), QRect(212, 536, 100, 24));
    label(this, QStringLiteral("&Run of each test:"), QRect(12, 536, 196, 24), spnRun_);
    // A value of 1 is sent as no run chosen, so each test shows its first run.
    spnRun_->setRange(1, 98);
    chkLogRate_ = button<QCheckBox>(this, QStringLiteral("chkLogRate"), QStringLiteral("&Logarithmic shear rate"),
                                    QRect(12, 566, 300, 22));
    chkLogStress_ = button<QCheckBox>(this, QStringLiteral("chkLogStress"), QStringLiteral("Logarithmic shear s&tress"),
                                      QRect(12, 590, 300, 22));
    chkCurves_ =
        button<QCheckBox>(this, QStringLiteral("chkCurves"), QStringLiteral("&Model curves"), QRect(12, 614, 300, 22));
    // Model curves are on by default. Unchecking them clears the curves after each refill.
    chkCurves_->setChecked(true);
    cmdCompare_ =
        button<QPushButton>(this, QStringLiteral("cmdCompare"), QStringLiteral("&Compare"), QRect(12, 646, 140, 30));
    cmdCompare_->setDefault(true);

    chtCurves_ = place<ChartView>(this, QStringLiteral("chtCurves"), QRect(324, 8, 736, 330));
    chtCurves_->setAccessibleName(QStringLiteral("Flow curves of the compared tests"));
    tblCompare_ = place<QTableWidget>(this, QStringLiteral("tblCompare"), QRect(324, 346, 736, 330));
    tblCompare_->setAccessibleName(QStringLiteral("Compared tests, one column per test"));
    tblCompare_->verticalHeader()->setVisible(false);
    tblCompare_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblCompare_->verticalHeader()->setDefaultSectionSize(tblCompare_->fontMetrics().height() + 6);

    cmdPdf_ =
        button<QPushButton>(this, QStringLiteral("cmdPdf"), QStringLiteral("Save &PDF..."), QRect(640, 688, 130, 30));
    cmdWorkbook_ = button<QPushButton>(this, QStringLiteral("cmdWorkbook"), QStringLiteral("Save &Workbook..."),
                                       QRect(780, 688, 150, 30));
    cmdClose_ =
        button<QPushButton>(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"), QRect(960, 688, 100, 30));
    // Disabled until a comparison has been shown, so there is something to save.
    cmdPdf_->setEnabled(false);
    cmdWorkbook_->setEnabled(false);

    connect(txtSearch_, &QLineEdit::textChanged, this, &frmCompareTests::filter);
    connect(lstTests_, &QListWidget::itemSelectionChanged, this, &frmCompareTests::selectionChanged);
    connect(cmdCompare_, &QPushButton::clicked, this, &frmCompareTests::cmdCompare_Click);
    connect(cmdPdf_, &QPushButton::clicked, this, &frmCompareTests::cmdPdf_Click);
    connect(cmdWorkbook_, &QPushButton::clicked, this, &frmCompareTests::cmdWorkbook_Click);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::accept);
    for (QCheckBox *option : {chkLogRate_, chkLogStress_, chkCurves_})
        connect(option, &QCheckBox::toggled, this, &frmCompareTests::applyChartOptions);

    resize(1072, 730);
    // Parented to the dialog, so Qt deletes it along with the dialog.
    new ProportionalResizer(this, ProportionalResizer::Variant::Default, ctx_.state->ScreenFactor);

    // The tests are listed newest first, and the search filter only hides items from this list.
    lstTests_->addItems(TestLibrary(ctx_.database->connection()).testNamesNewestFirst());
    lblChosen_->setText(QStringLiteral("0 of %1 chosen").arg(TestComparison::MaxTests));
    // The empty chart carries the title before any comparison is drawn.
    chart_.setTitle(QStringLiteral("Flow Curves"));
    chtCurves_->setModel(&chart_);
    txtSearch_->setFocus();
}

frmCompareTests::~frmCompareTests()
{
    // Members are destroyed before the base class deletes the child widgets. Detaching here keeps
    // chtCurves_ from pointing at chart_ after chart_ is gone.
    chtCurves_->setModel(nullptr);
}

void frmCompareTests::showModal(AppContext &context, QWidget *parent)
{
    // The dialog lives on the stack while exec runs its event loop, and it is destroyed when the
    // user closes it.
    frmCompareTests dialog(context, parent);
    dialog.exec();
}

void frmCompareTests::filter(const QString &text)
{
    for (int i = 0; i < lstTests_->count(); ++i) {
        QListWidgetItem *item = lstTests_->item(i);
        // The text is trimmed first, so an empty or all-blank search shows every test.
        item->setHidden(!item->text().contains(text.trimmed(), Qt::CaseInsensitive));
    }
}

void frmCompareTests::selectionChanged()
{
    // The columns follow the order the tests were chosen in: the base mud first, say, then its variants.
    QStringList selected;
    for (int i = 0; i < lstTests_->count(); ++i)
        if (lstTests_->item(i)->isSelected())
            selected << lstTests_->item(i)->text();
    // Deselected names are dropped while the remaining names keep their order, and new names are
    // added at the end. For example, picking C, then A, then B gives the columns C, A, B, whatever
    // their places in the list.
    chosen_.removeIf([&](const QString &name) { return !selected.contains(name); });
    for (const QString &name : selected)
        if (!chosen_.contains(name))
            chosen_ << name;
    lblChosen_->setText(QStringLiteral("%1 of %2 chosen").arg(chosen_.size()).arg(TestComparison::MaxTests));
}

QStringList frmCompareTests::chosenNames() const
{
    return chosen_;
}

void frmCompareTests::cmdCompare_Click()
{
    const QStringList names = chosenNames();
    // The list itself lets more than MaxTests be selected, so the count is checked here before any
    // read.
    if (names.isEmpty() || names.size() > TestComparison::MaxTests) {
        ctx_.prompts->message(QStringLiteral("Choose from 1 to %1 tests to compare.").arg(TestComparison::MaxTests),
                              kCompareTitle, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    const int units = ctx_.state->UnitSystem;
    // Only a value above 1 becomes a chosen run. The default of 1 means the first run, as in load.
    const std::optional<int> run = spnRun_->value() > 1 ? std::optional(spnRun_->value()) : std::nullopt;
    struct Read {
        std::optional<TestComparison> comparison;
        QString error;
    };
    // Shared between the worker and the completion handler, so the result outlives this function.
    auto read = std::make_shared<Read>();
    // Disabled so a second read cannot start while this one runs. The completion handler enables
    // it again on success and on failure.
    cmdCompare_->setEnabled(false);
    ThreadConnection::read(
        LongWork::orImmediate(ctx_.work), QStringLiteral("Reading the tests to compare..."),
        ctx_.database->connection(),
        [read, names, units, run](const QSqlDatabase &db, WorkProgress &) {
            // Reads through the database handle that ThreadConnection passes in, not through the
            // window's own members.
            read->comparison = TestComparison::load(db, names, units, run, &read->error);
        },
        [this, read](const LongWork::Outcome &outcome) {
            cmdCompare_->setEnabled(true);
            if (!read->comparison) {
                // A failure of the work itself takes precedence over load's reason. Otherwise
                // load's message explains the refusal.
                const QString why = outcome.failure ? outcome.failureText() : read->error;
                ctx_.prompts->message(QStringLiteral("The tests could not be compared: %1.").arg(why), kCompareTitle,
                                      MsgButtons::Ok, MsgIcon::Exclamation);
                return;
            }
            // comparison_ is only replaced on success, so a failed compare leaves the previous
            // comparison on screen and still saveable.
            comparison_ = std::move(read->comparison);
            showComparison();
        });
}

void frmCompareTests::showComparison()
{
    const TestComparison &c = *comparison_;
    // The chart is filled first, from the same comparison_ the table uses below.
    applyChartOptions();
    const QStringList headings = c.headings();
    // clear also removes the header labels, so a comparison with fewer tests leaves no old column
    // names behind.
    tblCompare_->clear();
    tblCompare_->setColumnCount(int(headings.size()));
    tblCompare_->setHorizontalHeaderLabels(headings);
    const std::vector<QStringList> texts = c.textRows();
    const std::vector<ProfileRow> rows = c.rows();
    // One table row for each text row (Fluid ID, Sample Time, Run) plus one for each profile row.
    tblCompare_->setRowCount(int(texts.size() + rows.size()));
    int r = 0;
    for (const QStringList &line : texts) {
        for (int col = 0; col < line.size(); ++col)
            setCompareCell(tblCompare_, r, col, line.at(col), col >= 3);
        ++r;
    }
    QString group;
    for (const ProfileRow &row : rows) {
        // The group label shows only on the first row of its group, as in the sheet and the text
        // output.
        setCompareCell(tblCompare_, r, 0, row.group == group ? QString() : row.group, false);
        group = row.group;
        setCompareCell(tblCompare_, r, 1, row.name, false);
        setCompareCell(tblCompare_, r, 2, row.unit, false);
        for (size_t t = 0; t < c.tests.size(); ++t)
            setCompareCell(tblCompare_, r, 3 + int(t), row.text(t), true);
        ++r;
    }
    tblCompare_->resizeColumnsToContents();
    cmdPdf_->setEnabled(true);
    cmdWorkbook_->setEnabled(true);
}

void frmCompareTests::applyChartOptions()
{
    if (!comparison_)
        return;
    comparison_->fillCurves(chart_);
    // The chart is refilled from comparison_ on every toggle, so checking the box again brings the
    // curves back.
    if (!chkCurves_->isChecked())
        chart_.setCurves({});
    chart_.setXScale(chkLogRate_->isChecked() ? AxisScale::Log : AxisScale::Linear);
    chart_.setYScale(chkLogStress_->isChecked() ? AxisScale::Log : AxisScale::Linear);
}

void frmCompareTests::cmdPdf_Click()
{
    // This guard matches the disabled buttons: nothing is saved before a comparison exists.
    if (comparison_)
        PdfReportCommand::saveComparisonPdf(*ctx_.prompts, *comparison_, ctx_.workDir, ctx_.database->path());
}

void frmCompareTests::cmdWorkbook_Click()
{
    if (comparison_)
        PdfReportCommand::saveComparisonWorkbook(*ctx_.prompts, *comparison_, ctx_.workDir, ctx_.database->path());
}
