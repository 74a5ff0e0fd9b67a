/*
 * Shows the program's prompts with Qt's message box, input, file and print dialogs, each parented
 * to the given widget or else to the window active at that moment. Every method first checks the
 * unattended flag. When it is set, messages and notices become one line on standard error and
 * questions return what defaultAnswer picks for their button set. Input, file, print and desktop
 * calls then return their cancelled result without showing anything. message is messageWithDetails
 * with empty details, so both share one path for building the buttons and mapping the pressed one
 * back to a MsgAnswer.
 */
#include "platform/QtPrompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

#include <cstdio>

QWidget *QtPrompts::parentWidget() const
{
    // The fallback is looked up on each call, so a box opened after the parent was cleared still
    // sits over whatever window is active then.
    return parent_ ? parent_ : QApplication::activeWindow();
}

namespace {

QMessageBox::Icon boxIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    }
    // Reached only when icon holds a value outside the enumerators; the box then shows no icon.
    return QMessageBox::NoIcon;
}

// What the box would offer as its default button. Retry is never taken: the cause is not going to be
// fixed by anyone while the program ends.
MsgAnswer defaultAnswer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel: return MsgAnswer::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return MsgAnswer::Yes;
    // Unlike YesNo, a question whose Yes cannot be undone answers No when nobody is there to
    // choose.
    case MsgButtons::YesNoDefaultNo: return MsgAnswer::No;
    case MsgButtons::RetryCancel: return MsgAnswer::Cancel;
    }
    return MsgAnswer::Cancel;
}

// One line, so that a journal or a log file keeps each message whole.
void writeLine(const QString &title, const QString &text)
{
    // simplified() turns every run of whitespace, line breaks included, into one space and trims
    // the ends, so title "T" and text "a\nb" give "T: a b".
    const QString line = (title + QStringLiteral(": ") + text).simplified();
    // The flush gets the line out at once rather than leaving it in a buffer when the program ends
    // shortly after.
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

void QtPrompts::notify(const QString &text, const QString &title, MsgIcon icon)
{
    if (unattended_) {
        writeLine(title, text);
        return;
    }
    // Allocated on the heap because notify returns at once; WA_DeleteOnClose frees the box when
    // the user closes it, and show() instead of exec() leaves the window behind it working.
    auto *box = new QMessageBox(boxIcon(icon), title, text, QMessageBox::Ok, parentWidget());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

MsgAnswer QtPrompts::message(const QString &text, const QString &title, MsgButtons buttons, MsgIcon icon)
{
    return messageWithDetails(text, title, QString(), buttons, icon);
}

MsgAnswer QtPrompts::messageWithDetails(const QString &text, const QString &title, const QString &details,
                                        MsgButtons buttons, MsgIcon icon)
{
    if (unattended_) {
        // The details follow the text after one space, so the technician's part still reaches the
        // log.
        writeLine(title, details.isEmpty() ? text : text + QLatin1Char(' ') + details);
        return defaultAnswer(buttons);
    }
    QMessageBox box(parentWidget());
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(boxIcon(icon));
    if (!details.isEmpty())
        box.setDetailedText(details);
    // escape is the answer Esc gives: Ok for a lone Ok, No for both yes/no kinds, otherwise the
    // initial Cancel (OkCancel, YesNoCancel, RetryCancel).
    QMessageBox::StandardButtons std;
    QMessageBox::StandardButton escape = QMessageBox::Cancel;
    switch (buttons) {
    case MsgButtons::Ok:
        std = QMessageBox::Ok;
        escape = QMessageBox::Ok;
        break;
    case MsgButtons::OkCancel: std = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoDefaultNo:
        std = QMessageBox::Yes | QMessageBox::No;
        escape = QMessageBox::No;
        break;
    case MsgButtons::YesNoCancel: std = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case MsgButtons::RetryCancel: std = QMessageBox::Retry | QMessageBox::Cancel; break;
    }
    box.setStandardButtons(std);
    box.setEscapeButton(escape);
    if (buttons == MsgButtons::YesNoDefaultNo)
        box.setDefaultButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Ok: return MsgAnswer::Ok;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Retry: return MsgAnswer::Retry;
    // Cancel, Esc and closing through the frame land here and are reported per button set,
    // matching the escape buttons chosen above: Ok, No for the yes/no kinds, else Cancel.
    default:
        return buttons == MsgButtons::Ok                                            ? MsgAnswer::Ok
            : buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoDefaultNo ? MsgAnswer::No
                                                                                    : MsgAnswer::Cancel;
    }
}

std::optional<QString> QtPrompts::input(const QString &prompt, const QString &title, const QString &defaultText)
{
    if (unattended_)
        return std::nullopt;
    bool ok = false;
    // ok is false only on cancel, so an accepted empty text comes back as an empty string, not
    // nullopt.
    const QString text = QInputDialog::getText(parentWidget(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtPrompts::saveFileName(const QString &title, const QString &proposed, const QString &filter,
                                const QString &selectedFilter)
{
    if (unattended_)
        return {};
    // The dialog writes the chosen filter back through the pointer, so it gets a copy; nullptr
    // when empty leaves Qt starting on the first filter entry.
    QString selected = selectedFilter;
    return QFileDialog::getSaveFileName(parentWidget(), title, proposed, filter,
                                        selected.isEmpty() ? nullptr : &selected);
}

QString QtPrompts::openFileName(const QString &title, const QString &dir, const QString &filter)
{
    if (unattended_)
        return {};
    return QFileDialog::getOpenFileName(parentWidget(), title, dir, filter);
}

bool QtPrompts::printDialog(QPrinter &printer, const QString &title)
{
    if (unattended_)
        return false;
    QPrintDialog dialog(&printer, parentWidget());
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    // On acceptance the printer holds the settings chosen in the dialog.
    return dialog.exec() == QDialog::Accepted;
}

bool QtPrompts::openWithDesktop(const QString &path)
{
    if (unattended_)
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
