#include "tunnel/CoreProcess.h"

#include "tunnel/TunnelErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>

#include <arpa/inet.h>
#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <stop_token>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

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

TrafficCounts parseTrafficCounts(const QByteArray& output)
{
    static const QRegularExpression stat(uR"re("?name"?\s*:\s*"([^"]*)"\s*,?\s*(?:"?value"?\s*:\s*"?(\d+))?)re"_s);
    TrafficCounts counts;
    const QString text = QString::fromUtf8(output);
    for (auto it = stat.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        if (!name.startsWith(u"inbound>>>"_s + inboundTag.toString() + u">>>traffic>>>"_s))
            continue;
        const quint64 value = match.captured(2).toULongLong();
        if (name.endsWith(u">>>uplink"))
            counts.up += value;
        else if (name.endsWith(u">>>downlink"))
            counts.down += value;
    }
    return counts;
}

std::optional<CoreProcess::Program> CoreProcess::installed()
{
    if (const QString xray = QStandardPaths::findExecutable(u"xray"_s); !xray.isEmpty())
        return Program {xray, {u"run"_s, u"-config"_s, u"stdin:"_s}, xray, {u"api"_s, u"statsquery"_s},
            u"XRAY_LOCATION_ASSET"_s, {}};
    const QString v2ray = QStandardPaths::findExecutable(u"v2ray"_s);
    const QString v2ctl = QStandardPaths::findExecutable(u"v2ctl"_s);
    if (v2ray.isEmpty())
        return std::nullopt;
    // Debian's V2Ray predates these.
    return Program {v2ray, {u"-config"_s, u"stdin:"_s}, v2ctl, {u"api"_s}, u"V2RAY_LOCATION_ASSET"_s,
        {u"Hysteria2"_s, u"gRPC"_s, u"XHTTP"_s, u"REALITY"_s}};
}

CoreProcess::CoreProcess(Program program, Clock& clock, std::uint32_t mark)
    : m_program(std::move(program))
    , m_clock(clock)
    , m_mark(mark)
{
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
    return {freeLoopbackPort(), freeLoopbackPort(), m_mark, std::nullopt};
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

void CoreProcess::stop()
{
    m_up = false;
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
    if (!m_up || m_program.statsTool.isEmpty())
        throw tunnelError(coreStopped, u"No proxy core is running."_s);
    QProcess query;
    QStringList arguments = m_program.statsArguments;
    arguments << u"--server=127.0.0.1:%1"_s.arg(m_statsPort);
    if (m_program.statsArguments.size() == 1)
        arguments << u"StatsService.QueryStats"_s << u"pattern: \"\" reset: false"_s;
    query.setProgram(m_program.statsTool);
    query.setArguments(arguments);
    query.setProcessChannelMode(QProcess::SeparateChannels);
    // The answer is taken as the query ends, not at the next look: a connect waits for these counters.
    const auto ended = std::make_shared<std::stop_source>();
    const auto end = [ended] { ended->request_stop(); };
    const std::stop_callback forward(stop, end);
    connect(&query, &QProcess::finished, &query, end);
    connect(&query, &QProcess::errorOccurred, &query, end);
    query.start();
    co_await m_clock.sleepUnlessStopped(statsTimeout, ended->get_token());
    if (stop.stop_requested())
        throw Cancelled();
    // A tool that did not start has no exit status of its own to tell: its error does.
    if (query.state() != QProcess::NotRunning || query.error() != QProcess::UnknownError
        || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        query.kill();
        query.waitForFinished(1000);
        throw tunnelError(coreStopped, u"The proxy core's counters could not be read."_s);
    }
    co_return parseTrafficCounts(query.readAllStandardOutput());
}

} // namespace tavik::tunnel
