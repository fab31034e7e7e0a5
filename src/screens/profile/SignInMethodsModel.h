// The screen of the ways into the account: the password (set or changed in its sheet), Google and Apple (linked
// and unlinked), Telegram (linked through the bot with a link code, unlinked) and the passkeys (added, deleted).
// Every change to the account tells the presenter, which reloads the profile. A refusal of the service, also one
// that only says it did not succeed, leaves the screen as it was and is told in the status alert.
#pragma once

#include "api/ReplyRecords.h"
#include "base/TaskScope.h"
#include "models/User.h"
#include "screens/profile/PasswordSheetModel.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <optional>
#include <stop_token>

namespace tavik {

class APIClient;
class Clock;
class DeviceFacts;
class KeyValueStore;
class UrlOpener;

class SignInMethodsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the profile screen")

    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString passwordTitle READ passwordTitle NOTIFY changed)
    Q_PROPERTY(QString passwordSubtitle READ passwordSubtitle NOTIFY changed)
    Q_PROPERTY(bool methodsKnown READ methodsKnown NOTIFY changed)
    Q_PROPERTY(bool googleLinked READ googleLinked NOTIFY changed)
    Q_PROPERTY(bool appleLinked READ appleLinked NOTIFY changed)
    // Linking is offered only where this build can sign in with the provider.
    Q_PROPERTY(bool googleAvailable READ googleAvailable CONSTANT)
    Q_PROPERTY(bool appleAvailable READ appleAvailable CONSTANT)
    // "google" or "apple" while its linking or unlinking runs; "" otherwise.
    Q_PROPERTY(QString busyProvider READ busyProvider NOTIFY changed)
    Q_PROPERTY(bool isTelegramLinked READ isTelegramLinked NOTIFY changed)
    Q_PROPERTY(QString telegramUsername READ telegramUsername NOTIFY changed)
    Q_PROPERTY(bool isTelegramLinking READ isTelegramLinking NOTIFY changed)
    // One map a passkey: id, name, detail.
    Q_PROPERTY(QVariantList passkeys READ passkeyRows NOTIFY changed)
    Q_PROPERTY(bool passkeysAvailable READ passkeysAvailable CONSTANT)
    Q_PROPERTY(bool isPasskeyLoading READ isPasskeyLoading NOTIFY changed)
    Q_PROPERTY(bool showingUnlinkAlert READ showingUnlinkAlert NOTIFY changed)
    Q_PROPERTY(bool showingDeletePasskeyAlert READ showingDeletePasskeyAlert NOTIFY changed)
    Q_PROPERTY(QString deletePasskeyMessage READ deletePasskeyMessage NOTIFY changed)
    Q_PROPERTY(bool showingStatusAlert READ showingStatusAlert NOTIFY changed)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY changed)
    Q_PROPERTY(tavik::PasswordSheetModel* passwordSheet READ passwordSheet CONSTANT)

