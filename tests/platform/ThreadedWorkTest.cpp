// Long work run by the program's runner: start() returns at once while the work runs on a thread of its
// own, the windows' event loop keeps turning, a progress window comes up once it takes long, Cancel asks the
// work to stop, work started meanwhile waits its turn, and the outcome (a stop, an exception) reaches the
// `done` handler on the calling thread. The work and the test meet through semaphores, never through
// sleeps, so nothing here depends on how fast the machine is.
#include "platform/ThreadedWork.h"
#include "platform/WorkProgressWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace {

// Starts the work and turns the event loop until its `done` handler has run.
LongWork::Outcome runToEnd(ThreadedWork &work, const QString &label, LongWork::Stop stop, LongWork::Work job)
{
    std::optional<LongWork::Outcome> outcome;
    work.start(label, stop, std::move(job), [&](const LongWork::Outcome &o) { outcome = o; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20000)) << label.toStdString();
    return outcome.value_or(LongWork::Outcome{false, {}});
}

} // namespace

TEST(ThreadedWork, StartReturnsAtOnceAndTheDoneHandlerRunsOnTheCallingThread)
{
    ThreadedWork work;
    QSemaphore release;
    QThread *workThread = nullptr;
    QThread *doneThread = nullptr;
    bool done = false;
    work.start(
        QStringLiteral("Reading"), LongWork::Stop::NotOffered,
        [&](WorkProgress &) {
            workThread = QThread::currentThread();
            release.acquire();
        },
        [&](const LongWork::Outcome &outcome) {
            doneThread = QThread::currentThread();
            done = outcome.finished && !outcome.failure;
        });
    // The work waits for the test: start() came back while it runs.
    EXPECT_TRUE(work.busy());
    EXPECT_FALSE(done);
    // The windows' loop turns meanwhile: a timer of this thread lets the work end.
    QTimer::singleShot(0, [&] { release.release(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(doneThread, QThread::currentThread());
    EXPECT_FALSE(work.busy());
}

TEST(ThreadedWork, QuickWorkShowsNoProgressWindow)
{
    ThreadedWork work;
    int shown = 0;
    QObject::connect(&work, &ThreadedWork::progressShown, [&] { ++shown; });
    int result = 0;
    EXPECT_TRUE(runToEnd(work, QStringLiteral("Quick"), LongWork::Stop::Offered, [&](WorkProgress &) {
                    result = 42;
                }).finished);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(work.progressWindow(), nullptr);
}

TEST(ThreadedWork, LongWorkShowsItsProgressAndCancelAsksItToStop)
{
    ThreadedWork work;
    work.setShowDelay(0);
    work.setLingerTime(0);
    QSemaphore reported;
    QString label;
    QString barState;
    bool cancelVisible = false;
    QObject::connect(&work, &ThreadedWork::progressShown, [&] {
        // Seen by the user once the work has said how far it is: the label, the bar, then Cancel.
        QTimer::singleShot(0, [&] {
            reported.acquire();
            WorkProgressWindow *window = work.progressWindow();
            ASSERT_NE(window, nullptr);
            window->updateProgress();
            label = window->label();
            barState = QStringLiteral("%1/%2").arg(window->bar()->value()).arg(window->bar()->maximum());
            cancelVisible = window->cancelButton()->isVisible();
            EXPECT_TRUE(window->isModal());
            EXPECT_FALSE(window->bar()->accessibleName().isEmpty());
            window->cancelButton()->click();
        });
    });
    qint64 stoppedAt = -1;
    const LongWork::Outcome outcome = runToEnd(work, QStringLiteral("Writing the detailed workbook..."),
                                               LongWork::Stop::Offered, [&](WorkProgress &progress) {
                                                   progress.beginPart(1000);
                                                   progress.setDone(250);
                                                   reported.release();
                                                   while (!progress.stopRequested())
                                                       QThread::yieldCurrentThread();
                                                   stoppedAt = progress.done();
                                               });
    EXPECT_FALSE(outcome.finished);
    EXPECT_EQ(stoppedAt, 250);
    EXPECT_EQ(label, QStringLiteral("Writing the detailed workbook..."));
    EXPECT_EQ(barState, QStringLiteral("250/1000"));
    EXPECT_TRUE(cancelVisible);
}

// A work that counts its records says "Writing Record: k of n" in its window and to the status bar (the
// signal), from the start; once it has ended the status is told it is over.
TEST(ThreadedWork, ACountedWorkShowsItsCountInTheWindowAndTellsTheStatusBar)
{
    ThreadedWork work;
    work.setShowDelay(0);
    work.setLingerTime(0);
    QSemaphore counted;
    QSemaphore seen;
    QStringList told;
    QObject::connect(&work, &ThreadedWork::progressCounted, [&](const QString &text) { told << text; });
    QString windowLabel;
    QTimer::singleShot(0, [&] {
        counted.acquire();
        ASSERT_TRUE(QTest::qWaitFor([&] { return told.contains(QStringLiteral("Writing Record: 7 of 10")); }, 5000));
        WorkProgressWindow *window = work.progressWindow();
        ASSERT_NE(window, nullptr);
        window->updateProgress();
        windowLabel = window->label();
        seen.release();
    });
    runToEnd(work, QStringLiteral("Writing the detailed workbook..."), LongWork::Stop::NotOffered,
             [&](WorkProgress &progress) {
                 progress.beginPart(10);
                 progress.setCountText(QStringLiteral("Writing Record: %1 of %2"), 10);
                 progress.setDone(7);
                 counted.release();
                 seen.acquire();
             });
    EXPECT_EQ(windowLabel, QStringLiteral("Writing Record: 7 of 10"));
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last(), QString()) << told.join('|').toStdString();
    EXPECT_EQ(told.count(QStringLiteral("Writing Record: 7 of 10")), 1);
}

TEST(ThreadedWork, WithoutCancelTheWindowCannotBeClosedBeforeTheWorkEnds)
{
    ThreadedWork work;
    work.setShowDelay(0);
    QSemaphore release;
    bool stopRequested = true;
    bool cancelVisible = true;
    QObject::connect(&work, &ThreadedWork::progressShown, [&] {
        QTimer::singleShot(0, [&] {
            WorkProgressWindow *window = work.progressWindow();
            ASSERT_NE(window, nullptr);
            cancelVisible = window->cancelButton()->isVisible();
            window->reject(); // Escape
            EXPECT_TRUE(window->isVisible());
            release.release();
        });
    });
    EXPECT_TRUE(
        runToEnd(work, QStringLiteral("Drawing the chart..."), LongWork::Stop::NotOffered, [&](WorkProgress &p) {
            release.acquire();
            stopRequested = p.stopRequested();
        }).finished);
    EXPECT_FALSE(stopRequested);
    EXPECT_FALSE(cancelVisible);
}

TEST(ThreadedWork, TheNextPartOfACommandTakesOverTheWindowAndItGoesAfterwards)
{
    ThreadedWork work;
    work.setShowDelay(0);
    work.setLingerTime(10000); // only the next part or the end of the wait below closes it
    int shown = 0;
    QObject::connect(&work, &ThreadedWork::progressShown, [&] { ++shown; });
    QSemaphore go;
    QObject::connect(&work, &ThreadedWork::progressShown, [&] { QTimer::singleShot(0, [&] { go.release(); }); });
    QPointer<WorkProgressWindow> first;
    QString secondLabel;
    bool ended = false;
    // The first part's handler starts the second, as the open command starts drawing its chart.
    work.start(
        QStringLiteral("Reading test"), LongWork::Stop::NotOffered, [&](WorkProgress &) { go.acquire(); },
        [&](const LongWork::Outcome &) {
            first = work.progressWindow();
            work.start(
                QStringLiteral("Drawing the chart..."), LongWork::Stop::NotOffered,
                [&](WorkProgress &) { go.acquire(); },
                [&](const LongWork::Outcome &) {
                    secondLabel = work.progressWindow() ? work.progressWindow()->label() : QString();
                    ended = true;
                });
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
    ASSERT_TRUE(first);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(work.progressWindow(), first.data());
    EXPECT_EQ(secondLabel, QStringLiteral("Drawing the chart..."));

    work.setLingerTime(0);
    runToEnd(work, QString(), LongWork::Stop::NotOffered, [&](WorkProgress &) { go.acquire(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 5000));
    EXPECT_EQ(work.progressWindow(), nullptr);
}

TEST(ThreadedWork, AnExceptionOfTheWorkReachesTheDoneHandler)
{
    ThreadedWork work;
    const LongWork::Outcome outcome = runToEnd(work, QStringLiteral("Failing"), LongWork::Stop::NotOffered,
                                               [](WorkProgress &) { throw std::runtime_error("disk gone"); });
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failureText(), QStringLiteral("disk gone"));
    EXPECT_THROW(std::rethrow_exception(outcome.failure), std::runtime_error);
}

TEST(ThreadedWork, WorkStartedWhileOtherWorkRunsWaitsItsTurnOnTheWorker)
{
    ThreadedWork work;
    QSemaphore release;
    QStringList order;
    QThread *secondThread = nullptr;
    int idle = 0;
    QObject::connect(&work, &ThreadedWork::idle, [&] { ++idle; });
    work.start(
        QStringLiteral("First"), LongWork::Stop::NotOffered,
        [&](WorkProgress &) {
            release.acquire();
            order << QStringLiteral("first ran");
        },
        [&](const LongWork::Outcome &) { order << QStringLiteral("first done"); });
    work.start(
        QStringLiteral("Second"), LongWork::Stop::NotOffered,
        [&](WorkProgress &) {
            secondThread = QThread::currentThread();
            order << QStringLiteral("second ran");
        },
        [&](const LongWork::Outcome &) { order << QStringLiteral("second done"); });
    EXPECT_TRUE(order.isEmpty());
    release.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 4; }, 20000));
    EXPECT_EQ(order, (QStringList{"first ran", "first done", "second ran", "second done"}));
    EXPECT_NE(secondThread, QThread::currentThread());
    EXPECT_EQ(idle, 1);
}
