// Documents written to a file the user named: regular files renamed into place, devices and pipes written
// as they are and never replaced, a failed write leaving no file.
#include "platform/OutputFile.h"
#include "platform/WorkbookModel.h"
#include "platform/XlsxWriter.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>

namespace {

// True only when stat succeeds and the path is a character device, so a missing path or one
// replaced by a regular file gives false.
bool isCharDevice(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace

TEST(OutputFile, RegularFilesAreRenamedIntoPlaceAndAFolderIsRefused)
{
    TempDir dir;
    QString error;
    // The first write creates the file; the second replaces its content.
    ASSERT_TRUE(OutputFile::write(dir.file("new.csv"), "one", &error)) << error.toStdString();
    EXPECT_EQ(readFile(dir.file("new.csv")), "one");
    ASSERT_TRUE(OutputFile::write(dir.file("new.csv"), "two", &error));
    EXPECT_EQ(readFile(dir.file("new.csv")), "two");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // A folder cannot be replaced by a document: the write fails and says why in error.
    EXPECT_FALSE(OutputFile::write(dir.file("folder"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    // isSpecial is false for a regular file, a folder and a missing path; the pipe test shows it
    // true.
    EXPECT_FALSE(OutputFile::isSpecial(dir.file("new.csv")));
    EXPECT_FALSE(OutputFile::isSpecial(dir.file("folder")));
    EXPECT_FALSE(OutputFile::isSpecial(dir.file("missing")));
    // Files only: a temporary left over from the rename would appear next to new.csv.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"new.csv"})) << "no temporary file is left";
}

TEST(OutputFile, APipeIsWrittenAsItIs)
{
    TempDir dir;
    const QString pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_TRUE(OutputFile::isSpecial(pipe));
    QByteArray read;
    // Opening a FIFO for writing blocks until a reader opens it, so this thread opens it first;
    // its readAll ends when the writer closes.
    std::thread reader([&] {
        QFile in(pipe);
        if (in.open(QIODevice::ReadOnly))
            read = in.readAll();
    });
    QString error;
    EXPECT_TRUE(OutputFile::write(pipe, "through the pipe", &error)) << error.toStdString();
    reader.join();
    EXPECT_EQ(read, "through the pipe");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &st), 0);
    // Still a FIFO after the write, so it was written through, not replaced by a file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Device nodes made like /dev/null and /dev/full: a workbook and a text go into them, a full device is a
// failure, and neither node is ever replaced by a file.
TEST(OutputFile, DevicesAreWrittenInPlaceAndAFullOneIsAFailure)
{
    TempDir dir;
    const QString null = dir.file("null");
    const QString full = dir.file("full");
    // Making device nodes needs privileges; without them the test is skipped rather than failed.
    if (::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0
        || ::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "making device nodes needs root";
    QString error;
    EXPECT_TRUE(OutputFile::write(null, "gone", &error)) << error.toStdString();
    // 100000 bytes into the full device must fail and fill in error.
    EXPECT_FALSE(OutputFile::write(full, QByteArray(100000, 'x'), &error));
    EXPECT_FALSE(error.isEmpty());

    WorkbookModel book;
    book.addSheet(QStringLiteral("Sheet1")).setText(0, 0, QStringLiteral("cell"));
    EXPECT_TRUE(XlsxWriter::write(book, null, &error)) << error.toStdString();
    EXPECT_FALSE(XlsxWriter::write(book, full, &error));
    EXPECT_TRUE(isCharDevice(null));
    EXPECT_TRUE(isCharDevice(full));
    // System lists device nodes, so exactly the two nodes remain; a leftover temporary file would
    // make the count greater than 2.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 2)
        << QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).join(' ').toStdString();
}
