/*
 * Parses and runs the program's command-line commands, which read a stored database and print or
 * write reports instead of starting the windows. main calls parse, which turns the argument list
 * into a Request or a usage error, and then run, which opens the database read-only, loads the
 * named tests and prints text or JSON or writes the requested files. Copy, audit, deleted and
 * restore are handed to CommandLineCopy and CommandLineRecords before any database is opened here.
 * The helpers below report failure by throwing CommandFailure, which only run catches and turns
 * into one line on the error stream. The bytes of every output are made before writeAll writes any
 * of them.
 */
#include "app/CommandLine.h"

#include "app/CommandLineCopy.h"
#include "app/CommandLineRecords.h"

#include "common/PrintableText.h"
#include "common/ProgramInfo.h"
#include "common/ProgramState.h"
#include "common/SettingsFile.h"
#include "platform/OutputFile.h"
#include "platform/WorkbookModel.h"
#include "platform/XlsxWriter.h"
#include "reports/ReportFiles.h"
#include "reports/ReportSource.h"
#include "reports/RheologySheet.h"
#include "reports/TestComparison.h"
#include "results/RheologyProfileTable.h"
#include "sequence/ExampleSequence.h"
#include "store/Database.h"
#include "store/DatabaseLocation.h"
#include "store/ProtectedFiles.h"
#include "store/SampleTime.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace {

// Prefixes every error line, and forms the "see ... --help" hint that main prints after a usage
// error.
const QString kProgram = QStringLiteral("k7100daq");

// Pairs an option's spelling with the report kind it asks for; parse decides which kinds each
// command accepts.
struct OutputOption {
    const char *option;
    CommandLine::Output kind;
};
// parse scans this table only after an option has matched none of the named options, so these
// spellings are the last ones tried.
const OutputOption kOutputs[] = {
    {"--detail", CommandLine::Output::Detail}, {"--brief", CommandLine::Output::Brief},
    {"--text", CommandLine::Output::Text},     {"--pdf", CommandLine::Output::Pdf},
    {"--csv", CommandLine::Output::Csv},       {"--xlsx", CommandLine::Output::Xlsx},
};

// The match is exact and case-sensitive. "help" and the help options are not command names here;
// parse and isCommand test for them separately, and an empty result lets callers treat an unknown
// word as a usage error.
std::optional<CommandLine::Command> commandNamed(const QString &name)
{
    if (name == QLatin1String("list"))
        return CommandLine::Command::List;
    if (name == QLatin1String("export"))
        return CommandLine::Command::Export;
    if (name == QLatin1String("rheology"))
        return CommandLine::Command::Rheology;
    if (name == QLatin1String("copy"))
        return CommandLine::Command::Copy;
    if (name == QLatin1String("compare"))
        return CommandLine::Command::Compare;
    if (name == QLatin1String("audit"))
        return CommandLine::Command::Audit;
    if (name == QLatin1String("deleted"))
        return CommandLine::Command::Deleted;
    if (name == QLatin1String("restore"))
        return CommandLine::Command::Restore;
    return std::nullopt;
}

bool isHelpOption(const QString &a)
{
    return a == QLatin1String("--help") || a == QLatin1String("-h");
}

// A field of a tab-separated line: tabs and line breaks inside it become blanks, other control characters
// are escaped.
QString field(QString text)
{
    // For example "a\tb" becomes "a b", so a stored name cannot add a column or a line to the list
    // output.
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return PrintableText::escaped(text);
}

