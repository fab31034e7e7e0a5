// Links that the application is asked to open while it runs, such as one the desktop starts a second copy of it
// with: that copy hands its links over to the one already running and ends.
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace tavik {

class IncomingLinks : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // Absolute, well-formed links as they were written (a parsed link has lost the case of its host), in the order
    // they were given; what they mean is the application's to decide.
    void linksReceived(const QStringList& links);
};

} // namespace tavik
