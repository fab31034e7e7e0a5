// Fakes of what the window asks of the desktop: the appearance, notifications and the launcher count, opening
// links (the real policy decides what may leave; only the hand-over to the desktop is recorded) and the links that
// later starts hand over.
#pragma once

#include "base/Error.h"
#include "platform/Appearance.h"
#include "platform/IncomingLinks.h"
#include "platform/UrlOpener.h"
#include "platform/UserNotifications.h"

#include <QStringList>

#include <optional>
#include <utility>

namespace tavik::test {

class FakeAppearance : public Appearance {
public:
    Preferences preferences() const override { return current; }
    void change(Preferences next)
    {
        current = next;
        Q_EMIT changed();
    }
    Preferences current;
};

class FakeUserNotifications : public UserNotifications {
public:
    // Authorised unless a failure is set, which every call that reaches the desktop then throws.
    Task<bool> requestAuthorization() override;
    // Throws pushUnavailable unless a device token is set.
    Task<QByteArray> registerForRemoteNotifications() override;
    // Records the notification and tells presented(), as the desktop would.
    Task<> show(QString identifier, Content content) override;
    void remove(const QString& identifier) override { removed.append(identifier); }
    void removeDelivered(const QString& payloadType) override { removedTypes.append(payloadType); }
    void setBadgeCount(qint64 count) override { badgeCount = count; }

    void click(const QVariantMap& payload) { Q_EMIT activated(payload); }

    bool authorised = true;
    std::optional<Error> failure;
    std::optional<QByteArray> deviceToken;
    QList<std::pair<QString, Content>> shown;
    QStringList removed;
    QStringList removedTypes;
    qint64 badgeCount = 0;
};

class FakeUrlOpener : public UrlOpener {
public:
    std::optional<Error> preview(const QString& path) override
    {
        previewed.append(path);
        return std::nullopt;
    }

    QList<QUrl> opened;
    QStringList previewed;

protected:
    bool launch(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
};

class FakeIncomingLinks : public IncomingLinks {
public:
    void receive(const QStringList& links) { Q_EMIT linksReceived(links); }
};

} // namespace tavik::test
