// Retrieving the instrument's stored test: the two requests, the reply checks and their messages, the
// record parser (any non-digit separator, empty fields, the 101-record limit), the custom-factor reply and
// the rows stored.
#include "link/StoredTestUpload.h"
#include "store/Database.h"
#include "store/RecoveredTests.h"
#include "store/RecoveryFile.h"
#include "store/StoredPoints.h"
#include "store/TestLibrary.h"
#include "tests/link/LinkFixture.h"
#include "tests/support/ExchangeRun.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QSqlQuery>
#include <algorithm>

namespace {

// Builds count seven-field records, each followed by the separator, with the seconds field i*30.
// For example, records(1) is "1,30,120,150,0,30000,1,". No end byte is added, so callers append
// "\x02" where they need one.
QByteArray records(int count, const char *separator = ",")
{
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += QByteArray("1") + separator + QByteArray::number(i * 30) + separator + "120" + separator + "150"
            + separator + "0" + separator + "30000" + separator + "1" + separator;
    return out;
}

// Fixture for the retrieve exchange. It scripts the port's replies and records the status texts
// the exchange emits.
class StoredTestUploadTest : public LinkFixture {
protected:
    // The instrument answers byte 8 with reply8 and byte 1 with reply1, 0.1 s after each request.
    void answer(const QByteArray &reply8, const QByteArray &reply1)
    {
        // configurePort is applied to the port the link creates. The responder sees each write and
        // schedules reply bytes on the virtual clock.
        configurePort = [this, reply8, reply1](FakeSerialPort &port) {
            FakeSerialPort *p = &port;
            port.responder = [this, p, reply8, reply1](const QByteArray &bytes) {
                // An empty reply means the request is never answered, which is how the "no reply"
                // case is produced.
                if (bytes == QByteArray(1, 8) && !reply8.isEmpty())
                    p->feed(reply8, clock.now() + 0.1);
                if (bytes == QByteArray(1, 1) && !reply1.isEmpty())
                    p->feed(reply1, clock.now() + 0.1);
            };
        };
    }
    // Accumulates across runs; a test that loops clears it for each case.
    QStringList statuses;
    // Runs the retrieve to its end on the virtual clock.
    std::optional<StoredTestUploadResult> run()
    {
        // A fresh exchange for each run, so no result or state carries over between cases.
        StoredTestUpload upload(ctx);
        QObject::connect(&upload, &LinkExchange::statusChanged, [this](const QString &s) { statuses << s; });
        const std::optional<bool> outcome = runExchange(upload, clock);
        EXPECT_TRUE(outcome.has_value()) << "the retrieve never finished";
        // The exchange reports success exactly when it has a result.
        EXPECT_EQ(outcome.value_or(false), upload.result().has_value());
        return upload.result();
    }
};

} // namespace

// Commas, semicolons, spaces, an 'x' between records and a '\r' before the end byte all act as
// separators. The speed field 30000 reads as 300.0 rpm, which is the field divided by 100.
TEST_F(StoredTestUploadTest, TwoRecordExample_ParsesWithAnySeparator)
{
    for (const QByteArray &reply : {QByteArray("1,30,120,150,0,30000,1,1,60,121,152,0,30000,1,\x02"),
                                    QByteArray("1;30;120;150;0;30000;1;1;60;121;152;0;30000;1;\x02"),
                                    QByteArray("1 30 120 150 0 30000 1x1 60 121 152 0 30000 1\r\x02")}) {
        SCOPED_TRACE(reply.constData());
        answer("\x02", reply);
        statuses.clear();
        const auto result = run();
        ASSERT_TRUE(result);
        ASSERT_EQ(result->records.size(), 2u);
        const StoredTestRecord &b = result->records[1];
        EXPECT_EQ(b.step, 1);
        EXPECT_EQ(b.seconds, 60);
        EXPECT_EQ(b.temperatureF, 121);
        EXPECT_EQ(b.stress, 152);
        EXPECT_EQ(b.gel, 0);
        EXPECT_DOUBLE_EQ(b.speedRpm, 300.0);
        EXPECT_EQ(b.rotorBob, 1);
        EXPECT_FALSE(result->customRB);
        // Byte 8 (custom factor) goes first, then byte 1 (records), and the port is closed
        // afterwards.
        EXPECT_EQ(port().written(), QByteArray("\x08\x01"));
        EXPECT_FALSE(port().isOpen());
        EXPECT_EQ(statuses, QStringList({StoredTestUpload::retrievingText(), StoredTestUpload::finishedText()}));
        EXPECT_EQ(messageCount(), 0);
    }
}

