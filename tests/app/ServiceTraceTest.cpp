// The service engineer's trace as the program starts it: only when /debug or K7100_TRACE asks, where its file
// goes, and that the ports the program makes then write every byte to it.
#include "app/ServiceTrace.h"
#include "platform/SerialPort.h"
#include "store/Database.h"
#include "tests/support/FakeSerialPort.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"
#include "tests/support/TraceFile.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(ServiceTrace, PathOnlyWhenAskedForAndBesideTheDatabase)
{
    const QDateTime at(QDate(2026, 3, 7), QTime(14, 30, 5));
    const QString work = QStringLiteral("/lab/run");
    struct Case {
        bool debug;
        QString variable;
        QString database;
        bool server;
        QString expected;
    };
    const Case cases[] = {
        {false, "", "/lab/run/K7100.db", false, ""},
        {false, "  ", "/lab/run/K7100.db", false, ""},
        {true, "", "/lab/run/K7100.db", false, "/lab/run/K7100 trace 2026-03-07 143005.txt"},
        {true, "", "/data/shared/mud.db", false, "/data/shared/K7100 trace 2026-03-07 143005.txt"},
        {true, "", "postgresql://lab:secret@dbhost/k7100", true, "/lab/run/K7100 trace 2026-03-07 143005.txt"},
        {false, "/tmp/line.txt", "/lab/run/K7100.db", false, "/tmp/line.txt"},
        {true, "/tmp/line.txt", "/data/shared/mud.db", false, "/tmp/line.txt"}, // the named file wins
        {false, "line.txt", "/data/shared/mud.db", false, "/lab/run/line.txt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ServiceTrace::pathFor(c.debug, c.variable, c.database, c.server, work, at), c.expected)
            << c.debug << " '" << c.variable.toStdString() << "' " << c.database.toStdString();
}

namespace {

// One exchange through a port the program would make: open, a request, its reply, close.
void exchange(ServiceTrace::PortFactory &makePort)
{
    std::unique_ptr<SerialPort> port = makePort();
    ASSERT_TRUE(port->open("/dev/ttyUSB0"));
    ASSERT_TRUE(port->write("\x08"));
    EXPECT_EQ(port->readAll(), "1234\x02");
    port->close();
}

ServiceTrace::PortFactory fakeInstrument()
{
    return [] {
        auto port = std::make_unique<FakeSerialPort>();
        FakeSerialPort *p = port.get();
        p->responder = [p](const QByteArray &) { p->feed("1234\x02"); };
        return std::unique_ptr<SerialPort>(std::move(port));
    };
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(ServiceTrace, NoTraceFileWithoutDebugOrTheVariable)
{
    TempDir dir;
    Database db;
    ASSERT_TRUE(db.open(dir.file(Database::defaultFileName())));
    const QStringList before = filesIn(dir.path());
    {
        ServiceTrace trace;
        EXPECT_TRUE(trace.startIfAsked(false, QString(), db, dir.path()));
        EXPECT_FALSE(trace.trace().isActive());
        ServiceTrace::PortFactory makePort = trace.wrap(fakeInstrument());
        exchange(makePort);
    }
    EXPECT_EQ(filesIn(dir.path()), before);
}

TEST(ServiceTrace, DebugModeTracesEveryPortBesideTheDatabase)
{
    TempDir dir;
    TempDir dataDir; // the database lives elsewhere than the working directory
    Database db;
    ASSERT_TRUE(db.open(dataDir.file("mud.db")));
    {
        ServiceTrace trace;
        ASSERT_TRUE(trace.startIfAsked(true, QString(), db, dir.path()));
        ServiceTrace::PortFactory makePort = trace.wrap(fakeInstrument());
        exchange(makePort);
        exchange(makePort); // a second window's port goes to the same trace
    }
    const QStringList traces = QDir(dataDir.path()).entryList({"K7100 trace *.txt"}, QDir::Files);
    ASSERT_EQ(traces.size(), 1) << filesIn(dataDir.path()).join(", ").toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList({"K7100 trace *"}, QDir::Files).isEmpty());
    const TraceFile file = TraceFile::parse(readFile(QDir(dataDir.path()).filePath(traces.first())));
    EXPECT_EQ(file.joined(">"), "\x08\x08");
    EXPECT_EQ(file.joined("<"), QByteArray("1234\x02").repeated(2));
    EXPECT_EQ(file.events(), QStringList({"open", "close", "open", "close"}));
}

TEST(ServiceTrace, TheVariableNamesTheFile)
{
    TempDir dir;
    Database db;
    ASSERT_TRUE(db.open(dir.file(Database::defaultFileName())));
    {
        ServiceTrace trace;
        ASSERT_TRUE(trace.startIfAsked(false, "for-service.txt", db, dir.path()));
        ServiceTrace::PortFactory makePort = trace.wrap(fakeInstrument());
        exchange(makePort);
    }
    const TraceFile file = TraceFile::parse(readFile(dir.file("for-service.txt")));
    EXPECT_EQ(file.joined(">"), "\x08");
    EXPECT_EQ(file.joined("<"), "1234\x02");
    EXPECT_TRUE(QDir(dir.path()).entryList({"K7100 trace *"}, QDir::Files).isEmpty());
}
