#include "app/StartUp.h"
#include "common/ProgramState.h"
#include "store/Database.h"
#include "store/RecoveredTests.h"
#include "store/RecoveryFile.h"
#include "store/StoredPoints.h"
#include "store/TestLibrary.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>

TEST(StartUpCommandLine, DebugOnlyWhenTheWholeLineIsSlashDebug)
{
    struct Case {
        QStringList args;
        bool debug;
    };
    const Case cases[] = {
        {{"/debug"}, true},
        {{"/DEBUG"}, true},
        {{"/Debug"}, true},
        {{"-platform", "vnc:size=1280x900:port=5900", "/debug"}, true}, // Qt's own option is not ours
        {{"/debug", "-style", "fusion"}, true},
        {{"/debug", "x"}, false},
        {{"/debug", "/debug"}, false},
        {{}, false},
        {{"debug"}, false},
        {{"-debug"}, false},
        {{"/debugx"}, false},
        {{"--simulate"}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StartUp::isDebugCommandLine(StartUp::commandLineOf(c.args)), c.debug)
            << c.args.join(' ').toStdString();
}

TEST(StartUpCommandLine, ArgumentsAreJoinedByBlanksWithoutQtOptions)
{
    EXPECT_EQ(StartUp::commandLineOf({"/debug", "x"}), "/debug x");
    EXPECT_EQ(StartUp::commandLineOf({"-platform", "offscreen", "--simulate", "-reverse"}), "--simulate");
    EXPECT_EQ(StartUp::commandLineOf({}), "");
}

TEST(StartUpState, MissingSettingsGivePortOneEnglishUnitsAndFactorOne)
{
    TempDir dir;
    ProgramState s;
    s.SequenceSent = true;
    s.NewTestMode = false;
    s.CurrentTestName = "left over";
    StartUp::initialiseState(s, dir.path(), "");
    EXPECT_EQ(s.CommPortNumber, 1);
    EXPECT_EQ(s.UnitSystem, UnitsEI);
    EXPECT_DOUBLE_EQ(s.ScreenFactor, 1.0);
    EXPECT_FALSE(s.DebugMode);
    EXPECT_TRUE(s.NewTestMode);
    EXPECT_FALSE(s.SequenceSent);
    EXPECT_TRUE(s.CurrentTestName.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.file("initial.txt"))); // reading never creates the file
}

// Every other shared value starts at zero: no rotor-bob has been chosen yet, which is how direct logging
// knows the setup screen has not been visited.
TEST(StartUpState, RotorBobStateStartsEmpty)
{
    TempDir dir;
    ProgramState s;
    s.RotorBob = 4;
    s.RateFactor = 0.2215f;
    s.StressFactor = 1.973f;
    s.InstrumentRotorBob = 4;
    s.CustomRB = true;
    StartUp::initialiseState(s, dir.path(), "");
    EXPECT_EQ(s.RotorBob, 0);
    EXPECT_EQ(s.RateFactor, 0.0f);
    EXPECT_EQ(s.StressFactor, 0.0f);
    EXPECT_EQ(s.InstrumentRotorBob, 0);
    EXPECT_FALSE(s.CustomRB);
    EXPECT_EQ(s.CustomRateFactor, 0.0);
    EXPECT_EQ(s.CustomStressFactor, 0.0);
}

TEST(StartUpState, SettingsFileAndDebugSwitchAreApplied)
{
    TempDir dir;
    writeFile(dir.file("initial.txt"), " 3 \r\n 2 \r\n .95 \r\n");
    ProgramState s;
    StartUp::initialiseState(s, dir.path(), "/DEBUG");
    EXPECT_EQ(s.CommPortNumber, 4);
    EXPECT_EQ(s.UnitSystem, UnitsSI);
    EXPECT_DOUBLE_EQ(s.ScreenFactor, 0.95);
    EXPECT_TRUE(s.DebugMode);
}

