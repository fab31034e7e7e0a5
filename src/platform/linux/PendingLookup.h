// One name lookup in flight, for SystemNameResolver: it ends with the answer, or with an abort when its stop comes
// first. Destroying it aborts the lookup.
#pragma once

#include <QHostInfo>
#include <QObject>

namespace tavik {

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

} // namespace tavik
