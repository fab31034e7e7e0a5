// tavik-bench: the product's figures beside their references, measured in one run inside the sandbox, from the
// applications folder as an installed application runs. Each figure is the median of several runs; the table says
// which goal each one meets, and the exit status is 1 when any misses.
//
// With an argument it is one of its own child processes (see Probes.h).
#include "Download.h"
#include "Measures.h"
#include "Probes.h"
#include "access/StoredLink.h"
#include "app/AppServices.h"
#include "platform/linux/UserPreferences.h"
#include "support/RunTask.h"
#include "tunnel/CoreConfiguration.h"
#include "tunnel/CoreProcess.h"
#include "tunnel/NftablesRouting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

#include <csignal>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Tavik_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_SignInPlugin)

using namespace tavik;
using namespace tavik::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int runs = 3;
constexpr int connectCycles = 200;
constexpr int searchPairs = 5;
// Odd, so that the median of the rounds' ratios is one round's.
constexpr int throughputRounds = 25;

using Figures = QHash<QString, QList<double>>;

// Runs one child of the bench and adds what it reported; false when it failed.
bool runChild(const QStringList& arguments, Figures& figures, int timeoutMs = 600000)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList withTime = arguments;
    // The spawn time goes in the arguments: the child measures its start from it.
    withTime.insert(1, QString::number(monotonicMs(), 'f', 3));
    child.start(QCoreApplication::applicationFilePath(), withTime);
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        std::fprintf(stderr, "%s did not finish\n", qPrintable(arguments.value(0)));
        return false;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3 && parts[0] == "figure")
            figures[QString::fromLatin1(parts[1])].append(parts[2].toDouble());
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(arguments.value(0)));
        return false;
    }
    return true;
}

// Runs the bench again where it must run: inside the sandbox, then from the applications folder there.
std::optional<int> runWhereItBelongs()
{
    QString program;
    QStringList arguments;
    if (!qEnvironmentVariableIsSet("TAVIK_SANDBOX")) {
        program = QCoreApplication::applicationDirPath() + u"/tavik-sandbox"_s;
        arguments = {u"--"_s, QCoreApplication::applicationFilePath()};
    } else if (const QString bundle = QDir::homePath() + u"/Applications/TavikVPN"_s;
        QCoreApplication::applicationDirPath() != bundle) {
        program = bundle + u'/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    } else {
        return std::nullopt;
    }
    QProcess again;
    again.setProcessChannelMode(QProcess::ForwardedChannels);
    again.start(program, arguments);
    again.waitForFinished(-1);
    return again.exitStatus() == QProcess::NormalExit ? again.exitCode() : 1;
}

QString socketPath()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + u"/tavik/group/tunnel.sock"_s;
}

