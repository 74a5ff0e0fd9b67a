/*
 * Builds a dialog from the caller's descriptions: a row of filter fields, a read-only table that
 * selects one whole row, and a row of action buttons, then fills the table through the caller's
 * Fill function. refill reads the filter texts in field order, asks fill_ for rows and rebuilds
 * the table, selecting the first row. Selection changes drive updateButtons, which enables or
 * disables only the actions that need a row. A click runs the action with chosenRow and refills
 * when it returns true. The constructor ends with refill, so the window opens already filled.
 */
#include "platform/RecordListWindow.h"

#include "platform/FormBuilder.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

RecordListWindow::RecordListWindow(const QString &objectName, const QString &title, const QList<Filter> &filters,
                                   const QStringList &columns, Fill fill, const QList<Action> &actions, QWidget *parent)
    : QDialog(parent), actions_(actions), fill_(std::move(fill))
{
    setObjectName(objectName);
    setWindowTitle(title);
    resize(860, 480);
    auto *layout = new QVBoxLayout(this);

    if (!filters.isEmpty()) {
        auto *form = new QHBoxLayout;
        for (const Filter &f : filters) {
            auto *edit = new QLineEdit(this);
            edit->setObjectName(f.objectName);
            edit->setToolTip(f.toolTip);
            auto *label = new QLabel(f.label, this);
            label->setBuddy(edit);
            QString name = FormBuilder::plainCaption(f.label);
            // Every trailing colon is cut, so a plain caption "From:" gives the accessible name
            // "From".
            while (name.endsWith(QLatin1Char(':')))
                name.chop(1);
            edit->setAccessibleName(name);
            // Enter in any one field refills using the current texts of all fields.
            connect(edit, &QLineEdit::returnPressed, this, &RecordListWindow::refill);
            form->addWidget(label);
            form->addWidget(edit, 1);
            filterEdits_ << edit;
        }
        auto *show = new QPushButton(QStringLiteral("S&how"), this);
        show->setObjectName(QStringLiteral("cmdShow"));
        show->setAccessibleName(QStringLiteral("Show"));
        // No button here is auto-default, so no button becomes the dialog's default and Enter
        // reaches only the connections made in this constructor.
        show->setAutoDefault(false);
        connect(show, &QPushButton::clicked, this, &RecordListWindow::refill);
        form->addWidget(show);
        layout->addLayout(form);
    }

    // The header list fixes the column count; refill drops any cell of a row beyond it.
    table_ = new QTableWidget(0, int(columns.size()), this);
    table_->setObjectName(QStringLiteral("grdRecords"));
    table_->setAccessibleName(title);
    table_->setHorizontalHeaderLabels(columns);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->setVisible(false);
    layout->addWidget(table_, 1);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &RecordListWindow::updateButtons);
    // Enter on the table, or a double-click: the first button's action on that row.
    connect(table_, &QTableWidget::activated, this, [this](const QModelIndex &) {
        // Only buttons of actions with needsRow are in rowButtons_, so activation runs the first
        // of those, and does nothing while it is disabled for want of a selection.
        if (!rowButtons_.isEmpty() && rowButtons_.first()->isEnabled())
            rowButtons_.first()->click();
    });

    auto *buttons = new QHBoxLayout;
    for (const Action &a : actions_) {
        auto *b = new QPushButton(a.caption, this);
        b->setObjectName(a.objectName);
        b->setAccessibleName(FormBuilder::plainCaption(a.caption));
        b->setAutoDefault(false);
        // A copy captured by value gives each lambda its own Action after the loop ends.
        const Action action = a;
        connect(b, &QPushButton::clicked, this, [this, action] {
            const int row = chosenRow();
            // A row action with no selection does nothing; an action without needsRow always gets
            // -1, even when a row is chosen.
            if (action.needsRow && row < 0)
                return;
            if (action.run(action.needsRow ? row : -1))
                refill();
        });
        if (a.needsRow)
            rowButtons_ << b;
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // The filter fields are still empty here, so the first fill uses empty texts.
    refill();
}

void RecordListWindow::refill()
{
    QStringList texts;
    for (QLineEdit *e : filterEdits_)
        texts << e->text();
    const auto rows = fill_(texts);
    // nullopt leaves the rows, the selection and the buttons as they were.
    if (!rows)
        return;
    // clearContents keeps the header labels; with 4 columns, a row of 5 texts loses its fifth and
    // a row of 2 leaves cells 3 and 4 empty.
    table_->clearContents();
    table_->setRowCount(int(rows->size()));
    for (int r = 0; r < rows->size(); ++r)
        for (int c = 0; c < rows->at(r).size() && c < table_->columnCount(); ++c)
            table_->setItem(r, c, new QTableWidgetItem(rows->at(r).at(c)));
    table_->resizeColumnsToContents();
    if (!rows->isEmpty())
        table_->selectRow(0);
    updateButtons();
}

int RecordListWindow::chosenRow() const
{
    const auto selected = table_->selectionModel()->selectedRows();
    // SingleSelection with SelectRows allows at most one selected row; -1 means none.
    return selected.isEmpty() ? -1 : selected.first().row();
}

void RecordListWindow::updateButtons()
{
    const bool chosen = chosenRow() >= 0;
    // Buttons of actions without needsRow, and Close, are never disabled here.
    for (QPushButton *b : rowButtons_)
        b->setEnabled(chosen);
}