// Empty fields parse as 0. The speed field 10 becomes 0.1 rpm, again divided by 100.
TEST_F(StoredTestUploadTest, EmptyFieldsReadAsZeroAndTheLimitIs101Records)
{
    const auto parsed = StoredTestRecords::parse("2,,77,,,10,3,\x02");
    ASSERT_EQ(parsed.records.size(), 1u);
    EXPECT_EQ(parsed.records[0].seconds, 0);
    EXPECT_EQ(parsed.records[0].temperatureF, 77);
    EXPECT_DOUBLE_EQ(parsed.records[0].speedRpm, 0.1);
    EXPECT_EQ(parsed.records[0].rotorBob, 3);

    // 101 records are accepted and reported ok; a 102nd makes the parse not ok.
    EXPECT_EQ(StoredTestRecords::parse(records(101) + "\x02").records.size(), 101u);
    EXPECT_TRUE(StoredTestRecords::parse(records(101) + "\x02").ok());
    EXPECT_FALSE(StoredTestRecords::parse(records(102) + "\x02").ok());
}

// Each failure gives exactly one message. Too many records gives the upload's port text and title,
// not a communication error.
TEST_F(StoredTestUploadTest, BadRepliesShowTheirMessageAndReturnNothing)
{
    struct Case {
        const char *name;
        QByteArray reply1;
        const char *text;
        const char *title;
    };
    const Case cases[] = {
        {"no reply", "", "No response from K7100, please check connection.", "Communication Error"},
        {"no end byte", "1,30,120,150,0,30000,1,", "Communication error from K7100, please download data again.",
         "Communication Error"},
        {"102 records", records(102) + "\x02", "Fail to open comm port, please specify a correct comm port number.",
         "Comm Port Error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        answer("\x02", c.reply1);
        EXPECT_FALSE(run());
        ASSERT_EQ(messageCount(), 1);
        EXPECT_EQ(prompts.lastMessage()->text, QString::fromLatin1(c.text));
        EXPECT_EQ(prompts.lastMessage()->title, QString::fromLatin1(c.title));
    }
}

// A record with fewer than seven fields before the end byte sets cutShort, and the retrieve
// refuses the whole reply. Seven fields with the end byte as the last separator form one whole
// record, even when every field is empty.
TEST_F(StoredTestUploadTest, ARecordCutShortBeforeTheEndByteIsRefusedNotStoredAsZeros)
{
    struct Case {
        const char *name;
        QByteArray reply;
        bool refused;
    };
    const Case cases[] = {
        {"last record stops after three fields", records(2) + "1,90,121,\x02", true},
        {"a lone record of one field", "1\x02", true},
        {"six fields, the end byte for the seventh", "1,30,120,150,0,30000\x02", true},
        {"seven fields, the end byte as the seventh separator", "1,30,120,150,0,30000,1\x02", false},
        {"seven empty fields", ",,,,,,,\x02", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The parser flag and the outcome of a full retrieve over the port are checked to agree
        // for the same reply.
        EXPECT_EQ(StoredTestRecords::parse(c.reply).cutShort, c.refused);
        prompts.clear();
        answer("\x02", c.reply);
        const auto result = run();
        EXPECT_EQ(!result, c.refused);
        if (c.refused) {
            ASSERT_EQ(messageCount(), 1);
            EXPECT_EQ(prompts.lastMessage()->text, "Communication error from K7100, please download data again.");
            EXPECT_EQ(prompts.lastMessage()->title, "Communication Error");
        } else {
            EXPECT_EQ(messageCount(), 0);
            EXPECT_EQ(result->records.size(), 1u);
        }
    }
}

// A reply that never pauses must be cut off once it exceeds MaxReplyBytes, rather than being read
// forever.
TEST_F(StoredTestUploadTest, AReplyThatNeverPausesIsCutOffAtTheLargestValidSize)
{
    // The line never goes quiet: every wait of the program finds more records, and no end byte.
    configurePort = [this](FakeSerialPort &port) {
        FakeSerialPort *p = &port;
        port.responder = [this, p](const QByteArray &bytes) {
            if (bytes == QByteArray(1, 1))
                clock.onAdvance([p](double) { p->feed(records(40)); });
        };
    };
    const auto result = run();
    EXPECT_FALSE(result);
    ASSERT_EQ(messageCount(), 1);
    EXPECT_EQ(prompts.lastMessage()->text, "Communication error from K7100, please download data again.");
    EXPECT_FALSE(port().isOpen());
    // It stopped reading soon after the reply outgrew a full memory's 101 records.
    EXPECT_LT(std::count_if(clock.timersStarted.cbegin(), clock.timersStarted.cend(),
                            [](const VirtualClock::Started &t) { return t.seconds == 0.4; }),
              12);
    // The byte limit leaves room for a full 101-record memory plus the end byte.
    EXPECT_GT(StoredTestRecords::MaxReplyBytes, records(101).size() + 1);
}

// An end byte alone is a valid, empty test rather than a failure.
TEST_F(StoredTestUploadTest, ReplyThatIsOnlyTheEndByteGivesAnEmptyTest)
{
    answer("\x02", "\x02");
    const auto result = run();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->records.empty());
}

// A missing port shows the upload's own text, which asks for a correct port number.
TEST_F(StoredTestUploadTest, PortThatDoesNotExistShowsTheUploadMessage)
{
    state.CommPortNumber = missingComm;
    EXPECT_FALSE(run());
    ASSERT_EQ(messageCount(), 1);
    EXPECT_EQ(prompts.lastMessage()->title, "Comm Port Error");
    EXPECT_EQ(prompts.lastMessage()->text, "Fail to open comm port, please specify a correct comm port number.");
}

// Only digits followed by the end byte count as the custom form: "1234\x02" gives 1.234, the
// digits over 1000. A non-digit, a missing end byte or no reply leaves customRB false.
TEST_F(StoredTestUploadTest, CustomFactorReplyBelongsToTheRetrievedTest_notToTheInstrumentsSetUp)
{
    struct Case {
        QByteArray reply8;
        bool custom;
        double factor;
    };
    const Case cases[] = {
        {"1234\x02", true, 1.234},
        {"\x02", false, 0},
        {"12a4\x02", false, 0},
        {"1234", false, 0}, // no end byte: not the custom form
        {"", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply8.constData());
        // The program state is set opposite to the expected result, so any write of the reply into
        // state would show in the checks below.
        state.CustomRB = !c.custom;
        state.CustomRateFactor = 0.5;
        answer(c.reply8, "1,30,120,150,0,30000,1,\x02");
        const auto result = run();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->customRB, c.custom);
        if (c.custom) {
            EXPECT_DOUBLE_EQ(result->customRateFactor, c.factor);
        }
        EXPECT_EQ(state.CustomRB, !c.custom);
        EXPECT_DOUBLE_EQ(state.CustomRateFactor, 0.5);
    }
}

