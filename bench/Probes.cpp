#include "Probes.h"

#include "Download.h"
#include "Measures.h"
#include "access/StoredLink.h"
#include "app/AppServices.h"
#include "app/Application.h"
#include "base/Json.h"
#include "base/Localization.h"
#include "platform/linux/SqliteKeyValueStore.h"
#include "platform/linux/UserPreferences.h"
#include "screens/connection/ServerListModel.h"
#include "support/RunTask.h"
#include "tunnel/CoreConfiguration.h"
#include "tunnel/CoreProcess.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace tavik::bench {

using namespace Qt::StringLiterals;

namespace {

constexpr int settleMs = 3000;
constexpr int idleMs = 10000;
constexpr qint64 downloadBytes = qint64(64) * 1024 * 1024;
// The tunnel's own core marks its sockets so; the routing lets them out directly.
constexpr std::uint32_t coreMark = 0x7456;

// Counts the frames a window draws, and tells when it drew its first.
class FrameCounter {
public:
    explicit FrameCounter(QQuickWindow* window)
    {
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            if (!firstAtMs)
                firstAtMs = monotonicMs();
            ++frames;
        });
    }
    std::optional<double> firstAtMs;
    int frames = 0;
};

bool connectNow(AppServices& services)
{
    try {
        test::run(services.manager.connect(u"user"_s), {}, 90000);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the connect failed: %s\n", error.what());
        return false;
    }
    return waitUntil(
        [&] {
            return services.state.status() == VPNStatus::connected
                && services.tunnel.status() == TunnelStatus::connected;
        },
        60000);
}

bool disconnectNow(AppServices& services)
{
    try {
        test::run(services.manager.disconnect(VPNManager::disconnectButtonInitiator), {}, 30000);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the disconnect failed: %s\n", error.what());
        return false;
    }
    return waitUntil([&] { return services.tunnel.status() == TunnelStatus::disconnected; }, 30000)
        && waitUntil([] { return coresInThisNetwork() == 0; }, 10000);
}

} // namespace

QJsonObject bareCoreConfiguration(const QString& link, quint16 socksPort, std::uint32_t mark)
{
    QJsonObject outbound = tunnel::outboundFromLink(link);
    if (mark != 0) {
        QJsonObject stream = outbound.value(u"streamSettings"_s).toObject();
        QJsonObject options = stream.value(u"sockopt"_s).toObject();
        options.insert(u"mark"_s, qint64(mark));
        stream.insert(u"sockopt"_s, options);
        outbound.insert(u"streamSettings"_s, stream);
    }
    return {
        {u"inbounds"_s,
            QJsonArray {QJsonObject {{u"tag"_s, u"socks"_s}, {u"listen"_s, u"127.0.0.1"_s}, {u"port"_s, socksPort},
                {u"protocol"_s, u"socks"_s}}}},
        {u"outbounds"_s, QJsonArray {outbound}},
    };
}

int throughput(qint64 servicePid, int rounds)
{
    int argc = 1;
    char name[] = "tavik-vpn";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(u"tavik-vpn"_s);
    AppServices services(application, openUserPreferences());
    services.start();
    const std::optional<QString> link = savedConnectionString(services.preferences);
    const std::optional<tunnel::CoreProcess::Program> program = tunnel::CoreProcess::installed();
    if (!link || !program) {
        std::fprintf(stderr, "no saved link, or no proxy core\n");
        return 1;
    }
    // The bare core, its outbound marked as the tunnel's own core's is, so that it reaches the server around the
    // tunnel; it and the tunnel are both up, and each idles while the other is measured.
    SystemClock clock;
    tunnel::CoreProcess core(*program, clock, coreMark);
    const tunnel::CoreSettings settings {tunnel::freeLoopbackPort(), tunnel::freeLoopbackPort(), coreMark, {}};
    try {
        test::run(core.start(bareCoreConfiguration(*link, settings.inboundPort, coreMark), settings, {}), {}, 30000);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the bare core did not start: %s\n", error.what());
        return 1;
    }
    pause(2000);
    if (!connectNow(services))
        return 1;
    pause(1000);

    // Round after round, each path in its turn, the order turned a step each round: a change of the machine's load
    // falls on all three alike, and each round's ratios compare downloads made within seconds of each other. The
    // processor time that each core spent on its download, a MiB, says whether the tunnel's core works harder for a
    // byte than the bare one, which a busy machine does not change as it changes the rates.
    const std::optional<qint64> tunnelCore = coreStartedBy(servicePid);
    const std::optional<qint64> bareCore = core.processId();
    if (!tunnelCore || !bareCore) {
        std::fprintf(stderr, "the tunnel's core or the bare core is not running\n");
        return 1;
    }
    struct Path {
        const char* figure;
        DownloadPath path;
        std::optional<qint64> core;
        const char* processorFigure;
    };
    const std::array<Path, 3> paths {
        Path {"direct-throughput-mibps", {0, coreMark}, {}, nullptr},
        Path {"reference-throughput-mibps", {settings.inboundPort, 0}, bareCore, "reference-core-cpu-ms-per-mib"},
        Path {"tunnel-throughput-mibps", {0, 0}, tunnelCore, "tunnel-core-cpu-ms-per-mib"},
    };
    const double mebibytes = double(downloadBytes) / (1024.0 * 1024.0);
    for (int round = 0; round < rounds; ++round) {
        std::array<double, 3> rates {};
        for (std::size_t step = 0; step < paths.size(); ++step) {
            const std::size_t which = (step + std::size_t(round)) % paths.size();
            const Path& path = paths[which];
            const double before = path.core ? processorSeconds(*path.core) : 0;
            const std::optional<double> rate = downloadMiBps(downloadBytes, path.path);
            if (!rate) {
                std::fprintf(stderr, "a download for %s did not arrive whole\n", path.figure);
                return 1;
            }
            rates[which] = *rate;
            report(path.figure, *rate);
            if (path.core)
                report(path.processorFigure, (processorSeconds(*path.core) - before) * 1000.0 / mebibytes);
        }
        report("direct-to-reference-ratio", rates[0] / rates[1]);
        report("tunnel-to-reference-ratio", rates[2] / rates[1]);
    }
    core.stop();
    return disconnectNow(services) ? 0 : 1;
}

