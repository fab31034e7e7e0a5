#include "tunnel/CoreProcess.h"

#include "tunnel/TunnelErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QUrl>

#include <arpa/inet.h>
#include <csignal>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <stop_token>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace tavik::tunnel {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// How long the core may take to listen, in steps of the polling interval, and to answer a statistics query.
constexpr Duration pollInterval = 25ms;
constexpr int startPolls = 400;
constexpr Duration statsTimeout = 3s;
// How long the program may take to be running at all, and how long a core that was asked to end may take before it
// is killed; a killed one is gone at once.
constexpr Duration launchTimeout = 5s;
constexpr Duration endTimeout = 3s;
// How long the probes through a new core may take: a TLS handshake with a host behind the server, which a server
// that answers gives well within this even on a slow network, and a censor that drops its packets never does.
constexpr Duration reachTimeout = 6s;
constexpr qsizetype probeCount = 2;

bool listensOnLoopback(quint16 port)
{
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A loopback connection is accepted or refused at once.
    const bool accepted = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(probe);
    return accepted;
}

} // namespace

quint16 freeLoopbackPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

namespace {

// A protocol buffer's varint at the position, which moves past it; none when the bytes end first.
std::optional<quint64> readVarint(const QByteArray& bytes, qsizetype& at)
{
    quint64 value = 0;
    for (int shift = 0; shift < 64 && at < bytes.size(); shift += 7) {
        const auto byte = quint8(bytes.at(at++));
        value |= quint64(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0)
            return value;
    }
    return std::nullopt;
}

// The fields of one protocol buffer message, in order: number, and the bytes of a length-delimited field or the
// value of a varint. False when the message is cut short or uses another wire type.
bool forEachField(const QByteArray& message, const std::function<void(quint64, const QByteArray&, quint64)>& take)
{
    static constexpr quint64 varint = 0;
    static constexpr quint64 lengthDelimited = 2;
    qsizetype at = 0;
    while (at < message.size()) {
        const std::optional<quint64> key = readVarint(message, at);
        if (!key)
            return false;
        const quint64 field = *key >> 3;
        const quint64 type = *key & 7;
        const std::optional<quint64> value = readVarint(message, at);
        if (!value)
            return false;
        if (type == varint) {
            take(field, {}, *value);
        } else if (type == lengthDelimited && *value <= quint64(message.size() - at)) {
            take(field, message.mid(at, qsizetype(*value)), 0);
            at += qsizetype(*value);
        } else {
            return false;
        }
    }
    return true;
}

// Adds one named counter to the sums when it is one of the tunnel's inbound.
void addCounter(TrafficCounts& counts, const QString& name, quint64 value)
{
    if (!name.startsWith(u"inbound>>>"_s + inboundTag.toString() + u">>>traffic>>>"_s))
        return;
    if (name.endsWith(u">>>uplink"))
        counts.up += value;
    else if (name.endsWith(u">>>downlink"))
        counts.down += value;
}

} // namespace

std::optional<TrafficCounts> parseStatsReply(const QByteArray& body)
{
    // One gRPC message: a compression flag of 0, its length in four bytes, then the message.
    static constexpr qsizetype header = 5;
    if (body.size() < header || body.at(0) != 0)
        return std::nullopt;
    const quint32 length = (quint32(quint8(body.at(1))) << 24) | (quint32(quint8(body.at(2))) << 16)
        | (quint32(quint8(body.at(3))) << 8) | quint32(quint8(body.at(4)));
    if (quint64(body.size() - header) != length)
        return std::nullopt;
    // The reply's field 1 is each counter: its field 1 the name, its field 2 the value.
    TrafficCounts counts;
    bool readable = true;
    const bool whole = forEachField(body.mid(header), [&](quint64 field, const QByteArray& stat, quint64) {
        if (field != 1)
            return;
        QString name;
        quint64 value = 0;
        readable = readable && forEachField(stat, [&](quint64 member, const QByteArray& text, quint64 number) {
            if (member == 1)
                name = QString::fromUtf8(text);
            else if (member == 2)
                value = number;
        });
        addCounter(counts, name, value);
    });
    if (!whole || !readable)
        return std::nullopt;
    return counts;
}