// Carries one message meant for the user; it is thrown anywhere below run and caught only in run.
class CommandFailure {
public:
    explicit CommandFailure(QString message) : message_(std::move(message)) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

// Where a command opens its database: --database (a file path or a server's URI), else the database the
// windows use (database.txt, else K7100.db in the working directory). The commands only read: a database
// file is neither created nor converted, and a missing or empty one is refused. A server's empty database
// gets its tables and the example sequence, as the windows' first start would give it.
void openDatabase(const QString &location, const QString &workDir, Database &database)
{
    // Only forWindows is given the error string, so its message is the one an empty path reports.
    QString error;
    const QString path = location.isEmpty() ? DatabaseLocation::forWindows(workDir, &error)
                                            : DatabaseLocation::resolve(location, workDir);
    if (path.isEmpty())
        throw CommandFailure(error);
    if (!DatabaseLocation::isServer(path)) {
        const QFileInfo info(path);
        // A zero-byte file is reported as no database, the same as a missing one.
        if (!info.exists() || (info.isFile() && info.size() == 0))
            throw CommandFailure(QStringLiteral("no database at %1").arg(DatabaseLocation::display(path)));
        // The path exists but is not a regular file, for example a directory.
        if (!info.isFile())
            throw CommandFailure(QStringLiteral("%1 is not a database file").arg(DatabaseLocation::display(path)));
    }
    if (!database.open(path, &error, Database::Access::ReadOnly))
        throw CommandFailure(QStringLiteral("the database %1 could not be opened: %2")
                                 .arg(DatabaseLocation::display(path), error.simplified()));
    // The example sequence is only a convenience, so any exception it throws is swallowed and the
    // command goes on.
    if (database.wasCreated()) {
        try {
            ExampleSequence::create(database.connection());
        } catch (const std::exception &) {
            // The tests and sequences stored later do not need it; the setup screen works without it.
        }
    }
}

int unitSystemOf(const CommandLine::Request &request, const QString &workDir)
{
    if (request.unitSystem)
        return *request.unitSystem;
    // The command-line choice wins; otherwise the settings file in workDir decides, and any stored
    // value other than UnitsSI gives UnitsEI.
    return SettingsFile::read(QDir(workDir).filePath(SettingsFile::fileName())).unitSystem == UnitsSI ? UnitsSI
                                                                                                      : UnitsEI;
}

ReportSource loadTest(const Database &database, const QString &name, int unitSystem)
{
    QString error;
    // An empty result comes with the reason in error, and the database's display form is appended
    // so the message says where the test was looked for.
    auto source = ReportSource::load(database.connection(), name, unitSystem, &error);
    if (!source)
        throw CommandFailure(error + QStringLiteral(" in ") + DatabaseLocation::display(database.path()));
    return std::move(*source);
}

void list(const Database &database, QTextStream &out)
{
    QSqlQuery q(database.connection());
    q.setForwardOnly(true);
    // Tests come in id order, and the fifth column counts each test's TestResult rows, giving 0
    // for a test without readings.
    if (!q.exec(QStringLiteral("SELECT r.TestId, r.TestName, r.MudId, r.SampleTime, "
                               "(SELECT count(*) FROM TestResult t WHERE t.TestId = r.TestId) "
                               "FROM RelatedInfo r ORDER BY r.TestId")))
        throw CommandFailure(QStringLiteral("the tests could not be read: ") + q.lastError().text().simplified());
    // All lines are collected first and written only after the whole result has been read, so a
    // failure part-way prints no partial list.
    QString text;
    while (q.next()) {
        text += QStringList{q.value(0).toString(), field(q.value(1).toString()), field(q.value(2).toString()),
                            field(SampleTime::displayStored(q.value(3))), q.value(4).toString()}
                    .join(QLatin1Char('\t'))
            + QLatin1Char('\n');
    }
    // next() returns false on an error as well as at the end, so only lastError tells a read
    // failure from a complete result.
    if (q.lastError().isValid())
        throw CommandFailure(QStringLiteral("the tests could not be read: ") + q.lastError().text().simplified());
    out << text;
}

QByteArray workbookBytes(const WorkbookModel &book)
{
    // XlsxWriter writes to a path, so the workbook is written into a temporary directory and read
    // back as bytes. QTemporaryDir removes the directory and its file when it goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    QString reason;
    if (!dir.isValid() || !XlsxWriter::write(book, path, &reason))
        throw CommandFailure(QStringLiteral("the workbook could not be made: ") + reason);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CommandFailure(QStringLiteral("the workbook could not be made: ") + file.errorString());
    return file.readAll();
}

QByteArray contentOf(CommandLine::Output kind, const ReportSource &source, const CommandLine::PdfWriter &pdf)
{
    // Xlsx never arrives here from export, because parse refuses --xlsx for that command; the
    // empty result only closes the switch.
    switch (kind) {
    case CommandLine::Output::Detail: return workbookBytes(ReportFiles::detailWorkbook(source));
    case CommandLine::Output::Brief: return workbookBytes(ReportFiles::briefWorkbook(source));
    case CommandLine::Output::Text: return ReportFiles::textReport(source);
    case CommandLine::Output::Csv: return ReportFiles::csv(source);
    case CommandLine::Output::Pdf: {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // This default reason stands when no PDF function is set; a function that is set may
        // replace it with its own.
        QString reason = QStringLiteral("this build cannot draw PDF reports");
        if (!pdf.report || !pdf.report(source, buffer, &reason))
            throw CommandFailure(QStringLiteral("the PDF report could not be made: ") + reason);
        return buffer.data();
    }
    case CommandLine::Output::Xlsx: break;
    }
    return {};
}

QByteArray comparisonContent(CommandLine::Output kind, const TestComparison &comparison,
                             const CommandLine::PdfWriter &pdf)
{
    // parse lets compare take only Pdf and Xlsx, so every kind that is not Xlsx is drawn as the
    // PDF page.
    if (kind == CommandLine::Output::Xlsx)
        return workbookBytes(RheologySheet::comparisonWorkbook(comparison));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString reason = QStringLiteral("this build cannot draw PDF reports");
    if (!pdf.comparison || !pdf.comparison(comparison, buffer, &reason))
        throw CommandFailure(QStringLiteral("the PDF page could not be made: ") + reason);
    return buffer.data();
}

TestComparison loadComparison(const Database &database, const CommandLine::Request &request, int unitSystem)
{
    QString error;
    // request.run is passed on unchanged; left unset, the help text promises each test's first
    // flow-curve run.
    auto comparison = TestComparison::load(database.connection(), request.testNames, unitSystem, request.run, &error);
    if (!comparison)
        throw CommandFailure(error + QStringLiteral(" in ") + DatabaseLocation::display(database.path()));
    return std::move(*comparison);
}

// An output aimed at the database or one of the program's own files is refused before anything is made.
void refuseProtectedOutputs(const CommandLine::Request &request, const QString &databaseLocation,
                            const QString &workDir)
{
    // "-" names no file and is skipped. This runs before any test is loaded, so a clash fails the
    // command with nothing made.
    for (const auto &[kind, path] : request.outputs) {
        if (path == CommandLine::standardOutput())
            continue;
        const QString what = ProtectedFiles::clash(path, databaseLocation, workDir);
        if (!what.isEmpty())
            throw CommandFailure(QStringLiteral("the output file %1 is %2; nothing was written")
                                     .arg(QDir::toNativeSeparators(path), what));
    }
}

// Marked noreturn so it can stand in for a throw, for example at the end of a branch in writeAll.
[[noreturn]] void notWritten(const QString &path, const QString &reason)
{
    throw CommandFailure(QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(path), reason));
}

