// File dialogs through the desktop portal's file chooser (org.freedesktop.portal.FileChooser): the desktop draws
// its own dialog, and a sandboxed application gets only the file the user chose. Without a portal, or when the
// user cancels, the answer is none.
#pragma once

#include "platform/FileDialogs.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <optional>

namespace tavik {

class PortalFileDialogs : public QObject, public FileDialogs {
    Q_OBJECT

public:
    explicit PortalFileDialogs(QDBusConnection bus, QObject* parent = nullptr);

    Task<std::optional<QString>> openFile(Kind kind) override;
    Task<std::optional<QString>> saveFile(QString suggestedName) override;

private:
    Task<std::optional<QString>> ask(QString method, QString title, QVariantMap options);

    QDBusConnection m_bus;
    quint64 m_requests = 0;
};

// Waits for the answer of one portal request.
class PortalRequest : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    struct Answer {
        uint code = 0;
        QVariantMap results;
    };
    // Kept when it comes, also when it comes before the call's own reply: a portal may answer at once.
    std::optional<Answer> answer;

public Q_SLOTS:
    void response(uint code, const QVariantMap& results)
    {
        answer = Answer {code, results};
        Q_EMIT answered();
    }

Q_SIGNALS:
    void answered();
};

} // namespace tavik
