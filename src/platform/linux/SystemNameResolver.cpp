#include "platform/linux/SystemNameResolver.h"

#include "base/Error.h"

#include <QCoroSignal>
#include <QHostInfo>

namespace tavik {

namespace {

// One lookup in flight: it ends with an answer, or with an abort when its stop comes first.
class PendingLookup : public QObject {
    Q_OBJECT
public:
    explicit PendingLookup(const QString& host)
        // Qt 6.4 leaks the functor of an aborted lookup, so the answer comes to a named slot instead.
        : m_id(QHostInfo::lookupHost(host, this, SLOT(finish(QHostInfo))))
    {
    }
    ~PendingLookup() override { QHostInfo::abortHostLookup(m_id); }
    PendingLookup(const PendingLookup&) = delete;
    PendingLookup& operator=(const PendingLookup&) = delete;

    void abort()
    {
        QHostInfo::abortHostLookup(m_id);
        finish(QHostInfo(m_id));
    }
    bool isFinished() const { return m_finished; }
    const QHostInfo& info() const { return m_info; }

Q_SIGNALS:
    void finished();

private Q_SLOTS:
    void finish(const QHostInfo& info)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_info = info;
        Q_EMIT finished();
    }

private:
    int m_id;
    bool m_finished = false;
    QHostInfo m_info;
};

} // namespace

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

#include "SystemNameResolver.moc"
