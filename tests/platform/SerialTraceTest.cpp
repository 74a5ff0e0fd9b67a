// The serial trace and the port that feeds it, over the in-memory port: what the file says about each write,
// read chunk and port event, how it reaches the disk, and that a trace that cannot be written goes quiet
// without changing anything the port returns.
#include "platform/SerialTrace.h"
#include "platform/TracingSerialPort.h"
#include "tests/support/FakeSerialPort.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TraceFile.h"
#include "tests/support/VirtualClock.h"

#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One expected trace line: a direction mark, the device path, the raw bytes and their printable
// form.
struct Expected {
    const char *direction;
    const char *device;
    QByteArray bytes;
    const char *text;
};

} // namespace

TEST(SerialTraceText, BytesAsHexAndPrintableText)
{
    struct Case {
        QByteArray bytes;
        const char *hex;
        const char *text;
    };
    // Worked: 0x03 is not printable and becomes '.', while "01,00060" is kept as it is; hex is
    // uppercase and space-separated.
    const Case cases[] = {
        {QByteArray("\x03") + "01,00060", "03 30 31 2C 30 30 30 36 30", ".01,00060"},
        {QByteArray("\x00\x1f \x7e\x7f\x80\xff", 7), "00 1F 20 7E 7F 80 FF", ".. ~..."},
        {QByteArray("\t\r\n", 3), "09 0D 0A", "..."},
        {QByteArray(), "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SerialTrace::hex(c.bytes), QLatin1String(c.hex)) << c.hex;
        EXPECT_EQ(SerialTrace::printable(c.bytes), QLatin1String(c.text)) << c.hex;
    }
}

TEST(TracingSerialPort, EveryWriteReadChunkAndPortEventIsOneLineInOrder)
{
    TempDir dir;
    // The virtual clock lets the fake hold bytes until a given time, and advance releases them
    // without real waiting.
    VirtualClock clock;
    SerialTrace trace;
    ASSERT_TRUE(trace.start(dir.file("trace.txt")));
    auto fake = std::make_unique<FakeSerialPort>(&clock);
    FakeSerialPort &inner = *fake;
    // Only this device exists in the fake, so opening any other path fails.
    inner.existingDevices = {"/dev/ttyUSB0"};
    TracingSerialPort port(std::move(fake), trace);

    // The failed open is still traced, as a '*' event carrying the system's error text.
    EXPECT_FALSE(port.open("/dev/ttyS9"));
    EXPECT_FALSE(port.write("lost")); // closed: nothing crosses the line
    ASSERT_TRUE(port.open("/dev/ttyUSB0"));
    ASSERT_TRUE(port.write(QByteArray(1, '\x08')));
    // A reply that arrives in pieces is traced as the pieces the program read.
    inner.feed("1234");
    // The 0x02 byte is due one second later, so the first readAll returns only "1234".
    inner.feed(QByteArray("\x02", 1), clock.now() + 1.0);
    EXPECT_EQ(port.bytesAvailable(), 4);
    EXPECT_EQ(port.readAll(), "1234");
    EXPECT_TRUE(port.readAll().isEmpty()); // nothing read, nothing traced
    clock.advance(1.0);
    EXPECT_EQ(port.readAll(), QByteArray("\x02", 1));
    port.close();
    port.close(); // already closed: no second event
    ASSERT_TRUE(port.open("/dev/ttyUSB0"));
    ASSERT_TRUE(port.write("\x05"));
    // failNow makes the next read fail. readAll is then called twice, yet the expected lines hold
    // one error event.
    inner.failNow("Device removed");
    EXPECT_TRUE(port.readAll().isEmpty());
    EXPECT_TRUE(port.hasFailed());
    EXPECT_EQ(port.errorString(), "Device removed");
    port.readAll(); // the failure is traced once
    trace.stop();

    // parse separates header lines from data lines and collects any line it cannot read in
    // malformed.
    const TraceFile file = TraceFile::parse(readFile(dir.file("trace.txt")));
    EXPECT_TRUE(file.malformed.isEmpty()) << file.malformed.join('\n').toStdString();
    // '*' marks port events, '>' bytes sent and '<' bytes read; the write of "lost" while closed
    // has no line.
    const Expected expected[] = {
        {"*", "/dev/ttyS9", {}, "open failed: No such file or directory"},
        {"*", "/dev/ttyUSB0", {}, "open"},
        {">", "/dev/ttyUSB0", QByteArray(1, '\x08'), "."},
        {"<", "/dev/ttyUSB0", "1234", "1234"},
        {"<", "/dev/ttyUSB0", QByteArray(1, '\x02'), "."},
        {"*", "/dev/ttyUSB0", {}, "close"},
        {"*", "/dev/ttyUSB0", {}, "open"},
        {">", "/dev/ttyUSB0", QByteArray(1, '\x05'), "."},
        {"*", "/dev/ttyUSB0", {}, "error: Device removed"},
    };
    ASSERT_EQ(file.lines.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < file.lines.size(); ++i) {
        const TraceLine &got = file.lines[i];
        const Expected &want = expected[i];
        EXPECT_EQ(got.direction, QLatin1String(want.direction)) << "line " << i;
        EXPECT_EQ(got.device, QLatin1String(want.device)) << "line " << i;
        EXPECT_EQ(got.bytes, want.bytes) << "line " << i;
        EXPECT_EQ(got.text, QLatin1String(want.text)) << "line " << i;
    }
    EXPECT_TRUE(file.timesNonDecreasing());
    ASSERT_FALSE(file.header.isEmpty());
    // The first header line starts with a fixed prefix followed by when the trace began.
    EXPECT_TRUE(file.header.first().startsWith("# K7100 serial trace, begun ")) << file.header.first().toStdString();
}

TEST(SerialTrace, LinesReachTheFileWithinASecondWithoutAnotherRecord)
{
    TempDir dir;
    SerialTrace trace;
    ASSERT_TRUE(trace.start(dir.file("trace.txt")));
    // Recording returns without waiting for the file.
    trace.sent("/dev/ttyUSB0", "\x05");
    // Collected, not yet written: the line is never made to wait for the disk.
    EXPECT_FALSE(readFile(dir.file("trace.txt")).contains("05"));
    // A line is tab-separated: time, direction, device, hex, printable. The wait allows the flush
    // interval plus a margin.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(dir.file("trace.txt")).contains("\t>\t/dev/ttyUSB0\t05\t."); },
                                SerialTrace::FlushIntervalMs + 1500));
}