int emptyWindow(double spawnedAtMs)
{
    int argc = 1;
    char name[] = "tavik-bench";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { width: 980; height: 720; visible: true; color: \"white\" }");
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects()[0]);
    if (!window)
        return 1;
    FrameCounter counter(window);
    if (!waitUntil([&] { return counter.firstAtMs.has_value(); }, 20000))
        return 1;
    report("empty-first-frame-ms", *counter.firstAtMs - spawnedAtMs);
    pause(settleMs);
    report("empty-pss-kib", pssKiB(QCoreApplication::applicationPid()).value_or(0));
    return 0;
}

int applicationWindow(double spawnedAtMs, qint64 servicePid)
{
    int argc = 1;
    char name[] = "tavik-vpn";
    char* argv[] = {name, nullptr};
    // As the application makes it: its tray menu is a widget.
    QApplication application(argc, argv);
    QGuiApplication::setApplicationName(u"tavik-vpn"_s);
    const Localization localization(languageFor(QLocale::system()));
    Application app(application, openUserPreferences());
    if (!app.start({}))
        return 1;
    FrameCounter counter(app.window());
    if (!waitUntil([&] { return counter.firstAtMs.has_value(); }, 20000))
        return 1;
    report("app-first-frame-ms", *counter.firstAtMs - spawnedAtMs);
    const qint64 self = QCoreApplication::applicationPid();

    // Idle and disconnected: nothing moves, so nothing is drawn.
    pause(settleMs);
    counter.frames = 0;
    pause(idleMs);
    report("idle-disconnected-frames", counter.frames);
    counter.frames = 0;

    // The press: the link is cached from an earlier connect, as it is for a returning user.
    const double pressed = monotonicMs();
    AppServices& services = app.services();
    if (!connectNow(services))
        return 1;
    const double connected = monotonicMs();
    const std::optional<double> firstByte = firstByteAt({});
    if (!firstByte)
        return 1;
    report("press-to-first-byte-ms", *firstByte - pressed);
    report("press-to-connected-ms", connected - pressed);

    pause(settleMs);
    report("app-pss-connected-kib", pssKiB(self).value_or(0));
    counter.frames = 0;
    const double before = processorSeconds(self) + processorSeconds(servicePid);
    pause(idleMs);
    const double used = processorSeconds(self) + processorSeconds(servicePid) - before;
    report("idle-connected-cpu-percent", used / (idleMs / 1000.0) * 100.0);
    report("idle-connected-frames", counter.frames);
    return disconnectNow(services) ? 0 : 1;
}