// Signs in with the sandbox's seeded account, selects Stockholm over TCP and connects once, so that its link is
// cached as a returning user's is; that link, for the reference core.
std::optional<QString> prepare(QGuiApplication& application)
{
    AppServices services(application, openUserPreferences());
    services.start();
    QFile accounts(qEnvironmentVariable("TAVIK_SANDBOX") + u"/accounts.json"_s);
    if (!accounts.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString email = u"demo@tavik.test"_s;
    const QString password = QJsonDocument::fromJson(accounts.readAll()).object().value(email).toString();
    try {
        test::run(services.api.login(email, password), {}, 30000);
        if (!test::run(services.catalogue.refresh(), {}, 30000))
            return std::nullopt;
        for (const Server& server : services.catalogue.rawServers()) {
            if (server.city == u"Stockholm"_s && server.transport == u"tcp"_s && !server.isMobileBypass())
                services.state.setConnectedServer(server);
        }
        if (!services.state.connectedServer())
            return std::nullopt;
        test::run(services.manager.connect(u"user"_s), {}, 90000);
        if (!waitUntil([&] { return services.tunnel.status() == TunnelStatus::connected; }, 60000))
            return std::nullopt;
        test::run(services.manager.disconnect(VPNManager::disconnectButtonInitiator), {}, 30000);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the sign-in or the first connect failed: %s\n", error.what());
        return std::nullopt;
    }
    if (!waitUntil([&] { return services.tunnel.status() == TunnelStatus::disconnected; }, 30000))
        return std::nullopt;
    return savedConnectionString(services.preferences);
}

// Loads a minimal rule set of the same kind as the tunnel's, and takes it away again.
bool loadMinimalRules()
{
    QProcess nft;
    nft.start(tunnel::systemProgram(u"nft"_s), {u"-f"_s, u"-"_s});
    nft.write("add table inet tavik_bench { flags owner; }\n"
              "add chain inet tavik_bench output { type route hook output priority mangle; policy accept; }\n"
              "add rule inet tavik_bench output meta mark 0x7456 return\n");
    nft.closeWriteChannel();
    nft.waitForFinished(10000);
    return nft.exitStatus() == QProcess::NormalExit && nft.exitCode() == 0;
}

// The reference of the press, with the bare core: started with a SOCKS inbound and the link's outbound alone, the
// minimal rules loaded, then the first byte through it.
bool measureReference(const QString& link, Figures& figures)
{
    const std::optional<tunnel::CoreProcess::Program> program = tunnel::CoreProcess::installed();
    if (!program)
        return false;
    SystemClock clock;
    tunnel::CoreProcess core(*program, clock, 0x7456);
    const tunnel::CoreSettings settings {tunnel::freeLoopbackPort(), tunnel::freeLoopbackPort(), 0x7456, {}};
    const QJsonObject configuration = bareCoreConfiguration(link, settings.inboundPort);
    const double start = monotonicMs();
    try {
        test::run(core.start(configuration, settings, {}), {}, 30000);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the bare core did not start: %s\n", error.what());
        return false;
    }
    const double listening = monotonicMs();
    if (!loadMinimalRules())
        return false;
    const double ruled = monotonicMs();
    const std::optional<double> firstByte = firstByteAt({settings.inboundPort, 0});
    if (!firstByte)
        return false;
    figures[u"reference-first-byte-ms"_s].append(*firstByte - start);
    figures[u"reference-core-listening-ms"_s].append(listening - start);
    figures[u"reference-rules-ms"_s].append(ruled - listening);
    core.stop();
    // The next measurement starts with this core gone.
    return waitUntil([] { return coresInThisNetwork() == 0; }, 10000);
}

// The figures as they stand, for a pair measured side by side: the last of each makes one pair's ratio.
struct Pairing {
    const char* measured;
    const char* reference;
    const char* ratio;
};

void addPairRatios(Figures& figures, const QList<Pairing>& pairings, const Figures& before)
{
    for (const Pairing& pairing : pairings) {
        const QString measured = QString::fromLatin1(pairing.measured);
        const QString reference = QString::fromLatin1(pairing.reference);
        // Only a pair whose two halves both came in this round.
        if (figures.value(measured).size() <= before.value(measured).size()
            || figures.value(reference).size() <= before.value(reference).size() || figures[reference].last() <= 0)
            continue;
        figures[QString::fromLatin1(pairing.ratio)].append(figures[measured].last() / figures[reference].last());
    }
}

QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll().split(' ').mid(0, 3).join(' '));
}

struct Row {
    QString figure;
    QString measured;
    QString reference;
    QString goal;
    bool met;
};

