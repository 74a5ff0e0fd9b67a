// The system's requests to end, as real signals sent to this process: each arrives as requested() from
// the event loop instead of ending the process; a third while the program has not ended ends it at once.
#include "platform/EndRequests.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>

TEST(EndRequests, EachSignalArrivesFromTheEventLoopInsteadOfEndingTheProgram)
{
    EndRequests requests;
    ASSERT_TRUE(requests.isActive());
    QSignalSpy spy(&requests, &EndRequests::requested);
    for (const int s : {SIGTERM, SIGHUP}) {
        ASSERT_EQ(std::raise(s), 0);
        EXPECT_TRUE(spy.isEmpty()) << "nothing is done inside the signal handler";
        ASSERT_TRUE(spy.wait(5000)) << EndRequests::signalName(s).toStdString();
        EXPECT_EQ(spy.takeFirst().at(0).toInt(), s);
    }
}

TEST(EndRequestsDeathTest, TheThirdRequestEndsAtOnceTheSecondIsOnlyTold)
{
    EXPECT_EXIT(
        {
            EndRequests requests;
            std::raise(SIGTERM);
            std::raise(SIGINT); // "already ending" on standard error
            std::raise(SIGTERM);
            std::_Exit(0); // not reached
        },
        testing::KilledBySignal(SIGTERM), "already ending");
}
