/*
 * Carries out the copy command. It resolves --from and --to against the working directory and
 * refuses when both name the same database. It opens the source read-only and the target
 * read-write, then has DatabaseCopy either plan the copy (dry run) or perform it. A name clash in
 * the plan fails the command ahead of any other error; otherwise the totals, a line per copied
 * item and any notes go to the standard output. Every failure is one line on the error stream,
 * with passwords masked and control characters escaped, and returns Failure.
 */
#include "app/CommandLineCopy.h"

#include "common/PrintableText.h"
#include "store/Database.h"
#include "store/DatabaseCopy.h"
#include "store/DatabaseLocation.h"

#include <QFileInfo>
#include <QTextStream>

namespace CommandLineCopy {

namespace {

// Joins a count with the right word: 1 gives "1 test", while 0 and 3 give "0 tests" and "3 tests".
QString counted(qint64 n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// Opens one side (the source only to read); an empty string when it is open, else the reason.
QString open(Database &database, const QString &location, bool mustExist)
{
    // A server address has no file to check; a file source must exist, and neither side may be a
    // directory or other non-file.
    if (!DatabaseLocation::isServer(location)) {
        const QFileInfo info(location);
        if (mustExist && !info.exists())
            return QStringLiteral("no database at %1").arg(DatabaseLocation::display(location));
        if (info.exists() && !info.isFile())
            return QStringLiteral("%1 is not a database file").arg(DatabaseLocation::display(location));
    }
    QString error;
    // mustExist also picks the access, so only the source is opened read-only and only the target
    // can be made or changed.
    if (!database.open(location, &error, mustExist ? Database::Access::ReadOnly : Database::Access::ReadWrite))
        return QStringLiteral("the database %1 could not be opened: %2")
            .arg(DatabaseLocation::display(location), error.simplified());
    return {};
}

} // namespace

int run(const CommandLine::Request &request, const QString &workDir, QTextStream &out, QTextStream &err)
{
    const QString from = DatabaseLocation::resolve(request.copyFrom, workDir);
    const QString to = DatabaseLocation::resolve(request.copyTo, workDir);
    // Flushing the normal output first keeps it ahead of the failure line when both streams reach
    // the same terminal.
    auto fail = [&](const QString &message) {
        out.flush();
        err << QStringLiteral("k7100daq: ") << PrintableText::escaped(DatabaseLocation::maskPasswords(message))
            << QLatin1Char('\n');
        return int(CommandLine::Failure);
    };
    // Equal resolved strings catch two identical servers or file paths; for files, canonical paths
    // also catch links and other spellings of one file, but only when the target exists, since a
    // missing file has no canonical path.
    if (from == to
        || (!DatabaseLocation::isServer(from) && QFileInfo(to).exists()
            && QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath()))
        return fail(QStringLiteral("--from and --to name the same database"));

    Database source;
    if (const QString problem = open(source, from, true); !problem.isEmpty())
        return fail(problem);
    Database target;
    // A dry run into a file that does not exist plans against an empty in-memory database instead,
    // so no file is created.
    if (request.dryRun && !DatabaseLocation::isServer(to) && !QFileInfo::exists(to)) {
        // Nothing is made for a dry run: a new file would receive everything.
        if (const QString problem = open(target, QStringLiteral(":memory:"), false); !problem.isEmpty())
            return fail(problem);
    } else if (const QString problem = open(target, to, false); !problem.isEmpty()) {
        return fail(problem);
    }

    DatabaseCopy::Plan plan;
    QString error;
    // Both calls fill the same plan, so the clash check and the summary below work the same for a
    // dry run and a real copy.
    const bool ok = request.dryRun ? DatabaseCopy::plan(source.connection(), target.connection(), &plan, &error)
                                   : DatabaseCopy::copy(source.connection(), target.connection(), &plan, &error);
    // Checked before ok, so a clash is told by its names even when the call also returned false.
    if (!plan.clashes.isEmpty())
        return fail(
            QStringLiteral("nothing was copied: %1 already in %2: %3")
                .arg(plan.clashes.size() == 1 ? QStringLiteral("this name is") : QStringLiteral("these names are"),
                     DatabaseLocation::display(to), plan.clashes.join(QStringLiteral(", "))));
    if (!ok)
        return fail(QStringLiteral("nothing was copied: ") + error);

    // For example: "Copied 2 tests with 1 reading, and 0 sequences from A to B", followed by one
    // line per item and then the notes.
    out << (request.dryRun ? QStringLiteral("Would copy") : QStringLiteral("Copied"))
        << QStringLiteral(" %1 with %2, and %3 from %4 to %5\n")
               .arg(counted(plan.tests(), "test", "tests"), counted(plan.readings(), "reading", "readings"),
                    counted(plan.sequences(), "sequence", "sequences"), DatabaseLocation::display(from),
                    DatabaseLocation::display(to));
    for (const DatabaseCopy::Item &item : plan.items)
        out << DatabaseCopy::describe(item) << QLatin1Char('\n');
    for (const QString &note : plan.notes)
        out << QStringLiteral("note: ") << note << QLatin1Char('\n');
    return CommandLine::Success;
}

QString helpText()
{
    return QStringLiteral(
        "Usage: k7100daq copy --from DB --to DB [--dry-run]\n\n"
        "Copies every test (with its readings) and every sequence from one database to another: files\n"
        "(K7100.db) and PostgreSQL servers (postgresql://user@host:port/name) in either direction. Names are\n"
        "kept; a test or sequence gets a new id when its id is taken in the target. When a name already\n"
        "exists in the target, nothing is copied and the names are listed. A target file that does not\n"
        "exist is made.\n\nOptions:\n"
        "  --from DB         the database to copy from (it must exist)\n"
        "  --to DB           the database to copy into\n"
        "  --dry-run         list what would be copied, and change nothing\n"
        "  --help            this help\n");
}

} // namespace CommandLineCopy
