// The tunnel service's socket, which every process of the user may write to. The input goes over a real
// connection as it comes, in lines of any content and length; the service answers or ends that client, and goes on
// serving the next one. A fake core and fake routing stand in, so a "start" runs the whole assembly and nothing else.
#include "FuzzInput.h"
#include "models/LogStore.h"
#include "support/Fakes.h"
#include "tunnel/FakeProxyCore.h"
#include "tunnel/FakeRouting.h"
#include "tunnel/TunnelServer.h"
#include "tunnel/TunnelService.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <cstdlib>

using namespace tavik;
using namespace tavik::tunnel;
using namespace Qt::StringLiterals;

namespace {

struct Service {
    Service()
    {
        group.container = folder.path();
        if (!server.listen(path))
            std::abort();
    }

    QTemporaryDir folder;
    QString path = folder.filePath(u"tunnel.sock"_s);
    test::MemoryKeyValueStore store;
    test::FakeProxyCore core;
    SystemClock clock;
    test::FakeRouting routing;
    test::FakeAppGroup group;
    test::FakeDeviceFacts device;
    LogStore log {group, clock, device};
    TunnelService service {store, group, core, routing, log, clock};
    TunnelServer server {service, [](qintptr) { return true; }};
};

// Sends the input and then a request of our own, and runs the event loop until that one is answered or the
// service has ended the connection. A service that does neither is hanging.
void exchange(QLocalSocket& socket, const QByteArray& bytes)
{
    socket.write(bytes);
    socket.write("\n{\"id\":\"last\",\"op\":\"status\"}\n");
    socket.flush();
    const QDeadlineTimer deadline(5000);
    while (socket.state() == QLocalSocket::ConnectedState) {
        if (deadline.hasExpired())
            std::abort();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (socket.canReadLine()) {
            if (socket.readLine().contains("\"id\":\"last\""))
                return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    static Service service;

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QLocalSocket socket;
        socket.connectToServer(service.path);
        if (!socket.waitForConnected(2000))
            std::abort();
        exchange(socket, bytes);
    }
    // Whatever that client did, the service still answers the next one.
    QLocalSocket next;
    next.connectToServer(service.path);
    if (!next.waitForConnected(2000))
        std::abort();
    next.write("{\"id\":1,\"op\":\"status\"}\n");
    next.flush();
    const QDeadlineTimer deadline(5000);
    while (!next.canReadLine() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!next.canReadLine())
        std::abort();
    service.service.stop();
    // The fake core's record of what it started is the test's, not the service's: without this each input would
    // leave its configuration behind, and the fuzzer would take that growth for state and stop looking for leaks.
    service.core.started.clear();
    fuzz::settle();
    return 0;
}
