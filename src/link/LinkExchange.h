#pragma once
// One exchange with the instrument as a state machine on the windows' thread: start() returns at once, the
// exchange goes on when its clock timer fires or bytes arrive, and finished() tells how it ended. Owns the
// exchange's own SerialLink (a port opened for just this exchange) and its timer; while it runs the clock is
// marked busy with a command, so the serial ticks of other windows keep out of the exchange.
//
//   auto *download = new SequenceDownload(context, progress, name, rotorBob, this);
//   connect(download, &LinkExchange::finished, this, [download](bool ok) { ...; download->deleteLater(); });
//   download->start();
//
// A failure has been told to the user (through the context's prompts, with the command's own texts) by the
// time finished(false) comes. Destroying a running exchange stops it and closes its port.
//
// An exchange may also run on a port its caller holds open (a run that goes on reading after it, as the
// calibration check's download does): it then leaves the port open when it succeeds, closes it on a failure
// as any exchange does, and hears no news of arriving bytes (the port's owner does).
#include "link/LinkFailure.h"
#include "link/SerialLink.h"
#include "platform/Clock.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

struct AppContext;

class LinkExchange : public QObject {
    Q_OBJECT
public:
    ~LinkExchange() override;

    // Begins on the next turn of the clock (a zero-second timer), so everything the exchange does happens in
    // its handlers, never inside the caller's call. Ignored while it runs.
    void start();
    bool isRunning() const { return running_; }
    // Ends a running exchange where it is, silently: nothing more is sent, no finished() comes. The exchange's
    // own port closes; a borrowed one is left to its owner.
    void cancel();

signals:
    // Text for the caller's status panel.
    void statusChanged(const QString &text);
    void finished(bool ok);

protected:
    LinkExchange(AppContext &context, QObject *parent);
    // On `link`, open and owned by the caller, which must outlive the exchange.
    LinkExchange(AppContext &context, SerialLink &link, QObject *parent);

    AppContext &context() { return context_; }
    SerialLink &link() { return link_; }
    // The next step runs on timeout() after `seconds` on the clock.
    void after(double seconds) { timer_.start(seconds); }

    virtual void begin() = 0;
    virtual void timeout() = 0;
    virtual void bytesArrived() {}

    // Ends the exchange: stops the timer and closes the port, then tells the user (when `tell` is given),
    // then emits finished(ok).
    void finish(bool ok, const std::function<void()> &tell = {});
    // Ends it with the command's port message (LinkFailure).
    void fail(LinkCommand command);

private:
    void onTimer();

    AppContext &context_;
    std::unique_ptr<SerialLink> ownLink_; // null on a borrowed port
    SerialLink &link_;
    ClockTimer timer_;
    std::optional<Clock::CommandWait> busy_;
    bool running_ = false;
    bool begun_ = false;
};
