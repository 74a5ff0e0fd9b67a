// What the command line must never do, tried as a new user or a lab's IT person would: write a report over
// the database or the program's own files, show a password, take a garbled database.txt for a new
// database, or change a database it only reads.
#include "app/StartUp.h"
#include "sequence/ExampleSequence.h"
#include "sequence/SequenceLibrary.h"
#include "store/Database.h"
#include "store/DatabaseLocation.h"
#include "store/DatabaseMaintenance.h"
#include "tests/app/ProgramRun.h"
#include "tests/support/FannTests.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

class CommandLineSafety : public ::testing::Test {
protected:
    CommandLineSafety()
    {
        Database db;
        EXPECT_TRUE(db.open(dir.file(Database::defaultFileName())));
        FannTests::add(db.connection(), 1, QStringLiteral("Big"), FannTests::waterBasedMud());
    }

    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    TempDir dir;
};

// The one line of a failure, with no raw control character in it.
void expectOneCleanLine(const ProgramResult &r)
{
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("k7100daq: "))) << r.err.toStdString();
    for (const QChar c : r.err.chopped(1))
        EXPECT_GE(c.unicode(), 0x20) << "raw control character in: " << r.err.toStdString();
}

} // namespace

TEST_F(CommandLineSafety, AnExportAimedAtTheDatabaseOrTheProgramsFilesIsRefusedByEveryPathForm)
{
    writeFile(dir.file("initial.txt"), "1\n1\n1\n");
    writeFile(dir.file("ports.txt"), "1 = /dev/ttyUSB0\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    ASSERT_TRUE(QFile::link(dir.file("K7100.db"), dir.file("sub/link.db")));
    ASSERT_EQ(::link(QFile::encodeName(dir.file("K7100.db")).constData(),
                     QFile::encodeName(dir.file("sub/hard.db")).constData()),
              0);
    const QByteArray database = readFile(dir.file("K7100.db"));
    ASSERT_FALSE(database.isEmpty());

    struct Case {
        QStringList arguments;
        const char *named;
    };
    const Case cases[] = {
        {{"export", "Big", "--text", "K7100.db"}, "the database K7100.db"},
        {{"export", "Big", "--csv", dir.file("K7100.db")}, "the database K7100.db"},
        {{"export", "Big", "--csv", "sub/../K7100.db"}, "the database K7100.db"},
        {{"export", "Big", "--csv", "sub/link.db"}, "the database K7100.db"},
        {{"export", "Big", "--csv", "sub/hard.db"}, "the database K7100.db"},
        {{"export", "Big", "--csv", "K7100.db-wal"}, "K7100.db-wal"},
        {{"export", "Big", "--pdf", "K7100.db-shm"}, "K7100.db-shm"},
        {{"export", "Big", "--csv", "ok.csv", "--text", "initial.txt"}, "initial.txt"},
        {{"export", "Big", "--brief", "ports.txt"}, "ports.txt"},
        {{"export", "Big", "--csv", "database.txt"}, "database.txt"},
        {{"export", "Big", "--csv", "sub/self.db", "--database", "sub/self.db"}, "the database self.db"},
    };
    QFile::copy(dir.file("K7100.db"), dir.file("sub/self.db"));
    const QByteArray self = readFile(dir.file("sub/self.db"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProgramResult r = k7100daq(c.arguments, dir.path());
        EXPECT_EQ(r.code, 1);
        expectOneCleanLine(r);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.named))) << r.err.toStdString();
    }
    EXPECT_EQ(readFile(dir.file("K7100.db")), database);
    EXPECT_EQ(readFile(dir.file("sub/self.db")), self);
    EXPECT_EQ(readFile(dir.file("initial.txt")), "1\n1\n1\n");
    EXPECT_EQ(readFile(dir.file("ports.txt")), "1 = /dev/ttyUSB0\n");
    EXPECT_FALSE(QFileInfo::exists(dir.file("ok.csv"))); // nothing is written when one output is refused
    EXPECT_FALSE(QFileInfo::exists(dir.file("database.txt")));

    // The same names elsewhere are ordinary files.
    const ProgramResult elsewhere = k7100daq({"export", "Big", "--csv", "sub/K7100.db-wal"}, dir.path());
    EXPECT_EQ(elsewhere.code, 0) << elsewhere.err.toStdString();
}