void writeToStandardOutput(QTextStream &out, const QByteArray &bytes)
{
    // The stream is flushed first so that text already queued in it reaches the device before the
    // raw bytes written past it.
    out.flush();
    QIODevice *device = out.device();
    // A stream with no device is one built on a string; the bytes are decoded as UTF-8 and
    // appended as text.
    if (!device) {
        out << QString::fromUtf8(bytes);
        return;
    }
    auto *file = qobject_cast<QFileDevice *>(device);
    // The bytes bypass the stream's encoding. A short write, or a file device that fails to flush,
    // counts as failure.
    if (device->write(bytes) != bytes.size() || (file && !file->flush()))
        throw CommandFailure(QStringLiteral("the standard output could not be written: ") + device->errorString());
}

QString outputPath(const QString &path, const QString &workDir)
{
    // A relative path is resolved against workDir rather than the process's current directory, and
    // "-" is kept as the standard-output marker.
    return path == CommandLine::standardOutput() ? path : QDir(workDir).absoluteFilePath(path);
}

// Everything has been made; now every regular file is written beside its target; then devices, pipes and
// the standard output get theirs; only when all are written are the regular files renamed into place (a
// failure before leaves none of them, nor a half-written one).
void writeAll(const std::vector<std::pair<QString, QByteArray>> &contents, QTextStream &out)
{
    // Each QSaveFile writes to a temporary file beside its target. One destroyed without commit
    // leaves its target untouched, so a throw in any loop below replaces no regular file.
    std::vector<std::unique_ptr<QSaveFile>> files;
    std::vector<std::pair<QString, QByteArray>> direct;
    for (const auto &[path, bytes] : contents) {
        // OutputFile::isSpecial picks out outputs that are written in place rather than through a
        // rename, as the help text says of devices and pipes.
        if (path == CommandLine::standardOutput() || OutputFile::isSpecial(path)) {
            direct.emplace_back(path, bytes);
            continue;
        }
        auto file = std::make_unique<QSaveFile>(path);
        if (!file->open(QIODevice::WriteOnly) || file->write(bytes) != bytes.size())
            notWritten(path, file->errorString());
        files.push_back(std::move(file));
    }
    // For "--csv - --pdf r.pdf", the PDF bytes are already in r.pdf's temporary file, the CSV goes
    // to the standard output here, and only then is r.pdf renamed into place.
    for (const auto &[path, bytes] : direct) {
        if (path == CommandLine::standardOutput())
            writeToStandardOutput(out, bytes);
        else if (QString reason; !OutputFile::writeInPlace(path, bytes, &reason))
            notWritten(path, reason);
    }
    for (auto &file : files) {
        // commit renames the temporary file over the target; an earlier commit that succeeded is
        // not undone when a later one fails.
        if (!file->commit())
            throw CommandFailure(QStringLiteral("%1 could not be written: %2")
                                     .arg(QDir::toNativeSeparators(file->fileName()), file->errorString()));
    }
}

