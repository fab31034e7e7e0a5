// The parts of the outside world the client asks besides the service: the IP-information service (which network
// provider and country the caller's address belongs to), DNS-over-HTTPS in its JSON form for names under .test, and
// the connectivity checks: the one that answers 204, the captive-portal page and the trace.
#pragma once

#include "sandbox/service/Catalogue.h"
#include "sandbox/service/Exchange.h"

namespace tavik::sandbox {

class Internet {
public:
    explicit Internet(const Catalogue& catalogue);

    Reply ipInformation(const Request& request) const;
    Reply resolve(const Request& request) const;
    static Reply connectivityCheck();
    static Reply captivePortalPage();
    // The caller's address and country, one "key=value" a line.
    Reply trace(const Request& request) const;

private:
    const Catalogue& m_catalogue;
};

} // namespace tavik::sandbox
