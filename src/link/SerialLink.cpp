/*
 * Wraps the one SerialPort that this link gets from the context's factory. initialCommport maps
 * CommPortNumber to a device name and open() uses that name. write and read treat a closed or
 * failed port as a failure. reportFailure gathers the reason, closes the port, writes the trace
 * line and shows the command's message.
 */
#include "link/SerialLink.h"

#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "platform/PortMap.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

SerialLink::SerialLink(AppContext &context) : context_(context)
{
    // Without a factory port_ stays null, and every method then reports a closed port or a
    // failure.
    if (context_.makePort)
        port_ = context_.makePort();
}

SerialLink::~SerialLink()
{
    close();
}

void SerialLink::initialCommport()
{
    close();
    // Port number 1 is used when there is no program state, and PortMap::defaultDevice when there
    // is no port map.
    const int number = context_.state ? context_.state->CommPortNumber : 1;
    device_ = context_.ports ? context_.ports->device(number) : PortMap::defaultDevice(number);
}

bool SerialLink::open()
{
    if (!port_)
        return false;
    // The device is selected lazily when initialCommport was never called.
    if (device_.isEmpty())
        initialCommport();
    return port_->open(device_);
}

void SerialLink::close()
{
    if (port_ && port_->isOpen())
        port_->close();
}

bool SerialLink::isOpen() const
{
    return port_ && port_->isOpen();
}

bool SerialLink::write(const QByteArray &bytes)
{
    if (!isOpen())
        return false;
    // A write whose data went out still counts as failed if the port reports a failure afterwards.
    return port_->write(bytes) && !port_->hasFailed();
}

void SerialLink::setBytesArrivedHandler(std::function<void()> handler)
{
    if (port_)
        port_->setBytesArrivedHandler(std::move(handler));
}

QByteArray SerialLink::readAvailable()
{
    if (!isOpen())
        return {};
    const QByteArray in = port_->readAll();
    // Bytes returned by a read that broke the line are dropped, so callers see an empty result and
    // then check hasFailed().
    return port_->hasFailed() ? QByteArray() : in;
}

qint64 SerialLink::bytesAvailable()
{
    return isOpen() ? port_->bytesAvailable() : 0;
}

bool SerialLink::hasFailed() const
{
    return port_ && port_->hasFailed();
}

QString SerialLink::errorString() const
{
    return port_ ? port_->errorString() : QStringLiteral("No serial port available");
}

void SerialLink::reportFailure(LinkCommand command)
{
    // The reason and the access-denied flag are taken before close(), while the port still holds
    // the failure's state.
    const QString reason = errorString();
    const bool denied = port_ && port_->accessDenied();
    close();
    const LinkFailure failure = LinkFailure::forCommand(command);
    const QString details = LinkFailure::details(device_, reason, denied, userName());
    if (port_)
        port_->note(device_, details);
    if (context_.prompts)
        context_.prompts->messageWithDetails(failure.text, failure.title, details, MsgButtons::Ok, MsgIcon::Critical);
}

QString SerialLink::userName()
{
#ifdef Q_OS_UNIX
    // The login the process runs as (the environment may still name whoever started a su or sudo).
    if (const passwd *entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    QString user = qEnvironmentVariable("USER");
    // On Unix this is reached only when there is no passwd entry. USERNAME is the fallback, and
    // the result can be empty.
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return user;
}