void exportFiles(const CommandLine::Request &request, const ReportSource &source, const QString &workDir,
                 const CommandLine::PdfWriter &pdf, QTextStream &out)
{
    // Every output is made before anything is written, so a failure in making one of them, for
    // example the PDF, leaves no file written.
    std::vector<std::pair<QString, QByteArray>> contents;
    for (const auto &[kind, path] : request.outputs)
        contents.emplace_back(outputPath(path, workDir), contentOf(kind, source, pdf));
    writeAll(contents, out);
}

void compareFiles(const CommandLine::Request &request, const TestComparison &comparison, const QString &workDir,
                  const CommandLine::PdfWriter &pdf, QTextStream &out)
{
    std::vector<std::pair<QString, QByteArray>> contents;
    for (const auto &[kind, path] : request.outputs)
        contents.emplace_back(outputPath(path, workDir), comparisonContent(kind, comparison, pdf));
    writeAll(contents, out);
}

} // namespace

// The first argument decides between the commands and the windows; an empty list means the
// windows.
bool CommandLine::isCommand(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return false;
    // The windows take options only ("/debug", Qt's "-platform ..."): a first word that is no option is a
    // command, known or not, and an unknown one is a usage error rather than a start of the windows.
    const QString &first = arguments.first();
    // For example "/debug" and "-platform" give false, while "export", "--help", "help" and an
    // unknown word such as "lst" give true; the unknown word then fails in parse. An empty first
    // word gives false.
    return commandNamed(first) || isHelpOption(first) || first == QLatin1String("help")
        || (!first.isEmpty() && !first.startsWith(QLatin1Char('-')) && !first.startsWith(QLatin1Char('/')));
}