TEST(SerialTrace, TimesAreMillisecondsSinceTheTraceBegan)
{
    TempDir dir;
    SerialTrace trace;
    // Started only after start() returns, so this timer's elapsed time is never more than the
    // trace's.
    QElapsedTimer sinceStart;
    ASSERT_TRUE(trace.start(dir.file("trace.txt")));
    sinceStart.start();
    trace.event("/dev/ttyUSB0", "open");
    QTest::qWait(250);
    trace.event("/dev/ttyUSB0", "close");
    const qint64 elapsed = sinceStart.elapsed();
    trace.stop();
    const TraceFile file = TraceFile::parse(readFile(dir.file("trace.txt")));
    ASSERT_EQ(file.lines.size(), 2);
    // The first line comes within 100 ms of the start, the second at least 250 ms later, and no
    // later than elapsed plus 1 ms for rounding.
    EXPECT_LT(file.lines[0].ms, 100);
    EXPECT_GE(file.lines[1].ms - file.lines[0].ms, 250);
    EXPECT_LE(file.lines[1].ms, elapsed + 1);
}

TEST(SerialTrace, UnwritableFileTurnsTheTraceOffWithOneWarningAndThePortWorksOn)
{
    TempDir dir;
    struct Case {
        QString path;
        bool opens; // a full disk is found at the first write, a folder at once
    };
    // A folder fails in start; /dev/full opens and fails only when written.
    const Case cases[] = {{dir.path(), false}, {QStringLiteral("/dev/full"), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        LogCapture log("k7100.link");
        SerialTrace trace;
        EXPECT_EQ(trace.start(c.path), c.opens);
        auto fake = std::make_unique<FakeSerialPort>();
        FakeSerialPort &inner = *fake;
        // The fake answers each request with the request followed by "ok", so the replies can be
        // checked.
        inner.responder = [&](const QByteArray &request) { inner.feed(request + "ok"); };
        TracingSerialPort port(std::move(fake), trace);
        ASSERT_TRUE(port.open("/dev/ttyUSB0"));
        QByteArray replies;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(port.write(QByteArray::number(i)));
            replies += port.readAll();
            // flush forces a write each round, so the failure of /dev/full is found within the
            // loop.
            trace.flush();
        }
        EXPECT_EQ(replies, "0ok1ok2ok");
        EXPECT_EQ(inner.written(), "012");
        EXPECT_FALSE(trace.isActive());
        // The trace stops itself after one warning, while the port's writes and replies are
        // unchanged.
        EXPECT_EQ(log.count(QtWarningMsg), 1);
    }
    // The folder handed to the trace is still a folder, not replaced by a file.
    EXPECT_FALSE(QFileInfo(dir.path()).isFile());
}
