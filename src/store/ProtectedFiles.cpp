/*
 * Builds the list of files an output must not overwrite and checks a chosen output against it by
 * the file it resolves to. protectedFiles() pairs each path with the phrase the user sees; of()
 * passes on the paths, clash() returns the phrase of the first one sameFile() matches, and
 * refused() tells the user through Prompts. A relative output and the working-directory files are
 * both resolved against workDir, or the current directory when it is empty.
 */
#include "store/ProtectedFiles.h"

#include "common/SettingsFile.h"
#include "platform/PortMap.h"
#include "platform/Prompts.h"
#include "store/DatabaseLocation.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path pathOf(const QString &path)
{
    // Made absolute first, then handed over as UTF-16 text so names outside ASCII keep their
    // characters.
    return std::filesystem::path(QFileInfo(path).absoluteFilePath().toStdU16String());
}

// One file on the disk: two existing paths name the same file when the file system says so (hard links,
// links through any folder); a path that does not exist yet names the file its folder's real path and its
// name would make.
bool sameFile(const QString &a, const QString &b)
{
    std::error_code ec;
    const std::filesystem::path pa = pathOf(a);
    const std::filesystem::path pb = pathOf(b);
    // Only when both exist can the file system compare identities; an error from equivalent()
    // falls through to the path comparison below.
    if (std::filesystem::exists(pa, ec) && std::filesystem::exists(pb, ec)) {
        const bool same = std::filesystem::equivalent(pa, pb, ec);
        if (!ec)
            return same;
    }
    // weakly_canonical resolves links in the part of the path that exists and normalizes the rest,
    // so a not-yet-written file in a linked folder still matches.
    const std::filesystem::path ca = std::filesystem::weakly_canonical(pa, ec);
    // If canonicalizing fails, the normalized absolute paths are compared as text instead.
    if (ec)
        return pa.lexically_normal() == pb.lexically_normal();
    const std::filesystem::path cb = std::filesystem::weakly_canonical(pb, ec);
    if (ec)
        return pa.lexically_normal() == pb.lexically_normal();
    return ca == cb;
}

struct Protected {
    QString path;
    QString what;
};

QList<Protected> protectedFiles(const QString &databaseLocation, const QString &workDir)
{
    QList<Protected> files;
    // An empty location or a server address adds no database files; only the three
    // working-directory files remain.
    if (!databaseLocation.isEmpty() && !DatabaseLocation::isServer(databaseLocation)) {
        const QString db = QFileInfo(databaseLocation).absoluteFilePath();
        const QString name = QFileInfo(db).fileName();
        files.append({db, QStringLiteral("the database %1").arg(name)});
        // The -wal and -shm paths are the database path plus a suffix, so they follow the database
        // wherever it lives.
        files.append({db + QStringLiteral("-wal"), QStringLiteral("%1-wal, the database's write-ahead log").arg(name)});
        files.append({db + QStringLiteral("-shm"), QStringLiteral("%1-shm, the database's log index").arg(name)});
    }
    const QDir dir(workDir.isEmpty() ? QDir::currentPath() : workDir);
    files.append({dir.absoluteFilePath(SettingsFile::fileName()),
                  QStringLiteral("%1, the program's settings").arg(SettingsFile::fileName())});
    files.append({dir.absoluteFilePath(PortMap::fileName()),
                  QStringLiteral("%1, the program's port list").arg(PortMap::fileName())});
    files.append({dir.absoluteFilePath(DatabaseLocation::fileName()),
                  QStringLiteral("%1, where the program finds its database").arg(DatabaseLocation::fileName())});
    return files;
}

} // namespace

namespace ProtectedFiles {

QStringList of(const QString &databaseLocation, const QString &workDir)
{
    QStringList paths;
    for (const Protected &p : protectedFiles(databaseLocation, workDir))
        paths << p.path;
    return paths;
}

QString clash(const QString &output, const QString &databaseLocation, const QString &workDir)
{
    // No output chosen is no clash.
    if (output.isEmpty())
        return {};
    const QString absolute = QDir(workDir.isEmpty() ? QDir::currentPath() : workDir).absoluteFilePath(output);
    for (const Protected &p : protectedFiles(databaseLocation, workDir))
        if (sameFile(absolute, p.path))
            return p.what;
    return {};
}

QString refusedText(const QString &output, const QString &what)
{
    return QStringLiteral("The file %1 is %2: choose another file.").arg(QDir::toNativeSeparators(output), what);
}

bool refused(Prompts &prompts, const QString &title, const QString &output, const QString &databaseLocation,
             const QString &workDir)
{
    const QString what = clash(output, databaseLocation, workDir);
    if (what.isEmpty())
        return false;
    prompts.message(refusedText(output, what), title, MsgButtons::Ok, MsgIcon::Exclamation);
    return true;
}

} // namespace ProtectedFiles