public:
    // What the system signs in with. An absent one is not offered.
    struct Identity {
        // A Google ID token.
        std::function<Task<QString>(std::stop_token)> googleToken;
        // An Apple identity token.
        std::function<Task<QString>(std::stop_token)> appleToken;
        // The registration object of a new passkey for the service's options.
        std::function<Task<QJsonObject>(PasskeyRegisterOptions, std::stop_token)> registerPasskey;
    };
    struct Services {
        APIClient& api;
        UrlOpener& urls;
        KeyValueStore& preferences;
        const DeviceFacts& device;
        const Clock& clock;
    };

    // Set while a Telegram link started here waits for the bot; the sign-in screen resumes it after a sign-out.
    static inline const QString kLoginPendingTelegram = QStringLiteral("login_pending_telegram");

    SignInMethodsModel(Services services, Identity identity, std::function<void()> onUpdate, QObject* parent = nullptr);
    ~SignInMethodsModel() override;

    bool shown() const { return m_shown; }
    QString passwordTitle() const;
    QString passwordSubtitle() const;
    bool methodsKnown() const { return m_methods.has_value(); }
    const std::optional<SignInMethods>& methods() const { return m_methods; }
    bool googleLinked() const { return m_methods && m_methods->google; }
    bool appleLinked() const { return m_methods && m_methods->apple; }
    bool googleAvailable() const { return bool(m_identity.googleToken); }
    bool appleAvailable() const { return bool(m_identity.appleToken); }
    QString busyProvider() const { return m_busyProvider.value_or(QString()); }
    bool isTelegramLinked() const { return m_isTelegramLinked; }
    QString telegramUsername() const { return m_telegramUsername.value_or(QString()); }
    bool isTelegramLinking() const { return m_isTelegramLinking; }
    const QList<PasskeyItem>& passkeys() const { return m_passkeys; }
    QVariantList passkeyRows() const;
    bool passkeysAvailable() const { return bool(m_identity.registerPasskey); }
    bool isPasskeyLoading() const { return m_isPasskeyLoading; }
    bool showingUnlinkAlert() const { return m_showingUnlinkAlert; }
    bool showingDeletePasskeyAlert() const { return m_showingDeletePasskeyAlert; }
    QString deletePasskeyMessage() const;
    const std::optional<PasskeyItem>& passkeyToDelete() const { return m_passkeyToDelete; }
    bool showingStatusAlert() const { return m_showingStatusAlert; }
    QString statusMessage() const { return m_statusMessage.value_or(QString()); }
    PasswordSheetModel* passwordSheet() { return &m_passwordSheet; }

    // Each time the screen is shown: the inputs are taken afresh and the methods load.
    void open(std::optional<User> user, QList<PasskeyItem> initialPasskeys);
    Q_INVOKABLE void close();

    Q_INVOKABLE void openPasswordSheet();
    Q_INVOKABLE void linkGoogle();
    Q_INVOKABLE void unlinkGoogle();
    Q_INVOKABLE void linkApple();
    Q_INVOKABLE void unlinkApple();
    Q_INVOKABLE void linkTelegram();
    Q_INVOKABLE void askUnlinkTelegram();
    Q_INVOKABLE void cancelUnlinkTelegram();
    Q_INVOKABLE void confirmUnlinkTelegram();
    Q_INVOKABLE void addPasskey();
    Q_INVOKABLE void askDeletePasskey(int row);
    Q_INVOKABLE void cancelDeletePasskey();
    Q_INVOKABLE void confirmDeletePasskey();
    Q_INVOKABLE void dismissStatusAlert();

    Task<> loadSignInMethods(std::stop_token stop = {});
    // Never throws: a failure is a console line and the list stays.
    Task<> loadPasskeys(std::stop_token stop = {});
    Task<> unlinkTelegram(std::stop_token stop = {});
    Task<> removePasskey(PasskeyItem passkey, std::stop_token stop = {});
    Task<> linkProvider(QString provider, std::stop_token stop = {});
    Task<> unlinkProvider(QString provider, std::stop_token stop = {});
    Task<> startTelegramLink(std::stop_token stop = {});
    Task<> registerPasskey(std::stop_token stop = {});

    // The name a new passkey goes by: the device, and the day it was made.
    QString passkeyName() const;

Q_SIGNALS:
    void shownChanged();
    void changed();

private:
    void showStatus(const QString& message);
    void updated();

    // A change to the account: what refused it, in words, or nothing when it went through. Throws on a failure.
    using Work = std::function<Task<std::optional<QString>>(std::stop_token)>;
    using FailureText = std::function<QString(const std::exception&)>;
    // Every change ends here: `busy` (when given) is raised while the work runs and dropped also when it is
    // stopped; a refusal, or a failure in the words failureText gives it, is told in the status alert and leaves the
    // screen as it was, and a change that went through tells the presenter.
    Task<> change(std::function<void(bool)> busy, Work work, FailureText failureText, std::stop_token stop);
    std::function<void(bool)> busyWith(const QString& provider);
    Task<std::optional<QString>> unlinkTelegramNow(std::stop_token stop);
    Task<std::optional<QString>> linkWith(QString provider, std::stop_token stop);
    Task<std::optional<QString>> unlinkFrom(QString provider, std::stop_token stop);
    Task<std::optional<QString>> registerPasskeyNow(std::stop_token stop);
    Task<std::optional<QString>> removePasskeyNow(PasskeyItem passkey, std::stop_token stop);

    Services m_services;
    Identity m_identity;
    std::function<void()> m_onUpdate;
    PasswordSheetModel m_passwordSheet;
    bool m_shown = false;
    std::optional<User> m_user;
    QList<PasskeyItem> m_passkeys;
    std::optional<SignInMethods> m_methods;
    bool m_isTelegramLinked = false;
    std::optional<QString> m_telegramUsername;
    bool m_isTelegramLinking = false;
    bool m_isPasskeyLoading = false;
    std::optional<QString> m_busyProvider;
    bool m_showingUnlinkAlert = false;
    bool m_showingDeletePasskeyAlert = false;
    std::optional<PasskeyItem> m_passkeyToDelete;
    std::optional<QString> m_statusMessage;
    bool m_showingStatusAlert = false;
    TaskScope m_loads;
    TaskScope m_tasks;
};

} // namespace tavik
