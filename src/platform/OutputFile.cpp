#include "platform/OutputFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool failed(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool OutputFile::isSpecial(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

bool OutputFile::writeInPlace(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return failed(error, file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        return failed(error, file.errorString());
    return true;
}

bool OutputFile::write(const QString &path, const QByteArray &bytes, QString *error)
{
    if (QFileInfo(path).isDir())
        return failed(error, QStringLiteral("A folder has that name."));
    if (isSpecial(path))
        return writeInPlace(path, bytes, error);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed(error, reason);
    }
    if (!file.commit())
        return failed(error, file.errorString());
    return true;
}
