// The network path the machine uses now: whether it is usable, and whether it runs over a cellular or an expensive
// (metered) link. Every change is told as it happens.
#pragma once

#include <QObject>

namespace tavik {

struct NetworkPath {
    // The path can carry traffic.
    bool satisfied = false;
    // It uses a cellular (WWAN) interface.
    bool usesCellular = false;
    // It is metered.
    bool isExpensive = false;

    friend bool operator==(const NetworkPath&, const NetworkPath&) = default;
};

class PathMonitor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts watching; the first path is told soon after, and every change after it.
    virtual void start() = 0;

Q_SIGNALS:
    void pathUpdated(const tavik::NetworkPath& path);
};

} // namespace tavik
