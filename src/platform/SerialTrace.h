#pragma once
// The byte trace of the serial line for the service engineer: every byte sent and received, and the ports'
// open, close and error events, written to a text file with millisecond times. Fed by TracingSerialPort;
// one trace serves every port of the program.
//
// The file starts with a few "#" lines (the wall-clock time the trace began and the layout), then one line per
// write, per read chunk and per port event, fields separated by tabs:
//   <ms>  >  <device>  <hex>  <text>      bytes sent
//   <ms>  <  <device>  <hex>  <text>      bytes received
//   <ms>  *  <device>  <event>            "open", "open failed: <reason>", "close", "error: <reason>"
// <ms> is monotonic milliseconds since the trace began; <hex> is two upper-case digits per byte separated by
// blanks; <text> shows printable ASCII as it is and every other byte as ".".
//
// The line must never wait for the disk: lines collect in memory and go to the file at least once a second
// (on a timer, and on any record made a second or more after the last write), when much has collected, and
// at stop. A file that cannot be opened or written turns the trace off with one warning on the k7100.link
// category; the serial line goes on as if there were no trace. Records may come from any thread.
#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QString>

class QTimer;

class SerialTrace : public QObject {
    Q_OBJECT
public:
    static constexpr int FlushIntervalMs = 1000;
    static constexpr qsizetype FlushBytes = 64 * 1024;

    explicit SerialTrace(QObject *parent = nullptr);
    ~SerialTrace() override;

    // Creates (or empties) the file and starts the clock. False, with the trace off and one warning, when the
    // file cannot be opened.
    bool start(const QString &path);
    // Writes what has collected and closes the file.
    void stop();
    bool isActive() const;
    QString path() const { return path_; }

    void sent(const QString &device, const QByteArray &bytes);
    void received(const QString &device, const QByteArray &bytes);
    void event(const QString &device, const QString &what);

    // Writes what has collected now.
    void flush();

    static QString hex(const QByteArray &bytes);
    static QString printable(const QByteArray &bytes);

private:
    void record(const QString &fields);
    void writeLocked();
    void failLocked(const QString &why);

    mutable QMutex mutex_;
    QFile file_;
    QString path_;
    bool active_ = false;
    QByteArray pending_;
    QElapsedTimer clock_;
    qint64 lastWriteMs_ = 0;
    QTimer *timer_ = nullptr;
};
