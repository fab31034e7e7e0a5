// One VPN server as the service lists it. The automatic entries use the ids "auto-wifi" and "auto-lte".
#pragma once

#include "base/Json.h"
#include "models/ProtocolPreference.h"
#include "models/ServerProtocol.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tavik {

class KeyValueStore;

// Servers are matched by their id texts, exactly; the record defines no equality of its own.
struct Server {
    QString id;
    QString name;
    QString country;
    QString countryCode;
    std::optional<QString> city;
    std::optional<QString> region;
    QString ipAddress;
    // Users of the record take 443 when the port is absent.
    std::optional<qint64> port;
    // The service's own protocol name, kept and written back; the protocol family comes from transport.
    std::optional<QString> protocol;
    std::optional<qint64> load;
    std::optional<qint64> pingMs;
    bool available = false;
    std::optional<bool> premium;
    bool mobileBypass = false;
    // "hysteria", "grpc"; anything else means XHTTP.
    std::optional<QString> transport;
    std::optional<QString> transportLabel;
    std::optional<QString> nodeId;
    std::optional<qint64> lteMethod;
    std::optional<bool> crimeaOnly;
    std::optional<bool> manualOnly;
    std::optional<QString> translatedCountry;
    std::optional<QString> translatedCity;

    // A server the service meant for mobile (LTE) bypass: marked so, named so, or on one of its bypass hosts.
    bool isMobileBypass() const;
    // The protocol family, from transport.
    ServerProtocol serverProtocol() const;
    // This record completed from another: the other's identity and descriptions where it has them, this record's
    // endpoint and transport always. Without another record, the name loses its transport label.
    Server merged(const std::optional<Server>& other) const;
    // The same server's entry for the next protocol of the preference's order that the subscription offers; none
    // when there is no later protocol, no such entry, or this is a mobile-bypass server.
    std::optional<Server> protocolFallback(const QList<Server>& in, ProtocolPreference preference,
        const QSet<QString>& grpcEndpoints, const std::optional<QSet<QString>>& vlessEndpoints) const;

    // Read in this order; written in the order of the members.
    static constexpr auto fields = std::tuple {
        json::field("id", &Server::id, json::idText),
        json::field("name", &Server::name),
        json::field("country", &Server::country),
        json::field("countryCode", &Server::countryCode),
        json::field("city", &Server::city),
        json::field("region", &Server::region),
        json::field("ipAddress", &Server::ipAddress),
        json::field("port", &Server::port, json::lenientInteger),
        json::field("protocol", &Server::protocol),
        json::field("load", &Server::load, json::lenientInteger),
        json::field("pingMs", &Server::pingMs, json::lenientInteger),
        json::field("available", &Server::available),
        json::field("premium", &Server::premium),
        json::field("mobileBypass", &Server::mobileBypass, json::defaultFalse),
        json::field("transport", &Server::transport),
        json::field("transportLabel", &Server::transportLabel),
        json::field("nodeId", &Server::nodeId, json::nodeText),
        json::field("translatedCountry", &Server::translatedCountry),
        json::field("translatedCity", &Server::translatedCity),
        json::field("lteMethod", &Server::lteMethod, json::softOptional<qint64>),
        json::field("crimeaOnly", &Server::crimeaOnly, json::softOptional<bool>),
        json::field("manualOnly", &Server::manualOnly, json::softOptional<bool>),
    };
};

// The endpoint keys the subscription offers over gRPC, as published in the application group's suite; empty when
// the suite is unavailable or holds no usable list.
QSet<QString> vpnGrpcEndpoints(const KeyValueStore* suite);
// The same for VLESS, but none when nothing usable is stored, which counts every VLESS endpoint as offered.
std::optional<QSet<QString>> vpnVlessEndpoints(const KeyValueStore* suite);

} // namespace tavik
