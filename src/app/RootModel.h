// The window's root: whether the sign-in screen or the main window is shown, and the chores that run whoever is
// signed in — the remote configuration, the access configuration on each activation, the offer to move into the
// applications folder, the reconnection after an update, and the daily question for a newer build with its prompt.
#pragma once

#include "access/AccessConfiguration.h"
#include "access/RemoteAppConfigStore.h"
#include "api/APIClient.h"
#include "base/Clock.h"
#include "base/Notifications.h"
#include "base/TaskScope.h"
#include "models/KeychainManager.h"
#include "platform/ApplicationActivity.h"
#include "platform/ApplicationLocation.h"
#include "platform/KeyValueStore.h"
#include "platform/UrlOpener.h"
#include "system/MacAppUpdater.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavik {

class RootModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated WRITE setAuthenticated NOTIFY isAuthenticatedChanged)
    Q_PROPERTY(bool showUpdateBanner READ showUpdateBanner NOTIFY updatePromptChanged)
    Q_PROPERTY(QString updateMessage READ updateMessage NOTIFY updatePromptChanged)
    Q_PROPERTY(bool updateRequired READ updateRequired NOTIFY updatePromptChanged)
    Q_PROPERTY(QString testflightUrl READ testflightUrl NOTIFY updatePromptChanged)
    Q_PROPERTY(QString downloadUrl READ downloadUrl NOTIFY updatePromptChanged)
    Q_PROPERTY(QString downloadSha256 READ downloadSha256 NOTIFY updatePromptChanged)
    Q_PROPERTY(bool showMoveToApplications READ showMoveToApplications NOTIFY moveChanged)
    Q_PROPERTY(QString moveError READ moveError NOTIFY moveChanged)
    Q_PROPERTY(bool hasMoveError READ hasMoveError NOTIFY moveChanged)

public:
    struct Services {
        KeychainManager& keychain;
        RemoteAppConfigStore& remoteConfig;
        AccessConfiguration& access;
        APIClient& api;
        MacAppUpdater& updater;
        KeyValueStore& preferences;
        ApplicationActivity& activity;
        const ApplicationLocation& location;
        UrlOpener& urlOpener;
        Notifications& notifications;
        Clock& clock;
    };

    explicit RootModel(Services services, QObject* parent = nullptr);

    bool isAuthenticated() const { return m_isAuthenticated; }
    void setAuthenticated(bool authenticated);
    bool showUpdateBanner() const { return m_showUpdateBanner; }
    const QString& updateMessage() const { return m_updateMessage; }
    bool updateRequired() const { return m_updateRequired; }
    const QString& testflightUrl() const { return m_testflightUrl; }
    const QString& downloadUrl() const { return m_downloadUrl; }
    const QString& downloadSha256() const { return m_downloadSha256; }
    bool showMoveToApplications() const { return m_showMoveToApplications; }
    QString moveError() const { return m_moveError.value_or(QString()); }
    // A failure without a description is still a failure, and still shown.
    bool hasMoveError() const { return m_moveError.has_value(); }

    // Each time the window's content is shown.
    Q_INVOKABLE void appeared();
    // The prompt's "later".
    Q_INVOKABLE void snoozeUpdateBanner();
    // The prompt put away without an answer: closed, and asked again at the next check.
    Q_INVOKABLE void dismissUpdateBanner();
    // The prompt's other way to the new build: the page the service named for it, in the browser.
    Q_INVOKABLE void openUpdatePage();
    Q_INVOKABLE void moveToApplicationsAction();
    Q_INVOKABLE void dismissMoveToApplications();
    Q_INVOKABLE void dismissMoveError();

    Task<> launchTask(std::stop_token stop);
    Task<> refreshTask(std::stop_token stop);
    Task<> checkForUpdate(std::stop_token stop);
    void applyVersionCheck(const VersionCheckResponse& reply);

Q_SIGNALS:
    void isAuthenticatedChanged();
    void updatePromptChanged();
    void moveChanged();

private:
    Services m_services;
    bool m_isAuthenticated;
    bool m_showUpdateBanner = false;
    QString m_updateMessage;
    QString m_testflightUrl;
    QString m_downloadUrl;
    QString m_downloadSha256;
    bool m_updateRequired = false;
    bool m_showMoveToApplications = false;
    std::optional<QString> m_moveError;
    // The launch task belongs to the content's appearance; each appearance replaces it.
    TaskScope m_launch;
    TaskScope m_tasks;
};

} // namespace tavik
