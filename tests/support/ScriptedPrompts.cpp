/*
 * Implements the scripted Prompts double: every prompt goes through record(), which stores it
 * before the test's onPrompt hook runs, and answers are popped from the front of the scripted
 * queues. Save and open file dialogs both draw from one queue, fileAnswers.
 */
#include "tests/support/ScriptedPrompts.h"

void ScriptedPrompts::record(const PromptRecord &r)
{
    records.append(r);
    // The record is already in records when the hook runs, so the hook can inspect the current
    // prompt through lastMessage() or records.
    if (onPrompt)
        onPrompt(r);
}

QStringList ScriptedPrompts::messageTexts() const
{
    QStringList out;
    for (const auto &r : records)
        if (r.kind == PromptRecord::Message)
            out << r.text;
    return out;
}

QStringList ScriptedPrompts::noticeTexts() const
{
    QStringList out;
    for (const auto &r : records)
        if (r.kind == PromptRecord::Notice)
            out << r.text;
    return out;
}

void ScriptedPrompts::notify(const QString &text, const QString &title, MsgIcon icon)
{
    record({PromptRecord::Notice, text, title, MsgButtons::Ok, icon});
}

// Searches from the end, ignoring notices, inputs and dialogs recorded later.
const PromptRecord *ScriptedPrompts::lastMessage() const
{
    for (auto it = records.crbegin(); it != records.crend(); ++it)
        if (it->kind == PromptRecord::Message)
            return &*it;
    return nullptr;
}

MsgAnswer ScriptedPrompts::message(const QString &text, const QString &title, MsgButtons buttons, MsgIcon icon)
{
    return messageWithDetails(text, title, QString(), buttons, icon);
}

MsgAnswer ScriptedPrompts::messageWithDetails(const QString &text, const QString &title, const QString &details,
                                              MsgButtons buttons, MsgIcon icon)
{
    record({PromptRecord::Message, text, title, buttons, icon, details});
    // A scripted answer is returned as is, even if it matches none of the box's buttons.
    if (!messageAnswers.empty()) {
        const MsgAnswer a = messageAnswers.front();
        messageAnswers.pop_front();
        return a;
    }
    switch (buttons) {
    case MsgButtons::YesNo:
    // Answers Yes by default even for YesNoDefaultNo.
    case MsgButtons::YesNoDefaultNo:
    case MsgButtons::YesNoCancel: return MsgAnswer::Yes;
    case MsgButtons::RetryCancel: return MsgAnswer::Retry;
    default: return MsgAnswer::Ok;
    }
}

std::optional<QString> ScriptedPrompts::input(const QString &prompt, const QString &title, const QString &)
{
    // The default text is ignored; an empty queue means Cancel.
    record({PromptRecord::Input, prompt, title});
    if (inputAnswers.empty())
        return std::nullopt;
    auto a = inputAnswers.front();
    inputAnswers.pop_front();
    return a;
}

QString ScriptedPrompts::saveFileName(const QString &title, const QString &proposed, const QString &, const QString &)
{
    record({PromptRecord::SaveFile, proposed, title});
    if (fileAnswers.empty())
        return {};
    // Shared with openFileName(), so a test scripts save and open answers in the order the dialogs
    // appear.
    QString a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

QString ScriptedPrompts::openFileName(const QString &title, const QString &dir, const QString &)
{
    record({PromptRecord::OpenFile, dir, title});
    if (fileAnswers.empty())
        return {};
    QString a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

bool ScriptedPrompts::printDialog(QPrinter &printer, const QString &title)
{
    record({PromptRecord::Print, {}, title});
    // The print prompt is recorded even when it is cancelled, which happens when no PDF path is
    // set or no router is installed.
    if (printPdfPath.isEmpty() || !routePrinterToPdf)
        return false;
    routePrinterToPdf(printer, printPdfPath);
    return true;
}

bool ScriptedPrompts::openWithDesktop(const QString &path)
{
    record({PromptRecord::OpenDesktop, path, {}});
    return desktopOpens;
}
