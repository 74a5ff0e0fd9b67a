#pragma once
// The main window's stand-alone test commands: start the instrument on the sequence it holds (it runs
// and stores its results itself, for a later retrieve) and stop a running test, each a single byte with
// no reply on a port opened for just that command; and the guard in front of the real-time screen, which
// needs a sequence sent in this run of the program.
#include "link/LinkExchange.h"

#include <QString>

class StandAloneTest : public LinkExchange {
    Q_OBJECT
public:
    static constexpr char startByte = LinkProtocol::StandAloneStart;
    static constexpr char stopByte = LinkProtocol::StandAloneStop;

    static QString realTimeRefusedText()
    {
        return QStringLiteral("You must go to the Setup screen and send the sequence to the K7100 in order to run a "
                              "real time test.");
    }
    static QString realTimeRefusedTitle() { return QStringLiteral("Operation Error"); }

    // Start Test, started: opens the port of CommPortNumber, writes byte 5, closes the port. Sends whether or not
    // a sequence was sent in this run. On failure shows "Comm Port Error".
    static StandAloneTest *startTest(AppContext &context, QObject *parent = nullptr);
    // Stop Test, started: the same with byte 6; on failure shows "Comm port Error".
    static StandAloneTest *stopTest(AppContext &context, QObject *parent = nullptr);

    // Real Time Test guard: true when SequenceSent (the caller hides the main window and shows the
    // real-time screen); otherwise shows the "Operation Error" message and returns false.
    static bool realTimeAllowed(AppContext &context);

    // The exchange of one control byte, not started yet (startTest() and stopTest() above make and start it).
    StandAloneTest(AppContext &context, char code, LinkCommand command, QObject *parent = nullptr);
    char code() const { return code_; }

private:
    void begin() override;
    void timeout() override {}

    char code_;
    LinkCommand command_;
};
