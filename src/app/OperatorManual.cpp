/*
 * Builds the ordered list of places the manual may be, takes the first that is a regular file, and
 * words the message that names every place looked at when none is.
 */
#include "app/OperatorManual.h"

#include <QDir>
#include <QFileInfo>

namespace OperatorManual {

QStringList candidates(const QString &programDir)
{
    const QDir dir(programDir);
    // cleanPath folds the "..", so a program in /opt/k/bin looks for
    // /opt/k/share/doc/k7100daq/manual/index.html; the source-tree place follows only when the
    // build defines it.
    QStringList out{QDir::cleanPath(dir.filePath(QStringLiteral("../share/doc/k7100daq/manual/index.html")))};
#ifdef K7100_SOURCE_DOCS
    out << QDir::cleanPath(QStringLiteral(K7100_SOURCE_DOCS "/manual/index.html"));
#endif
    return out;
}

QString find(const QString &programDir)
{
    return firstExisting(candidates(programDir));
}

QString firstExisting(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString missingText(const QStringList &lookedAt)
{
    QStringList shown;
    for (const QString &path : lookedAt)
        shown << QDir::toNativeSeparators(path);
    return QStringLiteral("The operator's manual is not installed with this program. It was looked for in:\n%1")
        .arg(shown.join(QLatin1Char('\n')));
}

} // namespace OperatorManual
