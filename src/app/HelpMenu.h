#pragma once
// The main window's Help menu, before its About menu: "Operator's Manual" (F1) opens the manual shipped
// with the program (OperatorManual) in the desktop's browser.
#include <QObject>

struct AppContext;
class QMainWindow;

class HelpMenu : public QObject {
    Q_OBJECT
public:
    HelpMenu(AppContext &context, QMainWindow &window);

    // The menu entry's command; `programDir` is where the program runs from.
    static void openManual(AppContext &context, const QString &programDir);
};
