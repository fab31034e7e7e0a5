// The application's own updater, an observable store: it downloads the package that the version check named,
// checks it, swaps it in for the installed bundle and starts the new build, which reconnects the tunnel when the
// update took it down. It also moves the application into the applications folder and makes it the desktop's
// handler of its links, and keeps the prompt's snooze.
//
// Downloaded code is never run unchecked: the address must be https, the SHA-256 must be given and match, the
// package's Ed25519 signature must verify against the build's public key (without one nothing is installed), and
// its build must be newer than the running one. Nothing is unpacked before all that, nothing lands outside the
// staging folder, and whatever fails, the installed version stays whole and the prompt says what happened.
#pragma once

#include "base/Clock.h"
#include "base/TaskScope.h"
#include "platform/Http.h"
#include "platform/KeyValueStore.h"
#include "system/ApplicationsFolder.h"
#include "system/UpdateFailure.h"
#include "vpn/VPNManager.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tavik {

class MacAppUpdater : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool isIdle READ isIdle NOTIFY phaseChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY phaseChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY phaseChanged)

public:
    enum class Phase { Idle, Downloading, Verifying, Installing, Relaunching, Failed };
    Q_ENUM(Phase)

    struct Services {
        HttpClient& http;
        KeyValueStore& preferences;
        VPNManager& manager;
        Clock& clock;
        // Ends this process and starts the program in its place.
        std::function<void(const QString& program)> relaunch;
    };
    struct Settings {
        // The Ed25519 key that signs updates, in Base64; empty installs nothing.
        QString publicKey;
        // The running build; a text that is no number is older than nothing.
        QString runningBuild;
        // The folder that holds the running program, links resolved.
        QString bundle;
        // The applications folder, "~" already expanded.
        QString applicationsFolder;
        // Where downloads wait to be checked, in the user's caches: the updater's own, emptied as it starts.
        QString downloadFolder;
        // The desktop entry made when the application moves: its name, icon and schemes.
        DesktopEntry entry;
        DesktopFolders desktop;
    };

    static inline const QString updateInitiator = QStringLiteral("update");

    MacAppUpdater(Services services, Settings settings, QObject* parent = nullptr);
    ~MacAppUpdater() override;

    Phase phase() const { return m_phase; }
    bool isIdle() const { return m_phase == Phase::Idle; }
    bool isBusy() const;
    // From 0 to 1 while downloading; below 0 while the size is unknown.
    double progress() const { return m_progress; }
    const QString& failureText() const { return m_failureText; }
    std::optional<UpdateError> lastFailure() const { return m_failure; }

    // Downloads, checks and installs the package, then relaunches. Ignored while an update runs.
    Q_INVOKABLE void downloadAndInstall(const QString& url, const QString& sha256);
    // The last update again, after a failure.
    Q_INVOKABLE void retry();
    // What the prompt does as it is shown: a required update with an address starts by itself, when nothing runs.
    Q_INVOKABLE void autoStartRequiredUpdate(bool isRequired, const QString& url, const QString& sha256);

    // Moves the bundle into the applications folder, registers its desktop entry and schemes, and relaunches it
    // from there. The text to show when the move cannot be made; nothing is changed then.
    std::optional<QString> moveToApplications();
    // After an update that took the tunnel down: connects again, once.
    void checkPendingReconnect();

    Task<> run(QString url, QString sha256, std::stop_token stop);

Q_SIGNALS:
    void phaseChanged();
    void progressChanged();

private:
    Task<std::optional<UpdateError>> install(QString url, QString sha256, std::stop_token stop);
    Task<> reconnectAfterUpdate(std::stop_token stop);
    void setPhase(Phase phase);
    void fail(const UpdateError& error);

    Services m_services;
    Settings m_settings;
    Phase m_phase = Phase::Idle;
    double m_progress = -1;
    QString m_failureText;
    std::optional<UpdateError> m_failure;
    QString m_lastUrl;
    QString m_lastSha256;
    TaskScope m_tasks;
};

} // namespace tavik
