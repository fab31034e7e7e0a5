// IPv4 address texts: whether a host already is one, which one a name resolves to, and whether an address can be
// a public server's. The numeric form has the first octet in the top byte.
#pragma once

#include "base/Task.h"
#include "platform/NameResolver.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <stop_token>

namespace tavik {

// The system's conversion of dotted decimal into the buffer; 1 on success, as the system returns it.
int inetPtonIPv4(const QString& host, std::array<std::uint8_t, 4>& address);

// Four decimal parts from 0 to 255 and nothing else: host names, IPv6 and the empty text are not.
bool isIPv4Address(const QString& host);

// The host itself when it is an IPv4 address, else the first IPv4 address the resolver gives; absent when it
// gives none.
Task<std::optional<QString>> resolveIPv4(NameResolver& resolver, QString host, std::stop_token stop);

// True for private, loopback, link-local, shared, benchmarking, documentation, multicast and reserved addresses,
// and for any text that is not four octets: such a text is never taken for a usable public address.
bool isReservedIPv4(const QString& address);

// Whether the address lies in the network of the given prefix length (0 to 32); false for a network text that is
// not four octets.
bool ipv4InCIDR(const QString& network, int prefixLength, std::uint32_t address);

} // namespace tavik
