// The support section: a loading state until the remote configuration has answered once, then the chat, or a
// notice with the support bot's link while the service has the chat switched off. Each showing asks the
// configuration again, so that the chat can come and go while the section is open.
#pragma once

#include "access/RemoteAppConfigStore.h"
#include "base/TaskScope.h"
#include "platform/UrlOpener.h"

#include <QObject>
#include <QUrl>
#include <QtQmlIntegration>

namespace tavik {

class SupportTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)

public:
    enum Screen { Loading, Chat, Unavailable };
    Q_ENUM(Screen)

    struct Services {
        RemoteAppConfigStore& remoteConfig;
        UrlOpener& urlOpener;
        // The support bot in Telegram.
        QUrl supportBotLink;
    };

    explicit SupportTabModel(Services services, QObject* parent = nullptr);

    Screen screen() const;

    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    Q_INVOKABLE void openSupportBot();

Q_SIGNALS:
    void screenChanged();

private:
    Services m_services;
    TaskScope m_refresh;
};

} // namespace tavik