std::optional<CoreProcess::Program> CoreProcess::installed()
{
    if (const QString xray = QStandardPaths::findExecutable(u"xray"_s); !xray.isEmpty())
        return Program {xray, {u"run"_s, u"-config"_s, u"stdin:"_s},
            u"/xray.app.stats.command.StatsService/QueryStats"_s, u"XRAY_LOCATION_ASSET"_s, {}};
    const QString v2ray = QStandardPaths::findExecutable(u"v2ray"_s);
    if (v2ray.isEmpty())
        return std::nullopt;
    // Debian's V2Ray predates these.
    return Program {v2ray, {u"-config"_s, u"stdin:"_s}, u"/v2ray.core.app.stats.command.StatsService/QueryStats"_s,
        u"V2RAY_LOCATION_ASSET"_s, {u"Hysteria2"_s, u"gRPC"_s, u"XHTTP"_s, u"REALITY"_s}};
}

CoreProcess::CoreProcess(Program program, Clock& clock, std::uint32_t mark, QStringList probeOrigins)
    : m_program(std::move(program))
    , m_clock(clock)
    , m_mark(mark)
{
    for (const QString& origin : probeOrigins) {
        const QUrl url(origin);
        if (url.host().isEmpty() || m_probeHosts.size() == probeCount)
            continue;
        m_probeHosts.append({url.host(), quint16(url.port(443))});
    }
}

CoreProcess::~CoreProcess()
{
    stop();
    // Only now, with the service on its way out, is a core that has not ended yet waited for.
    for (const std::unique_ptr<Ending>& ending : m_ending) {
        QObject::disconnect(ending->process.get(), nullptr, this, nullptr);
        ending->process->kill();
        ending->process->waitForFinished(1000);
    }
}

CoreSettings CoreProcess::nextSettings()
{
    CoreSettings settings {freeLoopbackPort(), freeLoopbackPort(), m_mark, std::nullopt};
    for (const auto& [host, port] : m_probeHosts)
        settings.probes.push_back({freeLoopbackPort(), host, port});
    return settings;
}

QString CoreProcess::assetFolder() const
{
    QString configured = qEnvironmentVariable(m_program.assetVariable.toLatin1().constData());
    if (!configured.isEmpty())
        return configured;
    return QFileInfo(m_program.core).dir().filePath(u"../share/"_s + QFileInfo(m_program.core).fileName());
}

bool CoreProcess::speaks(const QString& transport) const
{
    return !m_program.unspokenTransports.contains(transport);
}

bool CoreProcess::hasGeoData() const
{
    return !m_program.core.isEmpty() && QFileInfo::exists(QDir(assetFolder()).filePath(u"geoip.dat"_s));
}