int search(int servers)
{
    int argc = 1;
    char name[] = "tavik-bench";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    const Localization localization(languageFor(QLocale::system()));
    // A catalogue of this size, stored where the application keeps its own, in a folder of the bench's.
    QTemporaryDir folder;
    std::unique_ptr<KeyValueStore> preferences = SqliteKeyValueStore::open(folder.filePath(u"preferences.sqlite"_s));
    if (!preferences)
        return 1;
    static const QStringList cities {u"Stockholm"_s, u"Warsaw"_s, u"Helsinki"_s, u"Amsterdam"_s, u"Frankfurt"_s,
        u"Tallinn"_s, u"Riga"_s, u"Vilnius"_s, u"Prague"_s, u"Vienna"_s};
    static const QStringList codes {
        u"SE"_s, u"PL"_s, u"FI"_s, u"NL"_s, u"DE"_s, u"EE"_s, u"LV"_s, u"LT"_s, u"CZ"_s, u"AT"_s};
    QList<Server> list;
    for (int i = 0; i < servers; ++i) {
        Server server;
        server.id = u"bench-%1"_s.arg(i);
        server.name = u"%1 %2"_s.arg(cities[i % cities.size()]).arg(i);
        server.country = server.name;
        server.countryCode = codes[i % codes.size()];
        server.city = u"%1 %2"_s.arg(cities[i % cities.size()]).arg(i / cities.size());
        server.ipAddress = u"192.88.99.%1"_s.arg(10 + i % 200);
        server.available = true;
        server.transport = i % 3 == 0 ? u"tcp"_s : u"ws"_s;
        server.pingMs = 20 + i % 90;
        list.append(server);
    }
    preferences->set(ServersCache::kServers, json::compact(json::encode(list)));
    // Fresh, so that nothing asks the service for its own list instead.
    preferences->set(ServersCache::kSyncedAt, QDateTime::currentDateTimeUtc());
    AppServices services(application, std::move(preferences));
    ServerListModel model({services.manager, services.access, services.catalogue, services.pings, services.displayNames,
        services.api, services.notifications, services.clock});
    if (services.catalogue.servers().size() != servers) {
        std::fprintf(stderr, "the catalogue holds %lld servers\n", qlonglong(services.catalogue.servers().size()));
        return 1;
    }
    // The list as it opens: its rows are there once it has taken its snapshot of the catalogue.
    model.appear();
    if (!waitUntil([&] { return model.rows()->count() > 0; }, 30000)) {
        std::fprintf(stderr, "the list did not fill\n");
        return 1;
    }

    QList<double> keystrokes;
    // Enough keystrokes that the median of the short ones, against 500 servers, stands above the clock's and the
    // scheduler's noise.
    for (int round = 0; round < 15; ++round) {
        QString typed;
        for (const QChar letter : u"Stockh"_s) {
            typed += letter;
            const double start = monotonicMs();
            model.setSearchText(typed);
            keystrokes.append(monotonicMs() - start);
        }
        if (model.rows()->count() == 0) {
            std::fprintf(stderr, "the search found nothing\n");
            return 1;
        }
        model.setSearchText({});
    }
    report(servers >= 5000 ? "keystroke-ms-5000" : "keystroke-ms-500", median(keystrokes));
    return 0;
}

int cycles(qint64 servicePid, int count)
{
    int argc = 1;
    char name[] = "tavik-vpn";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(u"tavik-vpn"_s);
    AppServices services(application, openUserPreferences());
    services.start();
    const qint64 self = QCoreApplication::applicationPid();
    // Anonymous memory: what a leak grows, and what other processes on the machine do not move.
    const auto memory = [&] { return anonymousKiB(self).value_or(0) + anonymousKiB(servicePid).value_or(0); };
    const auto proportional = [&] { return pssKiB(self).value_or(0) + pssKiB(servicePid).value_or(0); };
    const auto descriptors = [&] { return descriptorCount(self) + descriptorCount(servicePid); };
    // The session learns the tunnel's state from the service first, as it does at every start.
    pause(2000);

    double memoryAfterWarmUp = 0;
    double ownMemoryAfterWarmUp = 0;
    double proportionalAfterWarmUp = 0;
    int descriptorsAfterWarmUp = 0;
    for (int cycle = 1; cycle <= count; ++cycle) {
        if (!connectNow(services) || !disconnectNow(services)) {
            std::fprintf(stderr, "cycle %d failed\n", cycle);
            return 1;
        }
        if (cycle == 20) {
            pause(1000);
            memoryAfterWarmUp = memory();
            ownMemoryAfterWarmUp = anonymousKiB(self).value_or(0);
            proportionalAfterWarmUp = proportional();
            descriptorsAfterWarmUp = descriptors();
        }
    }
    pause(1000);
    const double memoryAtEnd = memory();
    const double ownMemoryAtEnd = anonymousKiB(self).value_or(0);
    report("cycles-memory-growth-percent", (memoryAtEnd - memoryAfterWarmUp) / memoryAfterWarmUp * 100.0);
    // Which side grew, for whoever looks into a miss; and the proportional size, which the machine's other
    // processes move too.
    report("cycles-application-growth-kib", ownMemoryAtEnd - ownMemoryAfterWarmUp);
    report("cycles-service-growth-kib", (memoryAtEnd - ownMemoryAtEnd) - (memoryAfterWarmUp - ownMemoryAfterWarmUp));
    report("cycles-pss-growth-percent", (proportional() - proportionalAfterWarmUp) / proportionalAfterWarmUp * 100.0);
    report("cycles-descriptor-growth", descriptors() - descriptorsAfterWarmUp);
    report("cycles-cores-left", coresInThisNetwork());
    report("cycles-tables-left", tunnelTables());
    return 0;
}

} // namespace tavik::bench