TEST(StartUpState, AScreenFactorOutsideTheUsableRangeIsToldAndOneIsUsed)
{
    TempDir dir;
    writeFile(dir.file("initial.txt"), " 3 \r\n 2 \r\n 1e308 \r\n");
    const QByteArray before = readFile(dir.file("initial.txt"));
    ProgramState s;
    ScriptedPrompts prompts;
    StartUp::initialiseState(s, dir.path(), "", &prompts);
    EXPECT_DOUBLE_EQ(s.ScreenFactor, 1.0);
    EXPECT_EQ(s.UnitSystem, UnitsSI);
    ASSERT_EQ(prompts.messageTexts().size(), 1);
    EXPECT_TRUE(prompts.messageTexts()[0].startsWith("The screen size factor 1e+308 is outside the range 0.5 to 2"));
    EXPECT_EQ(readFile(dir.file("initial.txt")), before) << "the file is left for the setup screen to rewrite";
}

TEST(StartUpDatabase, MissingFileIsCreatedWithItsTables)
{
    TempDir dir;
    Database db;
    QString error;
    ASSERT_TRUE(StartUp::openDatabase(db, dir.path(), &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(dir.file("K7100.db")));
    QSqlQuery q(db.connection());
    EXPECT_TRUE(q.exec("SELECT TestId, TestName FROM RelatedInfo"));
}

namespace {

// A folder on a disk with no room left: a tiny file system of its own, filled (as root), or else a limit
// on the size of any file this process writes (the system answers "file too large" as a full disk
// answers "no space left"). Undone when it goes.
class FullDisk {
public:
    explicit FullDisk(const QString &folder) : folder_(folder)
    {
        QDir().mkpath(folder);
        if (mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") == 0) {
            mounted_ = true;
            QFile filler(folder + QStringLiteral("/filler"));
            if (filler.open(QIODevice::WriteOnly)) {
                const QByteArray block(4096, 'x');
                while (filler.write(block) == block.size() && filler.flush()) {}
            }
            return;
        }
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = 0;
        limited_ = setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~FullDisk()
    {
        if (mounted_)
            umount2(folder_.toLocal8Bit().constData(), MNT_DETACH);
        if (limited_) {
            setrlimit(RLIMIT_FSIZE, &saved_);
            std::signal(SIGXFSZ, oldHandler_);
        }
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;
    bool isFull() const { return mounted_ || limited_; }

private:
    QString folder_;
    bool mounted_ = false;
    bool limited_ = false;
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

} // namespace

TEST(StartUpDatabase, NewDatabaseOnAFullDiskIsRemovedAgainAndTheMessageSaysWhatHappened)
{
    TempDir dir;
    const QString folder = dir.file(QStringLiteral("lab"));
    Database db;
    QString error;
    QStringList removed;
    QStringList left;
    {
        FullDisk disk(folder);
        ASSERT_TRUE(disk.isFull());
        EXPECT_FALSE(StartUp::openDatabase(db, folder, &error));
        removed = db.removedAfterFailure();
        left = QDir(folder).entryList({QStringLiteral("K7100.db*")}, QDir::Files);
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(removed.contains(QDir(folder).filePath(QStringLiteral("K7100.db")))) << removed.join(' ').toStdString();

    ScriptedPrompts prompts;
    StartUp::reportDatabaseFailure(prompts, QDir(folder).filePath(QStringLiteral("K7100.db")), error, removed);
    ASSERT_EQ(prompts.records.size(), 1);
    const QString text = prompts.records.front().text;
    EXPECT_FALSE(text.contains(QStringLiteral("not changed"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("could not be made"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("removed again"))) << text.toStdString();
    EXPECT_TRUE(text.contains(error.trimmed().section(QLatin1Char('\n'), 0, 0))) << text.toStdString();
}

TEST(StartUpDatabase, DamagedFileStopsStartUpWithTheEnginesMessageAndStaysUntouched)
{
    TempDir dir;
    const QByteArray junk = QByteArray("not a database, just text\n").repeated(200);
    writeFile(dir.file("K7100.db"), junk);
    Database db;
    QString error;
    EXPECT_FALSE(StartUp::openDatabase(db, dir.path(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(dir.file("K7100.db")), junk);

    ScriptedPrompts prompts;
    StartUp::reportDatabaseFailure(prompts, dir.file("K7100.db"), error);
    ASSERT_EQ(prompts.records.size(), 1);
    const PromptRecord &r = prompts.records.front();
    EXPECT_EQ(r.title, "K7100DAQ");
    EXPECT_EQ(r.icon, MsgIcon::Critical);
    EXPECT_TRUE(r.text.contains(error));
    EXPECT_TRUE(r.text.contains("K7100.db"));
    EXPECT_TRUE(r.text.contains("the file was not changed"));
    EXPECT_TRUE(db.removedAfterFailure().isEmpty());
}

TEST(StartUpDatabase, DatabaseTxtChoosesAFileOrAServerAndWithoutItK7100DbIsUsed)
{
    const QString server = PostgresServer::newTestDatabase();
    ASSERT_FALSE(server.isEmpty());
    struct Case {
        QByteArray databaseTxt; // "" = no database.txt
        QString expected;       // relative to the working directory, or a URI
    };
    const Case cases[] = {
        {"", "K7100.db"},
        {"\n  lab.db  \n", "lab.db"},
        {server.toUtf8() + "\n", server},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.databaseTxt.toStdString());
        TempDir dir;
        if (!c.databaseTxt.isEmpty())
            writeFile(dir.file("database.txt"), c.databaseTxt);
        Database db;
        QString error;
        QString location;
        ASSERT_TRUE(StartUp::openDatabase(db, dir.path(), &error, &location)) << error.toStdString();
        const QString expected = c.expected.contains("://") ? c.expected : dir.file(c.expected);
        EXPECT_EQ(location, expected);
        EXPECT_EQ(db.path(), expected);
        EXPECT_EQ(db.isServer(), c.expected.contains("://"));
        QSqlQuery q(db.connection());
        EXPECT_TRUE(q.exec("SELECT TestId, TestName FROM RelatedInfo"));
    }
}

TEST(StartUpDatabase, ServerThatCannotBeReachedStopsStartUpWithOneMessageNamingIt)
{
    TempDir dir;
    // Nothing listens on port 1; the password written in the address is never shown.
    writeFile(dir.file("database.txt"), "postgresql://lab:secret@127.0.0.1:1/k7100?sslmode=disable\n");
    Database db;
    QString error;
    QString location;
    EXPECT_FALSE(StartUp::openDatabase(db, dir.path(), &error, &location));
    EXPECT_FALSE(error.isEmpty());
    ScriptedPrompts prompts;
    StartUp::reportDatabaseFailure(prompts, location, error);
    ASSERT_EQ(prompts.records.size(), 1);
    const PromptRecord &r = prompts.records.front();
    EXPECT_EQ(r.icon, MsgIcon::Critical);
    EXPECT_TRUE(r.text.startsWith("The database postgresql://lab:***@127.0.0.1:1/k7100?sslmode=disable could not be "
                                  "opened:"))
        << r.text.toStdString();
    EXPECT_TRUE(r.text.contains("database.txt"));
    EXPECT_FALSE(r.text.contains("secret"));
    EXPECT_FALSE(QFile::exists(dir.file("K7100.db"))) << "no file is made instead";
}

namespace {

// Recovery files are also looked for in the home and temporary folders: the test's own here, so that what
// other programs left there does not count.
class OwnHomeAndTemp {
public:
    explicit OwnHomeAndTemp(const TempDir &dir)
        : home_(qgetenv("HOME")), temp_(qgetenv("TMPDIR")), hadTemp_(qEnvironmentVariableIsSet("TMPDIR"))
    {
        QDir(dir.path()).mkpath(QStringLiteral("home"));
        QDir(dir.path()).mkpath(QStringLiteral("tmp"));
        qputenv("HOME", dir.file(QStringLiteral("home")).toLocal8Bit());
        qputenv("TMPDIR", dir.file(QStringLiteral("tmp")).toLocal8Bit());
    }
    ~OwnHomeAndTemp()
    {
        qputenv("HOME", home_);
        if (hadTemp_)
            qputenv("TMPDIR", temp_);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray home_;
    QByteArray temp_;
    bool hadTemp_;
};

} // namespace

TEST(StartUpRecoveryFiles, AFileNotYetImportedIsToldAndAnImportedOneIsNot)
{
    TempDir dir;
    const OwnHomeAndTemp own(dir);
    Database db;
    QString error;
    ASSERT_TRUE(StartUp::openDatabase(db, dir.path(), &error)) << error.toStdString();
    RelatedInfoRecord info;
    info.testName = QStringLiteral("Mud A 120F");
    const std::optional<int> id = TestLibrary(db.connection()).addTest(info);
    ASSERT_TRUE(id);
    info.testId = *id;
    ASSERT_TRUE(StoredPoints::insert(db.connection(), *id, {TestPoint{1, 1, 120, 600, 90, 0, 1}}));

    // Left by a run that ended while the database was held by another program: one reading stored, two not.
    RecoveredTest waiting{info,
                          QStringLiteral("the database is busy"),
                          {TestPoint{1, 2, 120, 600, 91, 0, 1}, TestPoint{1, 3, 120, 600, 92, 0, 1}}};
    const QString file =
        RecoveryFile::write(waiting, RecoveryFile::foldersFor(db.path()), QDateTime::currentDateTime());
    ASSERT_EQ(QFileInfo(file).absolutePath(), QFileInfo(db.path()).absolutePath()) << "beside the database";

    ScriptedPrompts prompts;
    EXPECT_EQ(StartUp::tellWaitingRecoveryFiles(prompts, db), QStringList{file});
    ASSERT_EQ(prompts.records.size(), 1);
    EXPECT_EQ(prompts.records[0].kind, PromptRecord::Notice) << "the main window is not held up";
    const QString told = prompts.records[0].text;
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(file))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("\"Import Recovered Test...\" in the File menu"))) << told.toStdString();

    ASSERT_TRUE(RecoveredTests::restore(db.connection(), *RecoveryFile::read(file)).ok());
    prompts.clear();
    EXPECT_TRUE(StartUp::tellWaitingRecoveryFiles(prompts, db).isEmpty());
    EXPECT_TRUE(prompts.records.isEmpty()) << "an imported file is not told again";
}

// A database the user may only read: start-up opens it to read and says so once, without waiting.
TEST(StartUpDatabase, ReadOnlyDatabaseOpensAndTheWindowsSayOnceThatChangesAreOff)
{
    TempDir dir;
    ReadOnlyFolder share(dir.path());
    {
        Database made;
        ASSERT_TRUE(made.open(QDir(share.source()).filePath(QStringLiteral("K7100.db"))));
    }
    ASSERT_TRUE(share.seal());
    Database db;
    QString error;
    ASSERT_TRUE(StartUp::openDatabase(db, share.path(), &error)) << error.toStdString();
    EXPECT_FALSE(db.wasCreated());
    ScriptedPrompts prompts;
    EXPECT_TRUE(StartUp::tellReadOnly(prompts, db));
    ASSERT_EQ(prompts.records.size(), 1);
    EXPECT_EQ(prompts.records[0].kind, PromptRecord::Notice);
    EXPECT_EQ(prompts.records[0].text, StartUp::readOnlyText(share.file(QStringLiteral("K7100.db"))));
    EXPECT_TRUE(prompts.records[0].text.contains(QStringLiteral("recording, retrieving and every change")));

    // A database the user may change is not told of.
    TempDir other;
    Database writable;
    ASSERT_TRUE(StartUp::openDatabase(writable, other.path(), &error)) << error.toStdString();
    ScriptedPrompts quiet;
    EXPECT_FALSE(StartUp::tellReadOnly(quiet, writable));
    EXPECT_TRUE(quiet.records.isEmpty());
}