Task<> CoreProcess::start(QJsonObject configuration, CoreSettings settings, std::stop_token stop)
{
    this->stop();
    // A core that is still ending may hold the ports this one is given, and would answer for it.
    co_await untilEnded(stop);
    if (settings.inboundPort == 0 || settings.statsPort == 0)
        throw tunnelError(coreDidNotStart,
            u"No loopback port is free for the proxy core. Close what holds them, or restart the computer, and connect again."_s);
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(m_program.core);
    m_process->setArguments(m_program.arguments);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(m_program.assetVariable))
        environment.insert(m_program.assetVariable, assetFolder());
    m_process->setProcessEnvironment(environment);
    // The core ends with the service, however the service ends: a core left behind would keep a tunnel nobody
    // supervises. A service that is already gone by the time the child gets here is not waited for.
    const pid_t service = ::getpid();
    m_process->setChildProcessModifier([service] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != service)
            ::_exit(127);
    });
    connect(m_process.get(), &QProcess::finished, this, &CoreProcess::finished);
    // The service goes on answering while the program is made.
    const auto launched = std::make_shared<std::stop_source>();
    const auto wake = [launched] { launched->request_stop(); };
    const std::stop_callback forward(stop, wake);
    // Queued: the start goes on after the process's signal, never inside it.
    connect(m_process.get(), &QProcess::started, this, wake, Qt::QueuedConnection);
    connect(m_process.get(), &QProcess::errorOccurred, this, wake, Qt::QueuedConnection);
    m_process->start();
    co_await m_clock.sleepUnlessStopped(launchTimeout, launched->get_token());
    if (stop.stop_requested()) {
        this->stop();
        throw Cancelled();
    }
    if (!m_process || m_process->state() != QProcess::Running) {
        this->stop();
        throw tunnelError(coreMissing,
            u"No proxy core could be started. Install Xray, or Debian's v2ray package, then restart the tunnel "
            u"service: "
            "systemctl --user restart tavik-tunnel"_s);
    }
    m_process->write(QJsonDocument(configuration).toJson(QJsonDocument::Compact));
    m_process->closeWriteChannel();

    for (int poll = 0; poll < startPolls; ++poll) {
        if (!m_process || m_process->state() == QProcess::NotRunning) {
            const int code = m_process ? m_process->exitCode() : -1;
            m_process.reset();
            throw tunnelError(unusableCoreConfiguration,
                u"The proxy core refused its configuration (exit status %1). Refresh the server list, or choose "
                u"another "
                "server."_s.arg(code));
        }
        if (listensOnLoopback(settings.inboundPort)) {
            m_statsPort = settings.statsPort;
            m_up = true;
            co_return;
        }
        try {
            co_await m_clock.sleep(pollInterval, stop);
        } catch (const Cancelled&) {
            this->stop();
            throw;
        }
    }
    this->stop();
    throw tunnelError(coreDidNotStart,
        u"The proxy core did not start listening in time. Connect again; if it keeps failing, restart the tunnel "
        "service: systemctl --user restart tavik-tunnel"_s);
}

Task<> CoreProcess::reachServer(CoreSettings settings, std::stop_token stop)
{
    if (settings.probes.empty())
        co_return;
    // Every probe at once; the first host that speaks TLS back through the core has been reached through the
    // server. Its certificate is not what this asks about: any handshake that came back was carried.
    const auto answered = std::make_shared<std::stop_source>();
    const auto end = [answered] { answered->request_stop(); };
    const std::stop_callback forward(stop, end);
    std::vector<std::unique_ptr<QSslSocket>> probes;
    const auto reached = std::make_shared<bool>(false);
    const auto failed = std::make_shared<std::size_t>(0);
    for (const ReachProbe& probe : settings.probes) {
        auto socket = std::make_unique<QSslSocket>();
        QSslSocket* const raw = socket.get();
        // Told at once, before the failed handshake that follows it is.
        connect(raw, &QSslSocket::sslErrors, this, [reached] { *reached = true; });
        // Queued: the wait ends after the socket's signal, never inside it.
        connect(
            raw, &QSslSocket::encrypted, this,
            [reached, end] {
                *reached = true;
                end();
            },
            Qt::QueuedConnection);
        connect(raw, &QSslSocket::sslErrors, this, end, Qt::QueuedConnection);
        // A probe fails once, however many errors its socket reports.
        connect(
            raw, &QAbstractSocket::errorOccurred, this,
            [failed, end, counted = std::make_shared<bool>(false), count = settings.probes.size()] {
                if (std::exchange(*counted, true))
                    return;
                if (++*failed == count)
                    end();
            },
            Qt::QueuedConnection);
        raw->connectToHostEncrypted(u"127.0.0.1"_s, probe.localPort, probe.host);
        probes.push_back(std::move(socket));
    }
    co_await m_clock.sleepUnlessStopped(reachTimeout, answered->get_token());
    for (const std::unique_ptr<QSslSocket>& socket : probes) {
        QObject::disconnect(socket.get(), nullptr, this, nullptr);
        socket->abort();
    }
    if (stop.stop_requested())
        throw Cancelled();
    if (!*reached)
        throw tunnelError(serverUnreachable,
            u"The VPN server did not answer: it refuses connections, or this network blocks it. Choose another "
            "server, or try again later."_s);
}

