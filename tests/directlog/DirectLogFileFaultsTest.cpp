// A data file on a disk that hangs and then refuses, with the real file system: the tick reads on while
// the writer's thread is stuck, the lines reach the file once and in order when it answers, and what it
// still refuses when the run ends (Stop, or Exit as at the program's end) goes to the recovery file.
#include "directlog/DirectLogSession.h"
#include "platform/ChartModel.h"
#include "tests/directlog/DirectLogFixture.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using directlog::reading;

namespace {

QStringList pipeLines(const QByteArray &bytes)
{
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Everything the pipe holds now (its reading end is non-blocking).
void drain(int fd, QByteArray &into)
{
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        into.append(buffer, qsizetype(n));
}

class DirectLogFileFaultsTest : public DirectLogFixture {
protected:
    DirectLogFileFaultsTest() { session.load(); }

    void feedSeconds(qint64 first, qint64 last)
    {
        for (qint64 second = first; second <= last; ++second) {
            clock.advance(1.0);
            port().feed(reading(second));
            session.tick();
        }
    }

    // The one recovery file beside the data file, "data recovered <date time>.txt".
    QStringList recovered() const
    {
        const QStringList names =
            QDir(dir.path()).entryList({QStringLiteral("data recovered *.txt")}, QDir::Files, QDir::Name);
        return names.size() == 1 ? fileLines(names.first())
                                 : QStringList{QStringLiteral("<%1 files>").arg(names.size())};
    }

    ChartModel chart;
    DirectLogSession session{ctx, chart};
};

} // namespace

TEST_F(DirectLogFileFaultsTest, FileThatHangsThenRefuses_TickReadsOnLinesGoOnceInOrderAndTheRestIsRecovered)
{
    // A pipe nobody reads: opening it to write hangs, as a file on a stuck network share does.
    const QString path = dir.file(QStringLiteral("data.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    session.startRecording();
    runAnswered(session, QStringLiteral("data.txt"));
    ASSERT_TRUE(session.isRunning());
    feedSeconds(1, 3);
    EXPECT_EQ(session.liveChart().pointIndex(), 4) << "the tick reads on while the file hangs";
    EXPECT_EQ(session.recordedLines(), 3);
    EXPECT_FALSE(session.writerAnswered());
    EXPECT_EQ(session.statusText(), QStringLiteral("3 lines waiting for the data file"));

    // The share answers again: the header and every line arrive, once and in order.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    QByteArray arrived;
    const bool answered = directlog::writerAnswered(session);
    drain(fd, arrived);
    ::close(fd);
    ASSERT_TRUE(answered);
    const QStringList lines = pipeLines(arrived);
    ASSERT_EQ(lines.size(), 4) << arrived.toStdString();
    EXPECT_EQ(lines[0], DirectLogDataFile::header());
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral(" %1 ,").arg(i))) << lines[i].toStdString();
    EXPECT_TRUE(session.statusText().isEmpty());
    EXPECT_TRUE(prompts.records.isEmpty()) << "a file that only hangs is shown in the status line";

    // Then it refuses (a folder has taken its name): the lines wait and one notice says why.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data.txt")));
    feedSeconds(4, 6);
    ASSERT_TRUE(directlog::writerAnswered(session));
    EXPECT_EQ(session.liveChart().pointIndex(), 7);
    EXPECT_EQ(session.statusText(), QStringLiteral("3 lines waiting for the data file"));
    EXPECT_EQ(prompts.noticeTexts().size(), 1);

    // Stop: the last tries run on the writer's thread; what is left goes beside the data file.
    session.stop();
    EXPECT_FALSE(session.isRunning());
    ASSERT_TRUE(directlog::fileFinished(session));
    const QStringList kept = recovered();
    ASSERT_EQ(kept.size(), 4) << kept.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(kept[0], DirectLogDataFile::header());
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(kept[i].startsWith(QStringLiteral(" %1 ,").arg(i + 3))) << kept[i].toStdString();
    EXPECT_EQ(QFileInfo(session.recoveryFile()).absolutePath(), QFileInfo(path).absolutePath());
    ASSERT_EQ(prompts.messageTexts().size(), 1);
    EXPECT_TRUE(prompts.messageTexts()[0].startsWith(QStringLiteral("3 lines could not be written")));
    EXPECT_TRUE(session.statusText().isEmpty());
    EXPECT_EQ(prompts.noticeTexts().size(), 1) << "told once";
}

// The program's end calls exit(false): no event loop is left to deliver the writer's answer, so exit
// returns only when the last tries are over and the recovery file is written.
TEST_F(DirectLogFileFaultsTest, ExitAtTheProgramsEnd_ReturnsWithTheWaitingLinesInTheRecoveryFile)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data.txt"))); // refuses from the start
    session.startRecording();
    runAnswered(session, QStringLiteral("data.txt"));
    ASSERT_TRUE(session.isRunning());
    feedSeconds(1, 2);
    session.exit(false);
    EXPECT_FALSE(session.isRunning());
    EXPECT_FALSE(session.isFinishing());
    const QStringList kept = recovered();
    ASSERT_EQ(kept.size(), 3) << kept.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(kept[0], DirectLogDataFile::header());
    EXPECT_TRUE(kept[1].startsWith(QStringLiteral(" 1 ,")));
    EXPECT_TRUE(kept[2].startsWith(QStringLiteral(" 2 ,")));
    EXPECT_TRUE(prompts.messageTexts().isEmpty()) << "nobody is asked at the end";
}
