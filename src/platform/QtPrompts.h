#pragma once
// Real prompts over Qt's message box, input dialog, file dialog and print dialog.
//
// Unattended: nobody is at the screen to answer (the program was asked to end by a shutdown, a logout or a
// service manager, which kills it a few seconds later if it does not end). Messages and notices then go to
// standard error, one line each ("title: text"); a question takes its default button (No where No is the
// default, never Retry), and input, file and print dialogs are cancelled and
// nothing is opened with the desktop.
#include "platform/Prompts.h"

class QWidget;

class QtPrompts : public Prompts {
public:
    // parent may change while the program runs (the active window is used when it is null).
    explicit QtPrompts(QWidget *parent = nullptr) : parent_(parent) {}
    void setParent(QWidget *parent) { parent_ = parent; }
    void setUnattended(bool unattended) { unattended_ = unattended; }
    bool isUnattended() const { return unattended_; }

    MsgAnswer message(const QString &text, const QString &title, MsgButtons buttons, MsgIcon icon) override;
    MsgAnswer messageWithDetails(const QString &text, const QString &title, const QString &details, MsgButtons buttons,
                                 MsgIcon icon) override;
    void notify(const QString &text, const QString &title, MsgIcon icon) override;
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &defaultText) override;
    QString saveFileName(const QString &title, const QString &proposed, const QString &filter,
                         const QString &selectedFilter = QString()) override;
    QString openFileName(const QString &title, const QString &dir, const QString &filter) override;
    bool printDialog(QPrinter &printer, const QString &title) override;
    bool openWithDesktop(const QString &path) override;

private:
    QWidget *parentWidget() const;
    QWidget *parent_;
    bool unattended_ = false;
};
