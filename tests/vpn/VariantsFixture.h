// The selected server and its protocol variants over fakes: the session's state, a catalogue filled from scripted
// replies, and one node offered over Hysteria2, XHTTP and gRPC.
#pragma once

#include "access/AccessConfiguration.h"
#include "access/CatalogueFixture.h"
#include "access/ServersCache.h"
#include "access/StoredLink.h"
#include "vpn/ProtocolVariants.h"
#include "vpn/ProviderSignals.h"
#include "vpn/SessionState.h"

#include <QJsonArray>

namespace tavik::test {

class VariantsTest : public CatalogueTest {
protected:
    static inline const QString host = QStringLiteral("203.0.113.1");
    static inline const QString xhttpLink
        = QStringLiteral("vless://u-1@203.0.113.1:443?type=xhttp&security=tls&path=%2Fx#Frankfurt");
    static inline const QString hysteriaLink
        = QStringLiteral("hysteria2://secret@203.0.113.1:443?sni=de.test#Frankfurt");
    static inline const QString grpcLink
        = QStringLiteral("vless://u-1@203.0.113.1:443?type=grpc&serviceName=g&security=tls#Frankfurt");

    // One node, "de-1", listed once per transport, and the catalogue as the service sent it.
    void loadCatalogue(const QJsonArray& servers = nodeOverThreeProtocols())
    {
        answerServers(servers);
        answerCountries({QStringLiteral("DE")});
        ASSERT_TRUE(call(catalogue.refresh()));
    }
    static QJsonArray nodeOverThreeProtocols()
    {
        return {serverJson(QStringLiteral("de-1"), {}, QStringLiteral("de-1"), host),
            serverJson(QStringLiteral("de-1-hy"), QStringLiteral("hysteria"), QStringLiteral("de-1"), host),
            serverJson(QStringLiteral("de-1-grpc"), QStringLiteral("grpc"), QStringLiteral("de-1"), host)};
    }

    // The subscription offers the node's gRPC endpoint too.
    void offerGrpc()
    {
        group.store.set(AccessConfiguration::kGrpcEndpoints, QStringList {host + QStringLiteral(":443")});
    }
    void prefer(ProtocolPreference preference) { saveProtocolPreference(preference, group.suite()); }

    // The node as the user sees it under a protocol: its base record's id with that protocol's transport.
    Server visibleUnder(ProtocolPreference preference)
    {
        prefer(preference);
        const QList<Server> visible = catalogue.visibleList(catalogue.rawServers());
        const auto found = std::find_if(
            visible.begin(), visible.end(), [](const Server& each) { return each.id == QStringLiteral("de-1"); });
        EXPECT_NE(found, visible.end());
        prefer(ProtocolPreference::automatic);
        return found == visible.end() ? Server() : *found;
    }

    // The node's XHTTP record, which no preference puts first: the service's own base record.
    Server baseRecord() const
    {
        const QList<Server>& raw = catalogue.rawServers();
        const auto found = std::find_if(
            raw.begin(), raw.end(), [](const Server& each) { return each.id == QStringLiteral("de-1"); });
        return found == raw.end() ? Server() : *found;
    }

    static QStringList transportsOf(const std::optional<Server>& server)
    {
        if (!server)
            return {QStringLiteral("none")};
        return {server->id, server->transport.value_or(QStringLiteral("-"))};
    }

    QStringList logged() const
    {
        QStringList lines;
        for (const LogEntry& entry : log.readEntries())
            lines.append(entry.cat + QStringLiteral(": ") + entry.msg);
        return lines;
    }

    SessionState state {preferences, group, log};
    ServersCache catalogue {api, preferences, group, clock};
    ProtocolVariants variants {state, catalogue};
};

} // namespace tavik::test
