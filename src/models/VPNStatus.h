// The connection state that the VPN manager publishes and every screen, the menu-bar item and the widgets show.
// It is never a JSON field; its raw texts are its stored and spoken form.
#pragma once

#include "base/Enumeration.h"

#include <QString>

namespace tavik {

enum class VPNStatus { disconnected, connecting, connected, disconnecting, error };

template <> struct EnumerationCases<VPNStatus> {
    static constexpr std::array<std::pair<VPNStatus, std::string_view>, 5> cases {{
        {VPNStatus::disconnected, "disconnected"},
        {VPNStatus::connecting, "connecting"},
        {VPNStatus::connected, "connected"},
        {VPNStatus::disconnecting, "disconnecting"},
        {VPNStatus::error, "error"},
    }};
};

// "vpn." and the raw text.
QString displayKey(VPNStatus status);
// The text people see; the key itself where no translation exists.
QString localizedText(VPNStatus status);

} // namespace tavik
