// The connection mode that the VPN manager publishes and keeps as its raw text. In JSON it is the bare raw text,
// and a text that is neither mode fails the reading.
#pragma once

#include "base/Enumeration.h"

namespace tavik {

enum class VPNConnectionMode { automatic, tcp };

template <> struct EnumerationCases<VPNConnectionMode> {
    static constexpr std::array<std::pair<VPNConnectionMode, std::string_view>, 2> cases {{
        {VPNConnectionMode::automatic, "auto"},
        {VPNConnectionMode::tcp, "tcp"},
    }};
};

} // namespace tavik