int printTable(const Figures& figures)
{
    const auto m = [&](const char* name) { return median(figures.value(QString::fromLatin1(name))); };
    const auto has = [&](const char* name) { return !figures.value(QString::fromLatin1(name)).isEmpty(); };
    const auto number = [](double value, int decimals = 1) { return QString::number(value, 'f', decimals); };
    QList<Row> rows;
    // A figure against its reference: the ratio of their medians, or where the two were measured in pairs, the
    // median of the pairs' ratios, with their range.
    const auto ratioRow = [&](const QString& figure, const char* measured, const char* reference, double limit,
                              bool atMost, const QString& unit, const char* paired = nullptr) {
        const QList<double> pairs = paired ? figures.value(QString::fromLatin1(paired)) : QList<double>();
        const bool present = has(measured) && has(reference) && m(reference) > 0 && (!paired || !pairs.isEmpty());
        const double ratio = !present ? 0 : paired ? median(pairs) : m(measured) / m(reference);
        QString shown = number(ratio, 2) + u" x"_s;
        if (pairs.size() > 1)
            shown += u", %1 pairs from %2 to %3"_s.arg(pairs.size())
                         .arg(number(*std::ranges::min_element(pairs), 2), number(*std::ranges::max_element(pairs), 2));
        rows.append({figure, number(m(measured)) + u' ' + unit, number(m(reference)) + u' ' + unit,
            (atMost ? u"at most %1 x (%2)"_s : u"at least %1 x (%2)"_s).arg(limit).arg(shown),
            present && (atMost ? ratio <= limit : ratio >= limit)});
    };
    ratioRow(u"start to the first frame, signed in"_s, "app-first-frame-ms", "empty-first-frame-ms", 1.5, true, u"ms"_s,
        "first-frame-ratio");
    ratioRow(u"memory (PSS) on that screen, connected"_s, "app-pss-connected-kib", "empty-pss-kib", 1.5, true, u"KiB"_s,
        "pss-ratio");
    rows.append({u"idle for 10 s, disconnected"_s, number(m("idle-disconnected-frames"), 0) + u" frames"_s, {},
        u"no frame"_s, has("idle-disconnected-frames") && m("idle-disconnected-frames") == 0});
    rows.append({u"idle for 10 s, connected (window and service)"_s,
        number(m("idle-connected-cpu-percent"), 2) + u" % of a core"_s, {}, u"under 1 %"_s,
        has("idle-connected-cpu-percent") && m("idle-connected-cpu-percent") < 1.0});
    ratioRow(u"press to the first byte, link cached"_s, "press-to-first-byte-ms", "reference-first-byte-ms", 3.0, true,
        u"ms"_s, "first-byte-ratio");
    ratioRow(u"throughput with no core, against the bare core"_s, "direct-throughput-mibps",
        "reference-throughput-mibps", 1.3, false, u"MiB/s"_s, "direct-to-reference-ratio");
    ratioRow(u"throughput through the tunnel"_s, "tunnel-throughput-mibps", "reference-throughput-mibps", 0.95, false,
        u"MiB/s"_s, "tunnel-to-reference-ratio");
    rows.append({u"a keystroke in the search, 5,000 servers"_s, number(m("keystroke-ms-5000"), 2) + u" ms"_s, {},
        u"within 16.7 ms"_s, has("keystroke-ms-5000") && m("keystroke-ms-5000") <= 1000.0 / 60.0});
    ratioRow(u"the same against 500 servers"_s, "keystroke-ms-5000", "keystroke-ms-500", 12.0, true, u"ms"_s,
        "search-ratio");
    rows.append(
        {u"the sign-in globe, a frame at 980 x 720"_s, number(m("globe-frame-cpu-ms"), 2) + u" ms of processor time"_s,
            u"the picture alone %1 ms"_s.arg(number(m("globe-picture-ms"), 2)), u"at most 8 ms"_s,
            has("globe-frame-cpu-ms") && m("globe-frame-cpu-ms") <= 8.0});
    const auto stillRow = [&](const QString& figure, const char* frames, const char* cpu) {
        rows.append({figure, u"%1 frames, %2 % of a core"_s.arg(number(m(frames), 0), number(m(cpu), 2)), {},
            u"no frame"_s, has(frames) && m(frames) == 0});
    };
    stillRow(u"the globe with motion reduced, 3 s"_s, "globe-paused-frames", "globe-paused-cpu-percent");
    stillRow(u"the globe in a hidden window, 3 s"_s, "globe-hidden-frames", "globe-hidden-cpu-percent");
    rows.append(
        {u"200 connects: anonymous memory after the first 20"_s, number(m("cycles-memory-growth-percent"), 2) + u" %"_s,
            {}, u"within 5 %"_s, has("cycles-memory-growth-percent") && m("cycles-memory-growth-percent") <= 5.0});
    const bool nothingLeft = has("cycles-descriptor-growth") && m("cycles-descriptor-growth") <= 0
        && m("cycles-cores-left") == 0 && m("cycles-tables-left") == 0;
    rows.append({u"200 connects: left over"_s,
        u"%1 descriptors, %2 cores, %3 tables"_s.arg(number(m("cycles-descriptor-growth"), 0),
            number(m("cycles-cores-left"), 0), number(m("cycles-tables-left"), 0)),
        {}, u"nothing"_s, nothingLeft});

    // Every figure as measured, for whoever looks into a miss.
    QStringList names = figures.keys();
    names.sort();
    for (const QString& name : names)
        std::printf("%s: median %.6g of %lld\n", qPrintable(name), median(figures.value(name)),
            qlonglong(figures.value(name).size()));
    std::printf("\n");

    bool allMet = true;
    std::printf("| figure | measured | reference | goal | |\n|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        std::printf("| %s | %s | %s | %s | %s |\n", qPrintable(row.figure), qPrintable(row.measured),
            qPrintable(row.reference), qPrintable(row.goal), row.met ? "met" : "MISSED");
        allMet = allMet && row.met;
    }
    return allMet ? 0 : 1;
}

