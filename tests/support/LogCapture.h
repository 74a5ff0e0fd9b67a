#pragma once
// Collects the messages of one logging category while it lives (other categories go on to the previous
// handler), so a test can count the warnings a component gave.
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

class LogCapture {
public:
    struct Message {
        QtMsgType type;
        QString text;
    };

    explicit LogCapture(const char *category) : category_(category)
    {
        current() = this;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<Message> messages;

    qsizetype count(QtMsgType type) const
    {
        qsizetype n = 0;
        for (const Message &m : messages)
            n += m.type == type ? 1 : 0;
        return n;
    }

private:
    static LogCapture *&current()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        LogCapture *self = current();
        if (self && context.category && QLatin1String(context.category) == QLatin1String(self->category_)) {
            self->messages.append({type, text});
            return;
        }
        if (self && self->previous_)
            self->previous_(type, context, text);
    }

    const char *category_;
    QtMessageHandler previous_ = nullptr;
};
