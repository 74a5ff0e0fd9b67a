/*
 * Builds and starts one-byte exchanges for Start and Stop Test, and guards the real-time screen.
 * begin() opens a port, writes the control byte and finishes straight away, since no reply is
 * expected.
 */
#include "link/StandAloneTest.h"

#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "platform/Prompts.h"

StandAloneTest::StandAloneTest(AppContext &context, char code, LinkCommand command, QObject *parent)
    : LinkExchange(context, parent), code_(code), command_(command)
{}

StandAloneTest *StandAloneTest::startTest(AppContext &context, QObject *parent)
{
    auto *exchange = new StandAloneTest(context, startByte, LinkCommand::StartTest, parent);
    exchange->start();
    return exchange;
}

StandAloneTest *StandAloneTest::stopTest(AppContext &context, QObject *parent)
{
    auto *exchange = new StandAloneTest(context, stopByte, LinkCommand::StopTest, parent);
    exchange->start();
    return exchange;
}

void StandAloneTest::begin()
{
    link().initialCommport();
    // Failures go through fail() with the stored command, so Start and Stop each show their own
    // title.
    if (!link().open() || !link().writeByte(code_))
        return fail(command_);
    finish(true);
}

bool StandAloneTest::realTimeAllowed(AppContext &context)
{
    // Dereferences context.state and context.prompts without checking, so both must be set.
    if (context.state->SequenceSent)
        return true;
    context.prompts->message(realTimeRefusedText(), realTimeRefusedTitle(), MsgButtons::Ok, MsgIcon::Exclamation);
    return false;
}
