/*
 * Keeps a tab-separated log of serial traffic in a file. sent, received and event each format one
 * line and pass it to record, which stamps it with milliseconds since start and appends it to a
 * pending buffer under the mutex. The buffer goes to the file when a record finds FlushIntervalMs
 * passed since the last write or FlushBytes collected, when the timer fires, and on stop. A short
 * write turns the trace off while the serial line goes on. The mutex lets lines come from other
 * threads; the timer is started and stopped only from the object's own thread.
 */
#include "platform/SerialTrace.h"

#include "platform/LogCategories.h"

#include <QMutexLocker>
#include <QThread>
#include <QTimer>

SerialTrace::SerialTrace(QObject *parent) : QObject(parent)
{
    timer_ = new QTimer(this);
    timer_->setInterval(FlushIntervalMs);
    connect(timer_, &QTimer::timeout, this, &SerialTrace::flush);
}

SerialTrace::~SerialTrace()
{
    stop();
}

bool SerialTrace::start(const QString &path)
{
    // Starting again first ends a running trace, writing its pending lines to the old file.
    stop();
    QMutexLocker lock(&mutex_);
    path_ = path;
    file_.setFileName(path);
    // Unbuffered: the lines are collected here already, and a full disk must show in write() at once.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text | QIODevice::Unbuffered)) {
        qCWarning(lcLink).noquote() << "The serial trace" << path << "cannot be written:" << file_.errorString()
                                    << "- no trace is kept.";
        return false;
    }
    active_ = true;
    clock_.start();
    // Zero matches the clock just started, so the first record's interval check counts from the
    // start.
    lastWriteMs_ = 0;
    const QDateTime began = QDateTime::currentDateTime();
    // The header is only queued here; it reaches the file with the first write.
    pending_ = QStringLiteral("# K7100 serial trace, begun %1 (%2)\n"
                              "# ms since then <tab> > sent, < received, * port event <tab> device <tab> "
                              "bytes as hex <tab> bytes as text (other than printable ASCII as .)\n")
                   .arg(began.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), began.timeZoneAbbreviation())
                   .toUtf8();
    lock.unlock();
    qCInfo(lcLink).noquote() << "Serial trace started:" << path;
    // From another thread the timer stays idle and the size and interval checks in record alone
    // write the lines.
    if (thread() == QThread::currentThread())
        timer_->start();
    return true;
}

void SerialTrace::stop()
{
    if (thread() == QThread::currentThread())
        timer_->stop();
    QMutexLocker lock(&mutex_);
    if (!active_)
        return;
    // If this last write fails, failLocked has already closed the file; closing it again does
    // nothing.
    writeLocked();
    active_ = false;
    file_.close();
}

bool SerialTrace::isActive() const
{
    QMutexLocker lock(&mutex_);
    return active_;
}

void SerialTrace::sent(const QString &device, const QByteArray &bytes)
{
    record(QStringLiteral(">\t%1\t%2\t%3").arg(device, hex(bytes), printable(bytes)));
}

void SerialTrace::received(const QString &device, const QByteArray &bytes)
{
    record(QStringLiteral("<\t%1\t%2\t%3").arg(device, hex(bytes), printable(bytes)));
}

void SerialTrace::event(const QString &device, const QString &what)
{
    // A system's reason may hold a line break; one event stays one line.
    QString oneLine = what;
    // A reason "Device gone\r\n" becomes "Device gone" followed by two spaces.
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    record(QStringLiteral("*\t%1\t%2").arg(device, oneLine));
}

void SerialTrace::record(const QString &fields)
{
    QMutexLocker lock(&mutex_);
    if (!active_)
        return;
    const qint64 ms = clock_.elapsed();
    pending_ += QByteArray::number(ms);
    pending_ += '\t';
    pending_ += fields.toUtf8();
    pending_ += '\n';
    // The timer cannot fire while a command holds the interface thread; records themselves keep the promise.
    if (ms - lastWriteMs_ >= FlushIntervalMs || pending_.size() >= FlushBytes)
        writeLocked();
}

void SerialTrace::flush()
{
    QMutexLocker lock(&mutex_);
    if (active_)
        writeLocked();
}

void SerialTrace::writeLocked()
{
    // Stamped even when nothing is pending, so each flush restarts the interval that record
    // measures.
    lastWriteMs_ = clock_.elapsed();
    if (pending_.isEmpty())
        return;
    const qint64 written = file_.write(pending_);
    // With the file unbuffered, a full disk shows here as a count short of pending_.size().
    if (written != pending_.size()) {
        failLocked(file_.errorString());
        return;
    }
    pending_.clear();
}

void SerialTrace::failLocked(const QString &why)
{
    active_ = false;
    // The unwritten lines are dropped, and record ignores every further line until start is called
    // again.
    pending_.clear();
    file_.close();
    qCWarning(lcLink).noquote() << "The serial trace" << path_ << "could not be written:" << why
                                << "- the trace is off; the serial line goes on.";
}

QString SerialTrace::hex(const QByteArray &bytes)
{
    // Bytes 0x1b and 0x41 give "1B 41".
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString SerialTrace::printable(const QByteArray &bytes)
{
    // Each byte maps to one character, so "A\r" gives "A.".
    QString text(bytes.size(), QLatin1Char('.'));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7f)
            text[i] = QLatin1Char(char(c));
    }
    return text;
}
