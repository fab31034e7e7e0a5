#include "platform/linux/SystemNameResolver.h"

#include "base/Error.h"
#include "platform/linux/PendingLookup.h"

#include <QCoroSignal>

namespace tavik {

Task<QList<QHostAddress>> SystemNameResolver::lookupIPv4(QString host, std::stop_token stop)
{
    if (stop.stop_requested())
        throw Cancelled();
    PendingLookup lookup(host);
    // The stop may come from anywhere, even from inside this call; the abort runs later on this thread, and not at
    // all once the lookup is gone.
    const std::stop_callback onStop(
        stop, [&lookup] { QMetaObject::invokeMethod(&lookup, &PendingLookup::abort, Qt::QueuedConnection); });
    if (!lookup.isFinished())
        co_await qCoro(&lookup, &PendingLookup::finished);
    if (stop.stop_requested())
        throw Cancelled();
    QList<QHostAddress> addresses;
    for (const QHostAddress& address : lookup.info().addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            addresses.append(address);
    }
    co_return addresses;
}

} // namespace tavik
