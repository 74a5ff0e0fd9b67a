#pragma once
// Reads a serial trace file back (layout in platform/SerialTrace.h) so tests can compare it with the bytes
// that really crossed the line. The hex field is decoded on its own, so the text field is checked against it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TraceLine {
    qint64 ms = -1;
    QString direction; // ">", "<" or "*"
    QString device;
    QByteArray bytes; // data lines: the decoded hex
    QString text;     // data lines: the text field; events: the event
};

struct TraceFile {
    QStringList header; // the "#" lines
    QList<TraceLine> lines;
    QStringList malformed; // lines that follow neither layout

    static TraceFile parse(const QByteArray &content)
    {
        TraceFile trace;
        for (const QByteArray &raw : content.split('\n')) {
            if (raw.isEmpty())
                continue;
            const QString line = QString::fromUtf8(raw);
            if (line.startsWith(QLatin1Char('#'))) {
                trace.header << line;
                continue;
            }
            const QStringList f = line.split(QLatin1Char('\t'));
            TraceLine t;
            bool isNumber = false;
            t.ms = f.value(0).toLongLong(&isNumber);
            const bool data = f.size() == 5 && (f[1] == QLatin1String(">") || f[1] == QLatin1String("<"));
            const bool event = f.size() == 4 && f[1] == QLatin1String("*");
            if (!isNumber || !(data || event)) {
                trace.malformed << line;
                continue;
            }
            t.direction = f[1];
            t.device = f[2];
            if (data) {
                t.bytes = QByteArray::fromHex(f[3].toLatin1());
                t.text = f[4];
            } else {
                t.text = f[3];
            }
            trace.lines << t;
        }
        return trace;
    }

    // Every byte of one direction, joined in the order of the file.
    QByteArray joined(const QString &direction) const
    {
        QByteArray all;
        for (const TraceLine &t : lines)
            if (t.direction == direction)
                all += t.bytes;
        return all;
    }

    QStringList events() const
    {
        QStringList all;
        for (const TraceLine &t : lines)
            if (t.direction == QLatin1String("*"))
                all << t.text;
        return all;
    }

    bool timesNonDecreasing() const
    {
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (lines[i].ms < lines[i - 1].ms)
                return false;
        return true;
    }
};
