#include "platform/EndRequests.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

int pipeRead = -1;
int pipeWrite = -1;
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free counter");

constexpr char kSecondText[] = "K7100DAQ: already ending; what waits is being saved (a third request ends at once)\n";

extern "C" void onEndSignal(int signalNumber)
{
    const int savedErrno = errno;
    const int count = ++received;
    if (count >= EndRequests::EndAtOnceAfter) {
        // The ending hangs and someone insists: the default action, as if this handler had never been there.
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
    } else if (count == 2) {
        (void)!::write(STDERR_FILENO, kSecondText, sizeof kSecondText - 1);
    }
    const auto byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: a full pipe already holds requests enough.
    (void)!::write(pipeWrite, &byte, 1);
    errno = savedErrno;
}

bool makePipe()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    for (const int fd : fds) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC); // a child process (a PDF viewer, a spreadsheet) gets none of it
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    pipeRead = fds[0];
    pipeWrite = fds[1];
    return true;
}

void setHandler(void (*handler)(int))
{
    for (const int s : kSignals) {
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART; // the windows' system calls go on undisturbed
        ::sigaction(s, &action, nullptr);
    }
}

} // namespace

EndRequests::EndRequests(QObject *parent) : QObject(parent)
{
    if (pipeWrite >= 0 || !makePipe())
        return;
    received = 0;
    notifier_ = new QSocketNotifier(qintptr(pipeRead), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndRequests::readPipe);
    setHandler(onEndSignal);
}

EndRequests::~EndRequests()
{
    if (!notifier_)
        return;
    setHandler(SIG_DFL);
    delete notifier_;
    ::close(pipeRead);
    ::close(pipeWrite);
    pipeRead = pipeWrite = -1;
}

QString EndRequests::signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGHUP: return QStringLiteral("SIGHUP");
    case SIGINT: return QStringLiteral("SIGINT");
    default: return QStringLiteral("signal %1").arg(signalNumber);
    }
}

void EndRequests::readPipe()
{
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = ::read(pipeRead, bytes, sizeof bytes);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            emit requested(int(bytes[i]));
    }
}