void CoreProcess::stop()
{
    m_up = false;
    // The connection to this core's API port is of no use to the next core, which listens on another.
    m_network.clearConnectionCache();
    if (!m_process)
        return;
    std::unique_ptr<QProcess> process = std::move(m_process);
    QObject::disconnect(process.get(), nullptr, this, nullptr);
    if (process->state() == QProcess::NotRunning)
        return;
    // Asked to end and left to it, without waiting: the service's one thread answers its clients meanwhile. QProcess
    // signals its own child, by the id it started; one that does not end in time is killed.
    auto ending = std::make_unique<Ending>();
    QProcess* raw = process.get();
    ending->process = std::move(process);
    ending->kill = m_clock.schedule(endTimeout, [raw] { raw->kill(); });
    connect(raw, &QProcess::finished, this, [this, raw] { release(raw); });
    connect(raw, &QProcess::errorOccurred, this, [this, raw] {
        if (raw->state() == QProcess::NotRunning)
            release(raw);
    });
    raw->terminate();
    m_ending.push_back(std::move(ending));
}

void CoreProcess::release(QProcess* process)
{
    const auto found = std::find_if(m_ending.begin(), m_ending.end(),
        [process](const std::unique_ptr<Ending>& ending) { return ending->process.get() == process; });
    if (found == m_ending.end())
        return;
    // Not inside its own signal.
    (*found)->process.release()->deleteLater();
    m_ending.erase(found);
}

Task<> CoreProcess::untilEnded(std::stop_token stop)
{
    // Bounded by the kill that follows the time to end.
    while (!m_ending.empty())
        co_await m_clock.sleep(pollInterval, stop);
}

void CoreProcess::finished(int exitCode)
{
    if (!m_up)
        return;
    m_up = false;
    Q_EMIT ended(tunnelError(coreStopped, u"The proxy core ended (exit status %1)."_s.arg(exitCode)));
}

std::optional<qint64> CoreProcess::processId() const
{
    if (!m_process || m_process->state() != QProcess::Running)
        return std::nullopt;
    return m_process->processId();
}

Task<TrafficCounts> CoreProcess::counts(std::stop_token stop)
{
    if (!m_up || m_program.statsMethod.isEmpty())
        throw tunnelError(coreStopped, u"No proxy core is running."_s);
    // gRPC over HTTP/2 without TLS, as the core's API port speaks it.
    QNetworkRequest request(QUrl(u"http://127.0.0.1:%1%2"_s.arg(m_statsPort).arg(m_program.statsMethod)));
    request.setAttribute(QNetworkRequest::Http2DirectAttribute, true);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/grpc"));
    request.setRawHeader(QByteArrayLiteral("te"), QByteArrayLiteral("trailers"));
    // The query with both its fields at their defaults: every counter, none reset. An empty message is its five
    // bytes of framing.
    const std::unique_ptr<QNetworkReply> reply(m_network.post(request, QByteArray(5, '\0')));
    const auto ended = std::make_shared<std::stop_source>();
    const auto end = [ended] { ended->request_stop(); };
    const std::stop_callback forward(stop, end);
    // Queued: the answer is read after the reply's signal, never inside it.
    connect(reply.get(), &QNetworkReply::finished, this, end, Qt::QueuedConnection);
    co_await m_clock.sleepUnlessStopped(statsTimeout, ended->get_token());
    if (stop.stop_requested()) {
        reply->abort();
        throw Cancelled();
    }
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError) {
        reply->abort();
        throw tunnelError(coreStopped, u"The proxy core's counters could not be read."_s);
    }
    const std::optional<TrafficCounts> counts = parseStatsReply(reply->readAll());
    if (!counts)
        throw tunnelError(coreStopped, u"The proxy core's counters could not be read."_s);
    co_return *counts;
}

} // namespace tavik::tunnel