TEST_F(CommandLineSafety, ReadingCommandsLeaveAnEmptyOrARollbackJournalFileAsItWas)
{
    writeFile(dir.file("zero.db"), QByteArray());
    for (const QStringList &arguments :
         {QStringList{"list", "--database", "zero.db"}, QStringList{"rheology", "Big", "--database", "zero.db"},
          QStringList{"export", "Big", "--csv", "z.csv", "--database", "zero.db"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ProgramResult r = k7100daq(arguments, dir.path());
        EXPECT_EQ(r.code, 1);
        expectOneCleanLine(r);
        EXPECT_TRUE(r.err.contains(QStringLiteral("no database at"))) << r.err.toStdString();
        EXPECT_EQ(QFileInfo(dir.file("zero.db")).size(), 0);
    }

    // An older file that keeps a rollback journal stays one: nothing switches it to the write-ahead log.
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("journal"));
        raw.setDatabaseName(dir.file("K7100.db"));
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
        q.finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("journal"));
    const QByteArray before = readFile(dir.file("K7100.db"));
    ASSERT_EQ(before.at(18), 1) << "the file should keep a rollback journal";
    for (const QStringList &arguments : {QStringList{"list"}, QStringList{"rheology", "Big", "--json"},
                                         QStringList{"export", "Big", "--csv", "big.csv", "--text", "big.txt"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ProgramResult r = k7100daq(arguments, dir.path());
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(readFile(dir.file("K7100.db")), before);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file("K7100.db-wal")));
}

TEST_F(CommandLineSafety, AGarbledDatabaseTxtIsRefusedNamingItAndNeverBecomesANewDatabase)
{
    const QByteArray garbage[] = {
        QByteArray("\x01\x02lab\x1b[31m", 10) + QByteArray(1, '\0') + "x.db\n",
        "mysql://lab@dbhost/k7100\n",
    };
    for (const QByteArray &line : garbage) {
        SCOPED_TRACE(line.toStdString());
        writeFile(dir.file("database.txt"), line);
        const QStringList before = files();

        const ProgramResult r = k7100daq({"list"}, dir.path());
        EXPECT_EQ(r.code, 1);
        expectOneCleanLine(r);
        EXPECT_TRUE(r.err.contains(QStringLiteral("database.txt"))) << r.err.toStdString();

        // The windows' start-up refuses it the same way, and says so naming the file.
        Database db;
        QString error, location;
        EXPECT_FALSE(StartUp::openDatabase(db, dir.path(), &error, &location));
        const QString message = StartUp::databaseFailureText(location, error);
        EXPECT_TRUE(message.contains(QStringLiteral("database.txt"))) << message.toStdString();
        for (const QChar c : message)
            EXPECT_TRUE(c.unicode() >= 0x20 || c == QLatin1Char('\n')) << message.toStdString();
        EXPECT_EQ(files(), before);
    }
}

TEST(CommandLinePasswords, NoPasswordIsShownInAnyFormAnAddressTakes)
{
    TempDir dir;
    const QString secret = QStringLiteral("s3cr3t");
    // Port 1 on the loopback: nothing answers, so every command fails at once and tells the address.
    const QStringList forms = {
        QStringLiteral("postgresql://lab:s3cr3t@127.0.0.1:1/k7100"),
        QStringLiteral("postgres://lab:s3cr3t@127.0.0.1:1/k7100?connect_timeout=2"),
        QStringLiteral("postgresql://lab@127.0.0.1:1/k7100?password=s3cr3t"),
        QStringLiteral("postgresql://lab@127.0.0.1:1/k7100?sslmode=prefer&password=s3cr3t&connect_timeout=2"),
        QStringLiteral("postgresql://lab@127.0.0.1:1/k7100?sslpassword=s3cr3t"),
        QStringLiteral("host=127.0.0.1 port=1 dbname=k7100 user=lab password=s3cr3t"),
        QStringLiteral("host=127.0.0.1 port=1 dbname=k7100 user=lab password = 's3cr3t and more'"),
        QStringLiteral("postgresql://lab:s3cr3t@127.0.0.1:notaport/k7100"),
    };
    for (const QString &address : forms) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_TRUE(DatabaseLocation::isServer(address));
        QStringList shown;
        for (const QStringList &arguments :
             {QStringList{"list", "--database", address}, QStringList{"rheology", "x", "--database", address},
              QStringList{"copy", "--from", address, "--to", "out.db"},
              QStringList{"copy", "--from", "none.db", "--to", address}}) {
            const ProgramResult r = k7100daq(arguments, dir.path());
            EXPECT_EQ(r.code, 1);
            shown << r.err << r.out;
        }
        writeFile(dir.file("database.txt"), address.toUtf8() + "\n");
        const ProgramResult viaFile = k7100daq({"list"}, dir.path());
        EXPECT_EQ(viaFile.code, 1);
        shown << viaFile.err;
        EXPECT_TRUE(viaFile.err.contains(QStringLiteral("127.0.0.1"))) << viaFile.err.toStdString();
        QFile::remove(dir.file("database.txt"));

        // The windows' message (box and standard error), the database check and the address's own errors.
        Database db;
        QString error;
        EXPECT_FALSE(db.open(address, &error));
        shown << error << StartUp::databaseFailureText(address, error) << DatabaseLocation::display(address)
              << DatabaseMaintenance::checkText(DatabaseMaintenance::CheckResult{}, address);
        QString parseError;
        DatabaseLocation::parseServer(address, &parseError);
        shown << parseError;
        for (const QString &text : shown)
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
        EXPECT_TRUE(DatabaseLocation::display(address).contains(QStringLiteral("***")));
    }
}

