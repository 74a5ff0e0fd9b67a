#pragma once
// The lab's records in the main window's File menu, after the database entries: "Rename Test...",
// "Deleted Tests...", "Calibration History..." and "Audit Log...". Renaming asks for the open test's new
// name; the open test's name on every window follows through `renamed`.
#include <QObject>
#include <functional>

struct AppContext;
class QMainWindow;

class RecordsMenu : public QObject {
    Q_OBJECT
public:
    // renamed(testId, oldName, newName) after a rename; openTestId() tells which test is open (0: none).
    RecordsMenu(AppContext &context, QMainWindow &window, std::function<int()> openTestId,
                std::function<void(int, const QString &, const QString &)> renamed);

    void renameTest();
    void deletedTests();
    void calibrationHistory();
    void auditLog();

private:
    AppContext &context_;
    QMainWindow &window_;
    std::function<int()> openTestId_;
    std::function<void(int, const QString &, const QString &)> renamed_;
};
