// The message a later start hands to the running one over the instance's socket, which any process of the user can
// write to. Whatever comes, in one piece or cut short, the running start takes at most one message a connection,
// only absolute links from it, and still takes the next start's links.
#include "FuzzInput.h"
#include "platform/linux/SingleInstance.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QUrl>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

struct Running {
    Running()
    {
        if (instance.claim({}) != SingleInstance::Role::first)
            fuzz::fail("the first start does not listen");
        QObject::connect(&instance, &IncomingLinks::linksReceived, [this](const QStringList& links) {
            ++messages;
            for (const QString& link : links)
                if (QUrl(link).isRelative())
                    fuzz::fail("a handed-over link is not absolute");
            received = links;
        });
    }

    QTemporaryDir folder;
    SingleInstance instance {folder.path()};
    int messages = 0;
    QStringList received;
};

// Writes the bytes over one connection and leaves, as a later start does, then turns the event loop a little.
void send(const QString& path, const QByteArray& bytes)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(2000))
        fuzz::fail("the running start does not answer");
    socket.write(bytes);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(2000)) { }
    socket.disconnectFromServer();
    const QDeadlineTimer deadline(20);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    static Running running;

    running.messages = 0;
    send(running.instance.socketPath(), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (running.messages > 1)
        fuzz::fail("one connection handed over more than one message");
    // The next start still gets through.
    running.messages = 0;
    send(running.instance.socketPath(), "{\"links\":[\"tavikvpnapp://servers\"]}\n");
    const QDeadlineTimer deadline(2000);
    while (running.messages == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (running.received != QStringList {u"tavikvpnapp://servers"_s})
        fuzz::fail("the next start's links did not arrive");
    fuzz::settle();
    return 0;
}
