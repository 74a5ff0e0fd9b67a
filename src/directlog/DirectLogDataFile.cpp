/*
 * Writes the direct-logging data file, opening and closing it for every write. create and append
 * each make a single write. start, record and flush sit above them: whatever the file refuses is
 * kept in waiting_, in order, and everything waiting goes in one write once the file takes it
 * again. restart_ marks waiting text that begins with the header, in which case the file is
 * truncated, not appended to. saveWaiting puts what still waits into a separate recovery file when
 * the run ends.
 */
#include "directlog/DirectLogDataFile.h"

#include "common/NumberText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool writeAll(QFile &file, const QByteArray &bytes, QString *error)
{
    // A short write or a failed flush counts as failure; the file is closed either way, so the
    // next try can open it again.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        file.close();
        return false;
    }
    file.close();
    // Closing flushes once more, so an error can first show up here.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

QString DirectLogDataFile::printForm(double value, int significant)
{
    return NumberText::Str(value, significant) + QLatin1Char(' ');
}

QString DirectLogDataFile::line(qint64 secondsInStep, const QTime &clock, qint64 shearStress, double speedRpm,
                                float viscosity)
{
    const QString comma(QLatin1Char(','));
    // Fields come in the order of header(); the viscosity is a float and gets 7 significant
    // digits, the other numbers 15.
    return printForm(double(secondsInStep)) + comma + clock.toString(QStringLiteral("hh:mm:ss")) + comma
        + printForm(double(shearStress)) + comma + printForm(speedRpm) + comma + printForm(double(viscosity), 7)
        + QStringLiteral("\r\n");
}

QString DirectLogDataFile::pathFor(const QString &workDir, const QString &fileName)
{
    // An empty workDir falls back to the process's current directory, and QDir::filePath keeps an
    // absolute name unchanged; blanks typed around the name are dropped.
    return QDir(workDir.isEmpty() ? QDir::currentPath() : workDir).filePath(fileName.trimmed());
}

bool DirectLogDataFile::create(QString *error)
{
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return writeAll(file, (header() + QStringLiteral("\r\n")).toLatin1(), error);
}

bool DirectLogDataFile::append(const QString &text, QString *error)
{
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The size before writing is the point the file is cut back to if this write fails, so earlier
    // lines stay untouched.
    const qint64 before = file.size();
    if (writeAll(file, text.toLatin1(), error))
        return true;
    // A line written in part would be followed by the whole of it at the next try.
    QFile::resize(path_, before);
    return false;
}

bool DirectLogDataFile::start(QString *error)
{
    // Lines left over from an earlier run are dropped, so each run's queue starts empty.
    waiting_.clear();
    restart_ = false;
    if (create(error))
        return true;
    // When create fails, the header waits and restart_ makes the first successful flush truncate
    // the file and write the header ahead of the readings.
    waiting_ << header() + QStringLiteral("\r\n");
    restart_ = true;
    return false;
}

bool DirectLogDataFile::record(const QString &line, QString *error)
{
    // The new line joins the queue behind any refused lines, so the file gets the lines in the
    // order they were recorded.
    waiting_ << line;
    return flush(error);
}

bool DirectLogDataFile::record(const QStringList &lines, QString *error)
{
    waiting_ << lines;
    return flush(error);
}

bool DirectLogDataFile::flush(QString *error)
{
    if (waiting_.isEmpty())
        return true;
    // Everything waiting goes in one write: either all of it reaches the file or, after a failure,
    // the file is cut back and all of it stays queued.
    const QString text = waiting_.join(QString());
    if (restart_) {
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            if (error)
                *error = file.errorString();
            return false;
        }
        if (!writeAll(file, text.toLatin1(), error)) {
            // The file was truncated for this try, so it is cut back to empty; the header stays
            // queued with restart_ still set.
            QFile::resize(path_, 0);
            return false;
        }
    } else if (!append(text, error)) {
        return false;
    }
    // The queue empties only after a complete write.
    waiting_.clear();
    restart_ = false;
    return true;
}

qsizetype DirectLogDataFile::waitingLines() const
{
    // With restart_ set, the first entry is the header, which is not a reading.
    return waiting_.size() - (restart_ ? 1 : 0);
}

QString DirectLogDataFile::saveWaiting(const QDateTime &when, QString *error)
{
    if (waiting_.isEmpty())
        return {};
    QString text = waiting_.join(QString());
    // When the data file was started it already holds the header, but the recovery file is new, so
    // the header is put in front of the saved lines.
    if (!restart_)
        text.prepend(header() + QStringLiteral("\r\n"));
    const QByteArray bytes = text.toLatin1();
    const QFileInfo info(path_);
    // completeBaseName drops only the last extension ("run.csv" gives "run recovered <time>.txt");
    // a name such as ".txt" has an empty base and keeps its full file name.
    const QString name = QStringLiteral("%1 recovered %2.txt")
                             .arg(info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName(),
                                  when.toString(QStringLiteral("yyyy-MM-dd hhmmss")));
    QStringList problems;
    // Folders are tried in order: the data file's own folder, then home, then the temporary
    // folder; the first one that takes the whole text ends the loop.
    for (const QString &folder : {info.absolutePath(), QDir::homePath(), QDir::tempPath()}) {
        QString path = QDir(folder).filePath(name);
        // An existing file is never overwritten; the folder is skipped and the reason is kept.
        if (QFileInfo::exists(path)) {
            problems << QStringLiteral("%1: a file of that name exists").arg(QDir::toNativeSeparators(path));
            continue;
        }
        QSaveFile file(path);
        // QSaveFile makes the recovery file appear only when it is complete; the queue is cleared
        // only then.
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
            waiting_.clear();
            restart_ = false;
            return path;
        }
        problems << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), file.errorString());
    }
    // Each folder's reason is listed, joined by "; ", so the operator sees why all three failed.
    if (error)
        *error = problems.join(QStringLiteral("; "));
    return {};
}