TEST_F(StoredTestUploadTest, StoredRowsKeepStoredUnits_andTheInstrumentsRotorBobStaysAsChosen)
{
    TempDir dir;
    Database db;
    ASSERT_TRUE(db.open(dir.file("K7100.db")));
    StoredTestUploadResult upload;
    // Step 1 has gel 4, speed field 0 and rotor-bob 2; step 2 has speed field 10 (0.1 rpm) and
    // rotor-bob 5.
    upload.records = StoredTestRecords::parse("1,30,120,150,4,0,2,2,60,121,152,0,10,5,\x02").records;
    state.RotorBob = 2;
    // Stores under test id 9. The state's rotor-bob must stay 2 whatever the records carry.
    ASSERT_TRUE(StoredTestUpload::storeRecords(db.connection(), 9, upload));
    EXPECT_EQ(state.RotorBob, 2);

    QSqlQuery q(db.connection());
    // Columns by index: 4 is Speed, 5 Shearstress, 6 Gel and 7 Rbfactor.
    ASSERT_TRUE(q.exec("SELECT TestId, StepNo, Time, Temperature, Speed, Shearstress, Gel, Rbfactor FROM TestResult "
                       "ORDER BY StepNo"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 9);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 0.000001); // a standing rotor
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 150);
    EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 4);
    EXPECT_DOUBLE_EQ(q.value(7).toDouble(), 2);
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 0.1);
    // Without a custom factor, Rbfactor is each record's own rotor-bob value: 2, then 5.
    EXPECT_DOUBLE_EQ(q.value(7).toDouble(), 5);

    upload.customRB = true;
    upload.customRateFactor = 1.234;
    ASSERT_TRUE(StoredTestUpload::storeRecords(db.connection(), 10, upload));
    // With customRB set, every row's Rbfactor is the factor times 1000 (1.234 gives 1234). A
    // single DISTINCT value proves all rows share it.
    ASSERT_TRUE(q.exec("SELECT DISTINCT Rbfactor FROM TestResult WHERE TestId = 10"));
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 1234);
    EXPECT_FALSE(q.next());
}

