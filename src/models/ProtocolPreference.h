// The user's choice among the transports, kept in the suite shared with the tunnel service, the widgets and the
// intents. Every reader loads it anew, so a change saved in one process is what the next load sees in another.
#pragma once

#include "base/Enumeration.h"
#include "models/ServerProtocol.h"

#include <QList>
#include <QString>

namespace tavik {

class KeyValueStore;

inline const QString kProtocolPreference = QStringLiteral("vpn_protocol_preference");

enum class ProtocolPreference {
    // Stored as "auto".
    automatic,
    // Still written when set, but neither offered nor honoured when loaded.
    xhttp,
    hysteria2,
    grpc,
};

template <> struct EnumerationCases<ProtocolPreference> {
    static constexpr std::array cases {
        std::pair {ProtocolPreference::automatic, std::string_view("auto")},
        std::pair {ProtocolPreference::xhttp, std::string_view("xhttp")},
        std::pair {ProtocolPreference::hysteria2, std::string_view("hysteria2")},
        std::pair {ProtocolPreference::grpc, std::string_view("grpc")},
    };
};

// The order in which a server's protocols are tried and shown.
QList<ServerProtocol> protocolOrder(ProtocolPreference preference);

// What the protocol picker offers: never XHTTP, and gRPC only when the subscription offers it or it is the choice.
QList<ProtocolPreference> selectableCases(bool grpcAvailable, ProtocolPreference current);

// Automatic without a suite, without a stored choice, for a text that names no case and for XHTTP.
ProtocolPreference loadProtocolPreference(const KeyValueStore* from);
// Does nothing without a suite.
void saveProtocolPreference(ProtocolPreference preference, KeyValueStore* to);

} // namespace tavik
