// Notifications that another process of the product posts by name, without data: the tunnel service tells the
// application this way that it wrote something new into the application group's suite.
#pragma once

#include <QObject>
#include <QString>

namespace tavik {

class CrossProcessNotifications : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void posted(const QString& name);
};

} // namespace tavik
