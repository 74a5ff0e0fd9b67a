#pragma once
// A whole document written to a file the user named (a report, a workbook, an export). A regular file, or
// one that does not exist yet, is written beside its target and renamed into place, so a failure leaves an
// earlier file as it was and never a half-written one. A device or a pipe ("/dev/null", a FIFO) is written
// as it is and never replaced by a file. Every write, flush and close is checked.
#include <QByteArray>
#include <QString>

class OutputFile {
public:
    // The path exists and is neither a regular file nor a folder (a device, a pipe, a socket).
    static bool isSpecial(const QString &path);
    // Writes the bytes; false with the reason in *error.
    static bool write(const QString &path, const QByteArray &bytes, QString *error);
    // Writes the bytes into a device or pipe as it is; false with the reason in *error.
    static bool writeInPlace(const QString &path, const QByteArray &bytes, QString *error);
};
