// The installed proxy core as a child process: Xray where there is one, else Debian's V2Ray. Its configuration
// goes in on standard input, so no file holds it; it counts the tunnel's bytes itself, from zero at every start, and
// is asked for them over its API port by this process, so that a reading every second costs no process.
#pragma once

#include "base/Clock.h"
#include "tunnel/ProxyCore.h"

#include <QNetworkAccessManager>
#include <QProcess>

#include <memory>
#include <optional>
#include <vector>

namespace tavik::tunnel {

class CoreProcess : public ProxyCore {
    Q_OBJECT

public:
    struct Program {
        QString core;
        QStringList arguments;
        // The path of the core's statistics query on its API port, which speaks gRPC.
        QString statsMethod;
        QString assetVariable;
        // The transports, as uncommonTransports names them, that this core does not speak.
        QStringList unspokenTransports;
    };
    // The core found on the search path; none when neither is installed.
    static std::optional<Program> installed();
    // Where the core looks for its geo data: the asset variable when it is set, else the share folder beside it.
    QString assetFolder() const;

    // The probe origins ("https://probe1.example") are hosts that answer TLS from anywhere; the first two are asked
    // through each new core, to tell whether its server carries traffic. With none, every server passes.
    CoreProcess(Program program, Clock& clock, std::uint32_t mark, QStringList probeOrigins = {});
    ~CoreProcess() override;

    CoreSettings nextSettings() override;
    bool hasGeoData() const override;
    bool speaks(const QString& transport) const override;
    Task<> start(QJsonObject configuration, CoreSettings settings, std::stop_token stop) override;
    Task<> reachServer(CoreSettings settings, std::stop_token stop) override;
    void stop() override;
    Task<TrafficCounts> counts(std::stop_token stop) override;

    // The id of the running core, for tests and logs; none when none runs.
    std::optional<qint64> processId() const;

    // Cores that were asked to end and have not yet; for tests.
    std::size_t endingCount() const { return m_ending.size(); }

private:
    // A core asked to end, kept until it has, and killed when it takes too long.
    struct Ending {
        std::unique_ptr<QProcess> process;
        std::shared_ptr<void> kill;
    };
    void finished(int exitCode);
    void release(QProcess* process);
    // Returns once every core that was asked to end has ended.
    Task<> untilEnded(std::stop_token stop);

    Program m_program;
    Clock& m_clock;
    std::uint32_t m_mark;
    QList<std::pair<QString, quint16>> m_probeHosts;
    std::unique_ptr<QProcess> m_process;
    std::vector<std::unique_ptr<Ending>> m_ending;
    QNetworkAccessManager m_network;
    quint16 m_statsPort = 0;
    bool m_up = false;
};

// The sums of the uplink and downlink counters of the tunnel's inbound, from the body of the core's gRPC reply to a
// statistics query: one message, uncompressed. A counter the core leaves out is zero. None when the body is not
// such a reply.
std::optional<TrafficCounts> parseStatsReply(const QByteArray& body);

// A port on 127.0.0.1 that is free at the moment of asking; 0 when none can be had.
quint16 freeLoopbackPort();

} // namespace tavik::tunnel
