#pragma once
// The program's LongWork. The work runs on a thread of its own and start() returns at once: the windows
// keep painting, their timers tick and they answer the user and assistive technology. Once the work has
// taken showDelay() (half a second), an application-modal progress window says what is being done, how far
// it is, and offers Cancel when the caller allows it; what the user may not do meanwhile is kept from them
// by that window, not by holding the thread. The `done` handler runs on the calling thread when the work
// ends. Work started while other work runs waits for it, in order.
//
// A command of several parts (the open command reads the test, then draws its chart) shows one window:
// a window still up when the next work starts within lingerTime() is taken over by it.
#include "platform/LongWork.h"
#include "platform/WorkProgressWindow.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>

class QThread;
class QTimer;

class ThreadedWork : public QObject, public LongWork {
    Q_OBJECT
public:
    explicit ThreadedWork(QObject *parent = nullptr);
    // Waits for work still running (the program is ending): its thread must not outlive what it reads.
    ~ThreadedWork() override;

    void start(const QString &label, Stop stop, Work work, Done done) override;

    // True from start() until the last `done` handler has run.
    bool busy() const { return running_ != nullptr; }

    void setShowDelay(int ms) { showDelayMs_ = ms; }
    int showDelay() const { return showDelayMs_; }
    void setLingerTime(int ms) { lingerMs_ = ms; }
    int lingerTime() const { return lingerMs_; }

    // The progress window while it is shown (for tests and screenshots).
    WorkProgressWindow *progressWindow() const { return window_; }

signals:
    // The progress window came up for a work, or was taken over by the next part (it shows `label`).
    void progressShown(const QString &label);
    // The running work's count text changed ("Writing Record: 5 of 10"; "" once the work has ended).
    void progressCounted(const QString &text);
    // No work runs or waits any more (after the last `done` handler).
    void idle();
    // True when work starts while none ran, false with idle(): what the user may not start meanwhile is
    // switched off and on by it.
    void busyChanged(bool busy);

private:
    struct Job;
    void launch(std::unique_ptr<Job> job);
    void showWindow();
    void finished();
    void closeWindow();

    int showDelayMs_ = 500;
    int lingerMs_ = 200;
    std::unique_ptr<Job> running_;
    std::deque<std::unique_ptr<Job>> waiting_;
    QPointer<WorkProgressWindow> window_;
    QTimer *linger_ = nullptr;
    QTimer *showTimer_ = nullptr;
    QTimer *poll_ = nullptr;
    QString shownCount_;
};