CommandLine::Parsed CommandLine::parse(const QStringList &arguments)
{
    // On a usage error parsed.request stays empty and usageError holds the message.
    Parsed parsed;
    // Sets the message and returns a copy of parsed, so each error path is a single return.
    auto usage = [&](const QString &message) {
        parsed.usageError = message;
        return parsed;
    };
    Request request;
    if (arguments.isEmpty())
        return usage(QStringLiteral("no command given"));
    const QString &first = arguments.first();
    // Help takes at most one topic, and it must be a command name. Only the second argument is
    // checked, so in "help export foo" the "foo" is ignored.
    if (isHelpOption(first) || first == QLatin1String("help")) {
        request.command = Command::Help;
        if (arguments.size() > 1) {
            if (!commandNamed(arguments.at(1)))
                return usage(QStringLiteral("no command named \"%1\"").arg(arguments.at(1)));
            request.helpTopic = arguments.at(1);
        }
        parsed.request = request;
        return parsed;
    }
    const auto command = commandNamed(first);
    if (!command)
        return usage(
            QStringLiteral("no command named \"%1\"; the commands are list, export, rheology, compare, copy, audit, "
                           "deleted and restore")
                .arg(first));
    request.command = *command;

    QStringList positional;
    bool optionsEnded = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // Words without a leading dash, every word after "--", and a lone "-" are positional, that
        // is test names. So in "export -- --x" the "--x" is a test name.
        if (optionsEnded || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            positional << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // A help option anywhere after the command returns that command's help at once, without
        // checking the words after it. An option before it that fails still ends parsing with a
        // usage error.
        if (isHelpOption(a)) {
            Request help;
            help.command = Command::Help;
            help.helpTopic = first;
            parsed.request = help;
            return parsed;
        }
        // "--option value" or "--option=value".
        QString name = a;
        std::optional<QString> inlineValue;
        // The split is at the first "=", so "--pdf=a=b.pdf" gives the name "--pdf" and the value
        // "a=b.pdf".
        if (const qsizetype eq = a.indexOf(QLatin1Char('=')); eq > 0) {
            name = a.left(eq);
            inlineValue = a.mid(eq + 1);
        }
        // An empty inline value counts as none. Otherwise the next argument is consumed even when
        // it starts with a dash, so "--from -" takes "-".
        auto value = [&]() -> std::optional<QString> {
            if (inlineValue)
                return inlineValue->isEmpty() ? std::nullopt : inlineValue;
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments.at(++i);
        };
        // Flag options refuse any inline value. "--json=yes" fails here, falls through to the
        // output branch, and is reported as "rheology does not take --json".
        auto flag = [&](bool allowed) { return allowed && !inlineValue; };

        // Each option is accepted only with the commands it belongs to. Any other pairing falls
        // through to the final branch, which reports that the command does not take it.
        if ((name == QLatin1String("--from") || name == QLatin1String("--to")) && request.command == Command::Copy) {
            const auto v = value();
            if (!v)
                return usage(QStringLiteral("%1 needs a file or an address").arg(name));
            (name == QLatin1String("--from") ? request.copyFrom : request.copyTo) = *v;
        } else if (name == QLatin1String("--dry-run") && flag(request.command == Command::Copy)) {
            request.dryRun = true;
        } else if (name == QLatin1String("--database") && request.command != Command::Copy) {
            const auto v = value();
            if (!v)
                return usage(QStringLiteral("--database needs a file or an address"));
            request.database = *v;
        } else if (name == QLatin1String("--since") && request.command == Command::Audit) {
            const auto v = value();
            if (!v)
                return usage(QStringLiteral("--since needs a date"));
            request.since = *v;
        } else if (name == QLatin1String("--as") && request.command == Command::Restore) {
            const auto v = value();
            if (!v || v->trimmed().isEmpty())
                return usage(QStringLiteral("--as needs the new name"));
            request.restoreAs = *v;
        } else if ((name == QLatin1String("--si") || name == QLatin1String("--ei"))
                   && flag(request.command == Command::Export || request.command == Command::Rheology
                           || request.command == Command::Compare)) {
            const int units = name == QLatin1String("--si") ? UnitsSI : UnitsEI;
            // Repeating the same unit option is accepted; giving both, as in "--si --ei", is
            // refused.
            if (request.unitSystem && *request.unitSystem != units)
                return usage(QStringLiteral("--si and --ei exclude each other"));
            request.unitSystem = units;
        } else if (name == QLatin1String("--json")
                   && flag(request.command == Command::Rheology || request.command == Command::Compare
                           || request.command == Command::Audit)) {
            request.json = true;
        } else if (name == QLatin1String("--run") && request.command == Command::Compare) {
            const auto v = value();
            bool ok = false;
            // "--run 0", "--run -2" and "--run x" are all refused; a repeated --run keeps the last
            // value.
            const int number = v ? v->toInt(&ok) : 0;
            if (!ok || number < 1)
                return usage(QStringLiteral("--run needs a run number from 1"));
            request.run = number;
        } else {
            std::optional<Output> output;
            for (const OutputOption &o : kOutputs)
                if (name == QLatin1String(o.option))
                    output = o.kind;
            // Export takes every report kind except Xlsx, and compare takes only Pdf and Xlsx.
            // Other commands take none, and an unknown name leaves output empty, which the check
            // below catches.
            const bool takes = request.command == Command::Export
                ? output != Output::Xlsx
                : request.command == Command::Compare && (output == Output::Pdf || output == Output::Xlsx);
            if (!output || !takes)
                return usage(QStringLiteral("%1 does not take %2").arg(first, name));
            const auto v = value();
            if (!v)
                return usage(QStringLiteral("%1 needs a file").arg(name));
            // Only the text and CSV reports may go to "-"; the workbooks and the PDF need a real
            // file.
            if (*v == standardOutput() && *output != Output::Csv && *output != Output::Text)
                return usage(QStringLiteral("%1 cannot write to the standard output; give a file").arg(name));
            // Paths are compared as QFileInfo resolves them, so "a.txt" and "./a.txt" clash, and
            // so does "--text - --csv -".
            for (const auto &[kind, path] : request.outputs)
                if (QFileInfo(path).absoluteFilePath() == QFileInfo(*v).absoluteFilePath())
                    return usage(QStringLiteral("the file %1 is given twice").arg(*v));
            request.outputs.emplace_back(*output, *v);
        }
    }

    // Once every word is read, the positional words are checked against what each command needs.
    if (request.command == Command::Copy) {
        if (!positional.isEmpty())
            return usage(QStringLiteral("copy takes no test name"));
        if (request.copyFrom.isEmpty() || request.copyTo.isEmpty())
            return usage(QStringLiteral("copy needs --from and --to"));
    } else if (request.command == Command::List || request.command == Command::Audit
               || request.command == Command::Deleted) {
        if (!positional.isEmpty())
            return usage(QStringLiteral("%1 takes no test name").arg(first));
    } else if (request.command == Command::Compare) {
        if (positional.isEmpty())
            return usage(QStringLiteral("compare needs the names of the tests"));
        // For example, with nine names and MaxTests at 8, the command is refused with no test
        // loaded.
        if (positional.size() > TestComparison::MaxTests)
            return usage(QStringLiteral("compare takes at most %1 tests").arg(TestComparison::MaxTests));
        request.testNames = positional;
    } else {
        if (positional.isEmpty())
            return usage(QStringLiteral("%1 needs a test name").arg(first));
        if (positional.size() > 1)
            return usage(QStringLiteral("%1 takes one test name (put a name with blanks in quotes)").arg(first));
        request.testName = positional.first();
    }
    // Compare may run without files and then prints text, but export without an output would do
    // nothing, so it is refused.
    if (request.command == Command::Export && request.outputs.empty())
        return usage(QStringLiteral("export needs at least one file: --detail, --brief, --text, --pdf or --csv"));
    parsed.request = request;
    return parsed;
}

