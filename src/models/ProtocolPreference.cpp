#include "models/ProtocolPreference.h"

#include "platform/KeyValueStore.h"

namespace tavik {

QList<ServerProtocol> protocolOrder(ProtocolPreference preference)
{
    using enum ServerProtocol;
    switch (preference) {
    case ProtocolPreference::automatic:
    case ProtocolPreference::hysteria2:
        return {hysteria2, xhttp, grpc};
    case ProtocolPreference::xhttp:
        return {xhttp, hysteria2, grpc};
    case ProtocolPreference::grpc:
        return {grpc, xhttp, hysteria2};
    }
    return {hysteria2, xhttp, grpc};
}

QList<ProtocolPreference> selectableCases(bool grpcAvailable, ProtocolPreference current)
{
    QList<ProtocolPreference> offered;
    for (ProtocolPreference preference : allCases<ProtocolPreference>()) {
        if (preference == ProtocolPreference::xhttp)
            continue;
        if (preference == ProtocolPreference::grpc && !grpcAvailable && current != ProtocolPreference::grpc)
            continue;
        offered.append(preference);
    }
    return offered;
}

ProtocolPreference loadProtocolPreference(const KeyValueStore* from)
{
    if (!from)
        return ProtocolPreference::automatic;
    const auto stored = from->string(kProtocolPreference);
    if (!stored)
        return ProtocolPreference::automatic;
    const ProtocolPreference preference = fromRawValue(*stored, ProtocolPreference::automatic);
    // XHTTP is no longer a choice of its own; a stored one means the automatic order.
    return preference == ProtocolPreference::xhttp ? ProtocolPreference::automatic : preference;
}

void saveProtocolPreference(ProtocolPreference preference, KeyValueStore* to)
{
    if (to)
        to->set(kProtocolPreference, rawValue(preference));
}

} // namespace tavik