int orchestrate(QGuiApplication& application)
{
    if (const std::optional<int> status = runWhereItBelongs())
        return *status;

    QProcess service;
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.setStandardOutputFile(QProcess::nullDevice());
    QFile::remove(socketPath());
    service.start(QCoreApplication::applicationDirPath() + u"/tavik-tunnel"_s, {});
    if (!service.waitForStarted(10000) || !waitUntil([] { return QFileInfo::exists(socketPath()); }, 10000)) {
        std::fprintf(stderr, "the tunnel service did not start\n");
        return 1;
    }
    const QString servicePid = QString::number(service.processId());

    const QString loadAtStart = loadAverage();
    Figures figures;
    bool complete = false;
    if (const std::optional<QString> link = prepare(application)) {
        complete = true;
        // Each measured figure beside its reference in the same round, so that the machine's load at the moment
        // falls on both halves of a pair.
        for (int run = 0; run < runs; ++run) {
            const Figures before = figures;
            complete = measureReference(*link, figures) && complete;
            complete = runChild({u"empty-window"_s}, figures) && complete;
            complete = runChild({u"app-window"_s, servicePid}, figures) && complete;
            addPairRatios(figures,
                {{"app-first-frame-ms", "empty-first-frame-ms", "first-frame-ratio"},
                    {"app-pss-connected-kib", "empty-pss-kib", "pss-ratio"},
                    {"press-to-first-byte-ms", "reference-first-byte-ms", "first-byte-ratio"}},
                before);
        }
        complete = runChild({u"throughput"_s, servicePid, QString::number(throughputRounds)}, figures) && complete;
        for (int run = 0; run < runs; ++run)
            complete = runChild({u"globe"_s}, figures) && complete;
        // The two sizes in turn, the first of each pair alternating.
        for (int run = 0; run < searchPairs; ++run) {
            const Figures before = figures;
            const QStringList sizes
                = run % 2 == 0 ? QStringList {u"500"_s, u"5000"_s} : QStringList {u"5000"_s, u"500"_s};
            for (const QString& size : sizes)
                complete = runChild({u"search"_s, size}, figures) && complete;
            addPairRatios(figures, {{"keystroke-ms-5000", "keystroke-ms-500", "search-ratio"}}, before);
        }
        complete = runChild({u"cycles"_s, servicePid, QString::number(connectCycles)}, figures, 3600000) && complete;
    } else {
        std::fprintf(stderr, "the bench could not prepare its session\n");
    }
    const QString loadAtEnd = loadAverage();

    ::kill(pid_t(service.processId()), SIGTERM);
    service.waitForFinished(15000);
    const int status = printTable(figures);
    // The machine's load beside the table: a busy machine widens the pairs' ranges, and a miss with a wide range
    // may be its doing, which a run on a quiet machine tells.
    std::printf("\nload average (1, 5, 15 min) at the start %s, at the end %s, on %d processors\n",
        qPrintable(loadAtStart), qPrintable(loadAtEnd), QThread::idealThreadCount());
    return complete ? status : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // A child's second argument is the time it was spawned at.
    const double spawnedAt = argc > 2 ? QByteArray(argv[2]).toDouble() : 0;
    const auto argument = [&](int index) { return argc > index ? QByteArray(argv[index]).toLongLong() : 0; };
    if (mode == u"empty-window"_s)
        return emptyWindow(spawnedAt);
    if (mode == u"app-window"_s)
        return applicationWindow(spawnedAt, argument(3));
    if (mode == u"globe"_s)
        return globe();
    if (mode == u"throughput"_s)
        return throughput(argument(3), int(argument(4)));
    if (mode == u"search"_s)
        return search(int(argument(3)));
    if (mode == u"cycles"_s)
        return cycles(argument(3), int(argument(4)));
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(u"tavik-vpn"_s);
    return orchestrate(application);
}
