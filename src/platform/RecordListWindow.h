#pragma once
// A window that lists stored records in a table, narrowed by the filter fields above it (Show, or Enter
// in a field, fills it again), with buttons that act on the chosen row (a double-click or Enter on the
// table runs the first one). The records and what the buttons do come from the caller's logic; the window
// only shows them. Every control is named, and has an accessible name (the filter fields their labels').
#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QTableWidget;

class RecordListWindow : public QDialog {
    Q_OBJECT
public:
    struct Filter {
        QString objectName;
        QString label;
        QString toolTip;
    };
    struct Action {
        QString objectName;
        QString caption;
        // Called with the chosen row (-1 when the action needs none); true when the list is to be filled
        // again afterwards.
        std::function<bool(int row)> run;
        bool needsRow = true;
    };
    // The rows for the filter fields' texts (in the order of the filters); nullopt keeps the list as it
    // was (the logic has told the user why).
    using Fill = std::function<std::optional<QList<QStringList>>(const QStringList &filterTexts)>;

    RecordListWindow(const QString &objectName, const QString &title, const QList<Filter> &filters,
                     const QStringList &columns, Fill fill, const QList<Action> &actions, QWidget *parent = nullptr);

    // Fills the table for the filters as they are now.
    void refill();
    int chosenRow() const;
    QTableWidget *table() const { return table_; }

private:
    void updateButtons();

    QList<QLineEdit *> filterEdits_;
    QTableWidget *table_ = nullptr;
    QList<QPushButton *> rowButtons_;
    QList<Action> actions_;
    Fill fill_;
};