// True as soon as any output, for export or compare, asks for a PDF.
bool CommandLine::needsPdf(const Request &request)
{
    for (const auto &[kind, path] : request.outputs)
        if (kind == Output::Pdf)
            return true;
    return false;
}

int CommandLine::run(const Request &request, const QString &workDir, QTextStream &out, QTextStream &err,
                     const PdfWriter &pdf)
{
    // Help needs no database and always succeeds.
    if (request.command == Command::Help) {
        out << helpText(request.helpTopic);
        return Success;
    }
    // These commands are handed off before the try block, so they open their own databases and
    // report their own failures.
    if (request.command == Command::Copy)
        return CommandLineCopy::run(request, workDir, out, err);
    if (request.command == Command::Audit || request.command == Command::Deleted || request.command == Command::Restore)
        return CommandLineRecords::run(request, workDir, out, err);
    // Only CommandFailure is caught here; any other exception reaches the caller.
    try {
        Database database;
        openDatabase(request.database, workDir, database);
        const int units = unitSystemOf(request, workDir);
        switch (request.command) {
        case Command::List: list(database, out); break;
        case Command::Rheology: {
            const ReportSource source = loadTest(database, request.testName, units);
            // The stored test name is preferred, and the name typed on the command line is used
            // only when none is stored.
            const QString name = source.info.testName.value_or(request.testName);
            const RheologyProfileTable::TestFacts facts{
                name, source.info.mudId,
                source.info.sampleTime ? std::optional(SampleTime::displayStored(*source.info.sampleTime))
                                       : std::nullopt};
            if (request.json) {
                QJsonObject json = RheologyProfileTable::json(facts, source.profile);
                // calibrationCheck appears in the JSON only when the test has a calibration value.
                if (source.info.calibration)
                    json[QStringLiteral("calibrationCheck")] = *source.info.calibration;
                out << QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented));
            } else
                out << RheologyProfileTable::text(facts, source.profile);
            break;
        }
        case Command::Export:
            // The outputs are checked against the database file and the program's own files before
            // the test is even loaded.
            refuseProtectedOutputs(request, database.path(), workDir);
            exportFiles(request, loadTest(database, request.testName, units), workDir, pdf, out);
            break;
        case Command::Compare: {
            refuseProtectedOutputs(request, database.path(), workDir);
            const TestComparison comparison = loadComparison(database, request, units);
            compareFiles(request, comparison, workDir, pdf, out);
            // Files, JSON and text can combine as follows: JSON is printed whenever --json is
            // given, and the text table only when there is neither a file nor --json. So "compare
            // a b --pdf x.pdf" prints nothing.
            if (request.json)
                out << QString::fromUtf8(QJsonDocument(comparison.json()).toJson(QJsonDocument::Indented));
            else if (request.outputs.empty())
                out << comparison.text();
            break;
        }
        case Command::Help:
        case Command::Copy:
        case Command::Audit:
        case Command::Deleted:
        case Command::Restore: break;
        }
    } catch (const CommandFailure &failure) {
        // Normal output is flushed first so it comes out ahead of the error. Passwords in server
        // addresses are masked and control characters escaped before the line goes to the error
        // stream.
        out.flush();
        err << kProgram << QStringLiteral(": ")
            << PrintableText::escaped(DatabaseLocation::maskPasswords(failure.message())) << QLatin1Char('\n');
        return Failure;
    }
    return Success;
}

