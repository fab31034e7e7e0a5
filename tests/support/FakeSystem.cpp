/*
 * Notes each query or activation before answering it; a host that is empty or not listed counts as
 * unreachable.
 */
#include "support/FakeSystem.h"

namespace tavik::test {

Task<bool> FakeTlsReachability::reachable(QString host, quint16, InterfaceKind, Duration, std::stop_token)
{
    asked.append(host);
    co_return !host.isEmpty() && hosts.value(host, false);
}

Task<ExtensionActivation::Outcome> FakeExtensionActivation::activate(std::stop_token)
{
    ++calls;
    if (error)
        throw *error;
    co_return outcome;
}

} // namespace tavik::test
