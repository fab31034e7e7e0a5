// Whether the application is the active one now, and when it becomes or stops being so.
#pragma once

#include <QObject>

namespace tavik {

class ApplicationActivity : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isActive() const = 0;

Q_SIGNALS:
    void didBecomeActive();
    void willResignActive();
};

} // namespace tavik