namespace {

// The retrieve command's storing, on a database where the related-information dialog has just made the
// test "Retrieved" (id 4).
class RetrievedStoringTest : public StoredTestUploadTest {
protected:
    // Opens the database at its default file name in a temporary directory, gives it to the
    // context, and turns the one added test into id 4 "Retrieved" of company "Lab". The 60 records
    // stored by each test are prepared last.
    void SetUp() override
    {
        ASSERT_TRUE(db.open(dir.file(Database::defaultFileName())));
        ctx.database = &db;
        const auto id = TestLibrary(db.connection()).addTest(RelatedInfoRecord{0, "placeholder", {}, {}, {}, {}, {}});
        ASSERT_TRUE(id);
        QSqlQuery q(db.connection());
        // The UPDATE has no WHERE clause, so it relies on the placeholder being the only
        // RelatedInfo row.
        ASSERT_TRUE(q.exec("UPDATE RelatedInfo SET TestId = 4, TestName = 'Retrieved', CompanyName = 'Lab'"));
        upload.records = StoredTestRecords::parse(records(60) + "\x02").records;
    }

    // Reads a test's rows back as points, for comparison with StoredTestUpload::points(upload).
    TestPoints stored(int testId) { return StoredPoints::read(db.connection(), testId); }

    // Stores the upload as the retrieve command does, running the clock's timers until it has ended.
    std::optional<StoredTestUpload::StoredAs> storeRetrieved(int testId, const QString &testName)
    {
        // The end callback may run during the call or later from retry timers. runUntil drives the
        // clock only when it has not yet run.
        bool ended = false;
        std::optional<StoredTestUpload::StoredAs> result;
        StoredTestUpload::storeRetrieved(ctx, upload, testId, testName,
                                         [&](const std::optional<StoredTestUpload::StoredAs> &storedAs) {
                                             ended = true;
                                             result = storedAs;
                                         });
        EXPECT_TRUE(ended || clock.runUntil([&] { return ended; })) << "the storing never ended";
        return result;
    }

    TempDir dir;
    Database db;
    StoredTestUploadResult upload;
};

} // namespace

// No timer left pending shows the first try succeeded and no retry was scheduled.
TEST_F(RetrievedStoringTest, StoredInTheTestTheDialogMade)
{
    const auto storedAs = storeRetrieved(4, QStringLiteral("Retrieved"));
    ASSERT_TRUE(storedAs);
    EXPECT_EQ(clock.pendingTimers(), 0) << "stored at the first try";
    EXPECT_EQ(stored(4), StoredTestUpload::points(upload));
    EXPECT_EQ(storedAs->testId, 4);
    EXPECT_EQ(storedAs->testName, "Retrieved");
    EXPECT_EQ(messageCount(), 0);
}

TEST_F(RetrievedStoringTest, FullDisk_TriesAgainThenWritesARecoveryFileThatImportsIntoTheTest)
{
    // No room beyond the database's present pages, and those filled up by another test's rows: the disk
    // is full (SQLite answers SQLITE_FULL).
    QSqlQuery q(db.connection());
    // Reads the current page count, so the limit below allows no growth beyond the present pages.
    ASSERT_TRUE(q.exec("PRAGMA page_count") && q.next());
    ASSERT_TRUE(q.exec(QString("PRAGMA max_page_count = %1").arg(q.value(0).toInt())));
    int filler = 0;
    // Fills the remaining pages until the first insert fails. The counter bound stops an endless
    // loop if inserts never fail.
    while (q.exec(QString("INSERT INTO TestResult (TestId, StepNo, Time) VALUES (99, 1, %1)").arg(filler)))
        ASSERT_LT(++filler, 100000);
    // Requires the failure to be the disk-full error, so the storing below meets the same error.
    ASSERT_TRUE(q.lastError().text().contains("full")) << q.lastError().text().toStdString();
    const double t0 = clock.now();
    EXPECT_FALSE(storeRetrieved(4, QStringLiteral("Retrieved")));
    EXPECT_DOUBLE_EQ(clock.now() - t0, 2.0) << "three tries a second apart";
    EXPECT_TRUE(stored(4).isEmpty());
    // Exactly one recovery file, named after the test, is written into the database's directory.
    const QStringList files = QDir(dir.path()).entryList({"K7100 recovered - Retrieved - *.csv"});
    ASSERT_EQ(files.size(), 1);
    ASSERT_EQ(messageCount(), 1);
    const QString told = prompts.messageTexts()[0];
    EXPECT_TRUE(told.startsWith("The 60 readings of the retrieved test Retrieved could not be stored in the database: "
                                "the disk is full"));
    // The message gives the recovery file's path in native separators.
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(dir.file(files[0]))));
    EXPECT_TRUE(told.endsWith("The K7100 still holds the test as well."));

    // Room again: the import fills the test the dialog made.
    ASSERT_TRUE(q.exec("PRAGMA max_page_count = 1073741823"));
    const auto recovered = RecoveryFile::read(dir.file(files[0]));
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->info.companyName, "Lab");
    // Once there is room again, importing the file adds the rows to the existing test 4 rather
    // than making a new one.
    const RecoveredTests::Outcome outcome = RecoveredTests::restore(db.connection(), *recovered);
    EXPECT_EQ(outcome.kind, RecoveredTests::Outcome::Kind::AddedToTest);
    EXPECT_EQ(stored(4), StoredTestUpload::points(upload));
}