int CommandLine::main(const QStringList &arguments, const QString &workDir, QTextStream &out, QTextStream &err,
                      const PdfWriter &pdf)
{
    const Parsed parsed = parse(arguments);
    if (!parsed.request) {
        // A known command adds its name to the hint, so "export --bogus" ends with "(see k7100daq
        // export --help)"; an unknown first word gets only the general hint.
        const QString topic =
            !arguments.isEmpty() && commandNamed(arguments.first()) ? QLatin1Char(' ') + arguments.first() : QString();
        err << kProgram << QStringLiteral(": ") << PrintableText::escaped(parsed.usageError) << QStringLiteral(" (see ")
            << kProgram << topic << QStringLiteral(" --help)\n");
        return UsageError;
    }
    return run(*parsed.request, workDir, out, err, pdf);
}

// Copy's help is handed to CommandLineCopy, and CommandLineRecords is asked before compare and
// rheology. Any other topic, including the empty one from a bare "help", falls to the general
// usage text.
QString CommandLine::helpText(const QString &topic)
{
    const QString common =
        QStringLiteral("  --database DB     the database to read: a file, or a PostgreSQL server's address\n"
                       "                    postgresql://user@host:port/name (default: the one database.txt in\n"
                       "                    the current directory names, else K7100.db there)\n"
                       "  --help            this help\n");
    const QString units = QStringLiteral(
        "  --si, --ei        metric (dyn/cm2, degC) or English (lb/100ft2, degF) units; default: the unit\n"
        "                    system of initial.txt in the current directory\n");
    if (topic == QLatin1String("list"))
        return QStringLiteral("Usage: k7100daq list [--database DB]\n\n"
                              "One line per stored test, tab-separated: id, name, fluid id, sample time and the\n"
                              "number of readings.\n\nOptions:\n")
            + common;
    if (topic == QLatin1String("export"))
        return QStringLiteral("Usage: k7100daq export <test name> FILE OPTIONS... [--si|--ei] [--database DB]\n\n"
                              "Writes report files of a stored test, the same files the windows write:\n"
                              "  --detail F.xlsx   the detailed workbook, with its \"Rheology\" sheet\n"
                              "  --brief F.xlsx    the brief workbook\n"
                              "  --text F.txt      the text report\n"
                              "  --pdf F.pdf       the one-page PDF lab report (A4 or Letter by the locale)\n"
                              "  --csv F.csv       every reading with the results grid's columns\n"
                              "Any number of them may be given. Nothing is written unless every file can be.\n"
                              "The file \"-\" of --text or --csv is the standard output; a device or a pipe is\n"
                              "written as it is, never replaced.\n\n"
                              "Options:\n")
            + units + common;
    if (topic == QLatin1String("copy"))
        return CommandLineCopy::helpText();
    // A non-empty answer means CommandLineRecords knows this topic; an empty one lets the
    // remaining topics be tried.
    if (const QString records = CommandLineRecords::helpText(topic); !records.isEmpty())
        return records;
    if (topic == QLatin1String("compare"))
        return QStringLiteral(
                   "Usage: k7100daq compare <test name>... [--run N] [--pdf F.pdf] [--xlsx F.xlsx] [--json]\n"
                   "                        [--si|--ei] [--database DB]\n\n"
                   "Up to 8 stored tests side by side: each test's first flow-curve run (or run N of\n"
                   "each), a column per test with its fluid id, sample time, temperature, dial\n"
                   "readings and every rheology model. Without a file or --json, as aligned text.\n\n"
                   "Options:\n"
                   "  --run N           the Nth flow-curve run of every test (1 = the first)\n"
                   "  --pdf F.pdf       the comparison as a PDF page (flow curves and table)\n"
                   "  --xlsx F.xlsx     the comparison as a workbook\n"
                   "  --json            {\"units\", \"tests\": [...]}, each test as rheology --json prints it\n")
            + units + common;
    if (topic == QLatin1String("rheology"))
        return QStringLiteral("Usage: k7100daq rheology <test name> [--json] [--si|--ei] [--database DB]\n\n"
                              "The rheology models of a stored test (Bingham plastic, gels, power law for pipe and\n"
                              "annulus, Herschel-Bulkley by API RP 13D and by least squares) with the flow-curve\n"
                              "readings they use, as aligned text or as JSON. A test measured at several\n"
                              "temperatures gives one column per flow-curve run (JSON: \"runs\", one object per\n"
                              "run in test order; \"models\" and \"readings\" are the first run's).\n\nOptions:\n"
                              "  --json            JSON instead of text\n")
            + units + common;
    // Reached for an empty topic and for any topic not matched above.
    return QStringLiteral("Usage: k7100daq [COMMAND [ARGUMENTS]]\n\n"
                          "Without a command the program's windows start (\"k7100daq /debug\" in debug mode,\n"
                          "\"k7100daq --simulate\" with the built-in K7100 simulator).\n\n"
                          "Commands:\n"
                          "  list                    the stored tests, one a line\n"
                          "  export <test name> ...  report files of a test (workbooks, text, PDF, CSV)\n"
                          "  rheology <test name>    the rheology models of a test\n"
                          "  compare <test name>...  up to 8 tests side by side\n"
                          "  copy --from DB --to DB  every test and sequence from one database to another\n"
                          "  audit                   who changed which stored data, and when\n"
                          "  deleted                 the deleted tests that can still be restored\n"
                          "  restore <test name>     a deleted test back among the tests\n\n"
                          "Options:\n"
                          "  --version         the program's version\n"
                          "  --help            this help; \"k7100daq <command> --help\" for a command's\n\n"
                          "Exit status: 0 success, 2 usage error, 1 any other failure (told in one line on\n"
                          "standard error).\n");
}
