/*
 * Gives link tests a fixture backed by a database: SetUp opens a scratch database in a temporary
 * directory and points the context at it, addSequence writes one SequenceName row plus one
 * SequenceSetup row per step, and send runs a SequenceDownload to its end on the virtual clock.
 * RecordingProgress logs each progress call with the clock's time, so tests can check both the
 * order of updates and when they happened.
 */
#pragma once
// The link fixture plus a scratch database holding sequences, and a progress sink that records what
// a download showed and when.
#include "link/DownloadProgress.h"
#include "link/SequenceDownload.h"
#include "store/Database.h"
#include "tests/link/LinkFixture.h"
#include "tests/support/ExchangeRun.h"
#include "tests/support/TempDir.h"

#include <QSqlQuery>
#include <QVariant>

struct ProgressEvent {
    QString what; // "status", "show", "set", "hide"
    QString text;
    int value = 0;
    double at = 0;
    // The time `at` is left out of equality so expected lists can skip it.
    bool operator==(const ProgressEvent &o) const { return what == o.what && text == o.text && value == o.value; }
};

class RecordingProgress : public DownloadProgress {
public:
    // Holds the clock by reference. The fixture's clock lives in LinkFixture, the base, so it is
    // built before progress and outlives it.
    explicit RecordingProgress(const Clock &clock) : clock_(clock) {}
    void setStatus(const QString &text) override { events.append({"status", text, 0, clock_.now()}); }
    void showProgress(int maximum) override { events.append({"show", {}, maximum, clock_.now()}); }
    void setProgress(int value) override { events.append({"set", {}, value, clock_.now()}); }
    void hideProgress() override { events.append({"hide", {}, 0, clock_.now()}); }
    QList<ProgressEvent> events;

private:
    const Clock &clock_;
};

struct Step {
    int no;
    double seconds;
    double tempF;
    double rpm;
};

class SequenceFixture : public LinkFixture {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(db.open(dir.file(Database::defaultFileName()), &error)) << error.toStdString();
        ctx.database = &db;
    }

    void addSequence(int id, const QString &name, const QList<Step> &steps)
    {
        QSqlQuery q(db.connection());
        ASSERT_TRUE(q.prepare("INSERT INTO SequenceName (SequenceId, SequenceName, Rbfactor) VALUES (?, ?, ?)"));
        q.addBindValue(id);
        q.addBindValue(name);
        // Every sequence gets Rbfactor 1, so the rotor-bob that is sent comes only from send's
        // argument.
        q.addBindValue(1);
        ASSERT_TRUE(q.exec());
        for (const Step &s : steps) {
            ASSERT_TRUE(
                q.prepare("INSERT INTO SequenceSetup (SequenceId, StepNo, Time, Temperature, Speed, RecordRate) "
                          "VALUES (?, ?, ?, ?, ?, ?)"));
            // RecordRate is always 10; bindings follow the column order named in the statement.
            for (const QVariant &v :
                 {QVariant(id), QVariant(s.no), QVariant(s.seconds), QVariant(s.tempF), QVariant(s.rpm), QVariant(10)})
                q.addBindValue(v);
            ASSERT_TRUE(q.exec());
        }
    }

    // Runs the download to its end on the virtual clock; true when it finished ok.
    bool send(const QString &name, int rotorBob = 1)
    {
        SequenceDownload download(ctx, progress, name, rotorBob);
        // runExchange gives nullopt when the download never finished; that is flagged and then
        // counted as a failed send by value_or(false).
        const std::optional<bool> outcome = runExchange(download, clock);
        EXPECT_TRUE(outcome.has_value()) << "the download never finished";
        EXPECT_FALSE(download.isRunning());
        return outcome.value_or(false);
    }

    // dir is declared before db, so the database is destroyed before the directory that holds its
    // file.
    TempDir dir;
    Database db;
    RecordingProgress progress{clock};
};