TEST_F(RetrievedStoringTest, TestDeletedMeanwhile_IsStoredAgainUnderItsName)
{
    // A second connection deletes the test from outside the context's database object, as another
    // user of the file would.
    Connection other;
    ASSERT_TRUE(other.open(db.path(), 1000));
    ASSERT_EQ(TestLibrary(other.db()).deleteTest("Retrieved"), TestLibrary::DeleteOutcome::Deleted);
    const auto storedAs = storeRetrieved(4, QStringLiteral("Retrieved"));
    // The storing recreates the test under its old name with a new non-zero id, and the library
    // finds that id by name.
    ASSERT_TRUE(storedAs);
    EXPECT_EQ(storedAs->testName, "Retrieved");
    EXPECT_NE(storedAs->testId, 0);
    EXPECT_EQ(stored(storedAs->testId), StoredTestUpload::points(upload));
    EXPECT_EQ(TestLibrary(db.connection()).find("Retrieved")->testId, storedAs->testId);
}

// Each reply is read as it arrives and ends after a whole quiet time (0.4 s from a read) that brought
// nothing: byte 1 goes out when the reply to 8 has ended, and the retrieve ends when the records have.
TEST_F(StoredTestUploadTest, RepliesEndAfterAWholeQuietTimeOnTheClock)
{
    // The first part has one record with no end byte; the second ends with the end byte, so the
    // reply succeeds only if both parts are taken.
    const QByteArray first = "1,30,120,150,0,30000,1,";
    const QByteArray second = "1,60,121,152,0,30000,1,\x02";
    struct Part {
        double after; // seconds after byte 1
        QByteArray bytes;
    };
    struct Case {
        const char *name;
        QList<Part> parts;
        double endsAfter; // seconds after byte 1
        int records;      // -1: refused (no end byte in what was taken)
    };
    // With reads every 0.4 s after byte 1: data at 0.1 is read at 0.4, and an empty read at 0.8
    // ends the reply. Parts at 0.1 and 0.7 are read at 0.4 and 0.8, ending at 1.2. A part at 0.9
    // misses the read at 0.8, so only the first part is taken and refused.
    const Case cases[] = {
        {"whole reply at once", {{0.1, first + second}}, 0.8, 2},
        {"two parts in consecutive quiet times", {{0.1, first}, {0.7, second}}, 1.2, 2},
        {"a gap of a whole quiet time ends the reply", {{0.1, first}, {0.9, second}}, 0.8, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        // The case is captured by value, because the responder runs long after this loop
        // iteration's reference would be valid.
        configurePort = [this, c](FakeSerialPort &port) {
            FakeSerialPort *p = &port;
            port.responder = [this, p, c](const QByteArray &bytes) {
                if (bytes == QByteArray(1, 8))
                    p->feed("\x02", clock.now() + 0.1);
                if (bytes == QByteArray(1, 1))
                    for (const Part &part : c.parts)
                        p->feed(part.bytes, clock.now() + part.after);
            };
        };
        const double t0 = clock.now();
        const auto result = run();
        const auto &writes = port().writes;
        ASSERT_EQ(writes.size(), 2);
        EXPECT_NEAR(writes[0].at, t0, 1e-9);
        EXPECT_NEAR(writes[1].at, t0 + 0.8, 1e-9) << "the reply to 8 came at 0.1 s: two quiet times";
        // The retrieve ends endsAfter seconds after byte 1 went out, matching each case's traced
        // read times.
        EXPECT_NEAR(clock.now(), writes[1].at + c.endsAfter, 1e-9);
        EXPECT_FALSE(port().isOpen());
        if (c.records < 0) {
            EXPECT_FALSE(result);
            // A refused reply shows only the bad-reply text.
            EXPECT_EQ(prompts.messageTexts(), QStringList{StoredTestUpload::badReplyText()});
        } else {
            ASSERT_TRUE(result);
            EXPECT_EQ(result->records.size(), size_t(c.records));
        }
    }
}
