// tavik-tunnel: the service that owns the tunnel. It listens in the application group's folder, keeps its
// configuration beside it and runs the installed proxy core.
#include "BuildSettings.h"
#include "base/Clock.h"
#include "base/Console.h"
#include "models/LogStore.h"
#include "platform/linux/LinuxAppGroup.h"
#include "platform/linux/LinuxDeviceFacts.h"
#include "platform/linux/SqliteKeyValueStore.h"
#include "platform/linux/TunnelPeerCredentials.h"
#include "tunnel/CoreProcess.h"
#include "tunnel/NftablesRouting.h"
#include "tunnel/TunnelServer.h"
#include "tunnel/TunnelService.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

using namespace tavik;
using namespace tavik::tunnel;
using namespace Qt::StringLiterals;

namespace {

// The mark of the core's own sockets, which the routing lets out directly.
constexpr std::uint32_t coreMark = 0x7456;

// A stop request from the session manager ends the event loop, so that the core is stopped on the way out.
int quitOnTermination(QCoreApplication& application)
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int descriptor = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [&application] { application.quit(); });
    return descriptor;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(u"tavik-tunnel"_s);
    const int terminations = quitOnTermination(application);

    LinuxAppGroup group;
    const std::optional<QString> container = group.containerPath();
    if (!container) {
        consoleLine(u"❌ The application group's folder cannot be made."_s);
        return 1;
    }
    const std::unique_ptr<SqliteKeyValueStore> store = SqliteKeyValueStore::open(*container + u"/tunnel.sqlite"_s);
    if (!store) {
        consoleLine(u"❌ The tunnel configuration store cannot be opened."_s);
        return 1;
    }
    const std::optional<CoreProcess::Program> program = CoreProcess::installed();
    if (!program)
        consoleLine(u"⚠️ No proxy core is installed: tunnels will fail to start."_s);

    SystemClock clock;
    CoreProcess core(program.value_or(CoreProcess::Program {}), clock, coreMark, settings::probeOrigins);
    NftablesRouting routing(clock);
    const LinuxDeviceFacts device;
    LogStore log(group, clock, device);
    TunnelService service(*store, group, core, routing, log, clock);
    // The build puts the region ranges beside the program; the user's own file replaces the countries it names.
    service.setRegionRanges(readRegionRanges(QCoreApplication::applicationDirPath() + u"/region-ranges.txt"_s,
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/tavik/region-ranges.txt"_s));
    TunnelServer server(service, tunnelPeerIsSameUser);
    if (!server.listen(*container + u"/tunnel.sock"_s)) {
        consoleLine(u"❌ The tunnel socket cannot be opened."_s);
        return 1;
    }
    service.startOnDemandIfEnabled();
    const int status = QCoreApplication::exec();
    service.stopFromSystem();
    // The loop has ended: the stop's status events would otherwise be lost with the connections.
    server.closeClients();
    ::close(terminations);
    return status;
}
