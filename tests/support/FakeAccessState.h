// The session's shared state held in plain members, for tests of access/.
#pragma once

#include "access/AccessState.h"

namespace tavik::test {

// Answers the access code from public members, so a test sets a member to steer an answer and
// reads it to see what was written. Each setter only stores its value, and nothing is emitted when
// a value changes. The one extra is the selection counter, which tells a repeated selection from
// none.
class FakeAccessState : public AccessState {
public:
    std::optional<Server> connectedServer() const override { return selected; }
    void setConnectedServer(std::optional<Server> server) override
    {
        selected = std::move(server);
        // Counts calls, not changes: choosing the same server twice, or clearing the selection,
        // adds one each time.
        ++selectionChanges;
    }
    VPNStatus status() const override { return currentStatus; }
    void setStatus(VPNStatus status) override { currentStatus = status; }
    bool isOnCellular() const override { return onCellular; }
    ProtocolPreference protocolPreference() const override { return preference; }
    VPNConnectionMode connectionMode() const override { return mode; }
    void setGrpcAvailable(bool available) override { grpcAvailable = available; }
    QList<Server> autoServers() const override { return automatic; }
    void setAutoServers(QList<Server> servers) override { automatic = std::move(servers); }
    // Hands out the member itself, so what a caller changes through the reference shows in kept.
    Bookkeeping& bookkeeping() override { return kept; }

    std::optional<Server> selected;
    int selectionChanges = 0;
    VPNStatus currentStatus = VPNStatus::disconnected;
    bool onCellular = false;
    ProtocolPreference preference = ProtocolPreference::automatic;
    VPNConnectionMode mode = VPNConnectionMode::automatic;
    bool grpcAvailable = true;
    QList<Server> automatic;
    Bookkeeping kept;
};

} // namespace tavik::test
