#pragma once
// The system's requests that the program end (SIGTERM from a shutdown or a service manager, SIGHUP when the
// session or terminal goes away, SIGINT from Ctrl+C) turned into a Qt signal on the thread that made this
// object, so the program can end as its Exit command does and keep what waits in memory. Without it these
// signals end the process on the spot.
//
// The handler only writes the signal's number into a pipe (all a signal handler may safely do); a socket
// notifier on the pipe's other end emits requested() from the event loop. While the program is ending it
// runs no event loop, so a second request meanwhile is not seen by the program: it is told on standard
// error and otherwise ignored, so that the saving is not cut short. A third request ends the process at
// once, as without this object, for when the ending itself hangs.
//
// POSIX only; one object at a time (the handlers are process-wide). Dropping it restores the default
// actions.
#include <QObject>

class QSocketNotifier;

class EndRequests : public QObject {
    Q_OBJECT
public:
    static constexpr int EndAtOnceAfter = 3;

    explicit EndRequests(QObject *parent = nullptr);
    ~EndRequests() override;
    EndRequests(const EndRequests &) = delete;
    EndRequests &operator=(const EndRequests &) = delete;

    // False when no pipe could be made; the signals then keep their default actions.
    bool isActive() const { return notifier_ != nullptr; }

    // "SIGTERM", "SIGHUP", "SIGINT".
    static QString signalName(int signalNumber);

signals:
    void requested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *notifier_ = nullptr;
};
