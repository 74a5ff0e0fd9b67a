#pragma once
// A folder whose files the process may read but not change, for real: as root (who may write any file
// whatever its mode) a read-only bind mount of a writable folder; otherwise the folder and its files
// without write permission. Undone when it goes. The files are put into source() first, then read and
// refused through path().
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class ReadOnlyFolder {
public:
    // `base`: a writable scratch folder; source() and path() are made in it.
    explicit ReadOnlyFolder(const QString &base)
        : source_(QDir(base).filePath(QStringLiteral("archive"))), path_(QDir(base).filePath(QStringLiteral("share")))
    {
        QDir().mkpath(source_);
        QDir().mkpath(path_);
    }
    ~ReadOnlyFolder() { release(); }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    QString source() const { return source_; }
    QString path() const { return path_; }
    QString file(const QString &name) const { return QDir(path_).filePath(name); }

    // Makes path() show source()'s files, read-only. False when neither way works here.
    bool seal()
    {
        const QByteArray from = source_.toLocal8Bit();
        const QByteArray to = path_.toLocal8Bit();
        if (geteuid() == 0) {
            if (mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0)
                return false;
            mounted_ = true;
            return mount(nullptr, to.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        }
        QDir().rmdir(path_);
        if (!QFile::rename(source_, path_))
            return false;
        for (const QString &name : QDir(path_).entryList(QDir::Files))
            chmod(QFile::encodeName(file(name)).constData(), 0444);
        chmod(to.constData(), 0555);
        return true;
    }

private:
    void release()
    {
        if (mounted_)
            umount2(path_.toLocal8Bit().constData(), MNT_DETACH);
        else
            chmod(path_.toLocal8Bit().constData(), 0755);
        mounted_ = false;
    }

    QString source_;
    QString path_;
    bool mounted_ = false;
};