TEST(CommandLineServer, AnEmptyServerDatabaseGetsTheExampleSequenceFromTheFirstCommand)
{
    TempDir dir;
    const QString uri = PostgresServer::newTestDatabase();
    ASSERT_FALSE(uri.isEmpty());
    const ProgramResult r = k7100daq({"list", "--database", uri}, dir.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());

    Database db;
    ASSERT_TRUE(db.open(uri));
    EXPECT_FALSE(db.wasCreated());
    QStringList names;
    for (const SequenceEntry &e : SequenceLibrary(db.connection()).sequences())
        names << e.name;
    EXPECT_EQ(names, QStringList{ExampleSequence::name()});
    EXPECT_EQ(SequenceLibrary(db.connection()).steps(SequenceLibrary(db.connection()).sequences().first().id).size(),
              ExampleSequence::steps().size());
}

// A device or a pipe given as an output is written as it is and never replaced by a file; a write that
// fails is a failure that leaves no file behind; "-" is the standard output.
TEST_F(CommandLineSafety, SpecialFilesAreWrittenInPlaceNeverReplacedAndTheStandardOutputIsDash)
{
    const ProgramResult toFile = k7100daq({"export", "Big", "--csv", "big.csv"}, dir.path());
    ASSERT_EQ(toFile.code, 0) << toFile.err.toStdString();
    const QByteArray csv = readFile(dir.file("big.csv"));
    ASSERT_FALSE(csv.isEmpty());

    const ProgramResult toStdout = k7100daq({"export", "Big", "--csv", "-"}, dir.path());
    EXPECT_EQ(toStdout.code, 0) << toStdout.err.toStdString();
    EXPECT_EQ(toStdout.out.toUtf8(), csv);
    EXPECT_FALSE(QFileInfo::exists(dir.file("-")));
    const ProgramResult pdfToStdout = k7100daq({"export", "Big", "--pdf", "-"}, dir.path());
    EXPECT_EQ(pdfToStdout.code, 2);
    expectOneCleanLine(pdfToStdout);

    // A pipe: a reader gets what a file would hold, and the pipe stays a pipe.
    const QByteArray fifo = QFile::encodeName(dir.file("pipe"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    QByteArray piped;
    std::thread reader([&] {
        QFile in(dir.file("pipe"));
        if (in.open(QIODevice::ReadOnly))
            piped = in.readAll();
    });
    const ProgramResult toPipe = k7100daq({"export", "Big", "--csv", "pipe"}, dir.path());
    reader.join();
    EXPECT_EQ(toPipe.code, 0) << toPipe.err.toStdString();
    EXPECT_EQ(piped, csv);
    struct stat st {};
    ASSERT_EQ(::stat(fifo.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // Devices made like /dev/null and /dev/full (root only).
    const QByteArray null = QFile::encodeName(dir.file("null"));
    const QByteArray full = QFile::encodeName(dir.file("full"));
    if (::mknod(null.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0
        || ::mknod(full.constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "making device nodes needs root";
    const ProgramResult toNull = k7100daq({"export", "Big", "--csv", "null"}, dir.path());
    EXPECT_EQ(toNull.code, 0) << toNull.err.toStdString();
    const ProgramResult toFull = k7100daq({"export", "Big", "--text", "ok.txt", "--csv", "full"}, dir.path());
    EXPECT_EQ(toFull.code, 1);
    expectOneCleanLine(toFull);
    EXPECT_TRUE(toFull.err.contains("could not be written")) << toFull.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file("ok.txt"))) << "nothing is left when one output fails";
    for (const QByteArray &node : {null, full}) {
        ASSERT_EQ(::stat(node.constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << node.constData() << " was replaced";
    }
    const QStringList left = QDir(dir.path()).entryList({"*.csv*", "*.txt*", "null*", "full*"}, QDir::Files);
    EXPECT_EQ(left, QStringList({"big.csv"})) << left.join(' ').toStdString();
}
