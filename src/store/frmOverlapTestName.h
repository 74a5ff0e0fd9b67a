#pragma once
// The overlap selection dialog ("Overlap Test Selection"): pick a stored test to draw over the open one.
// Answers with the chosen name (nothing on Cancel); the overlay command keeps it as its OverlapTestName.
#include <QDialog>
#include <QString>
#include <optional>

struct AppContext;
class QListWidget;
class QPushButton;

class frmOverlapTestName : public QDialog {
    Q_OBJECT
public:
    explicit frmOverlapTestName(AppContext &context, QWidget *parent = nullptr);

    // The overlap command's entry: shows the dialog modally; the chosen name, nullopt when cancelled.
    static std::optional<QString> choose(AppContext &context, QWidget *parent);

    // The name OK accepted ("" before).
    QString chosen() const { return chosen_; }

    void cmdOk_Click();
    void cmdCancel_Click();
    void List1_DblClick();

private:
    AppContext &ctx_;
    QString chosen_;
    QListWidget *List1_ = nullptr;
    QPushButton *cmdOk_ = nullptr;
    QPushButton *cmdCancel_ = nullptr;
};
