// The one store of the support chat: the conversation as the screens show it, the unread count that the launcher
// badge follows, two progress flags and the last failure's text. It loads and polls the conversation, sends text,
// files and the diagnostic log with optimistic local copies (negative ids until the service confirms them), and
// marks the conversation read. There is no push on this desktop, so the store stands in for it: from an account's first
// load that goes through until sign-out it looks for new replies once a minute while the chat's own poll is not
// running, and a reply that arrives while the chat is not in view raises the desktop notification that the push
// would have shown. Sign-out forgets all of it, and nothing that was under way for the old account lands in the next
// one's.
#pragma once

#include "api/APIClient.h"
#include "base/Clock.h"
#include "base/Notifications.h"
#include "base/TaskScope.h"
#include "models/LogStore.h"
#include "models/SupportMessage.h"
#include "platform/UserNotifications.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QtQmlIntegration>

#include <optional>

namespace tavik {

class SupportChatStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(int unread READ unreadForDisplay NOTIFY unreadChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged)
    Q_PROPERTY(QString errorText READ errorTextOrEmpty NOTIFY errorTextChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorTextChanged)

public:
    static constexpr Duration pollPeriod = std::chrono::seconds(5);
    // How often the store looks for replies while the chat is not shown.
    static constexpr Duration watchPeriod = std::chrono::minutes(1);
    // The identifier of the desktop notification of a reply; a newer reply replaces it.
    static inline const QString replyNotificationId = QStringLiteral("support-reply");
    // The largest file sent; exactly this many bytes still go.
    static constexpr qint64 maxAttachmentBytes = 26'214'400;

    struct Services {
        APIClient& api;
        LogStore& log;
        UserNotifications& userNotifications;
        Notifications& notifications;
        Clock& clock;
    };

    explicit SupportChatStore(Services services, QObject* parent = nullptr);

    // The service's messages in its order, then the local ones still waiting for it.
    const QList<SupportMessage>& messages() const { return m_messages; }
    bool isPending(qint64 id) const { return m_pendingIds.contains(id); }
    qint64 unread() const { return m_unread; }
    int unreadForDisplay() const { return int(std::max<qint64>(0, m_unread)); }
    bool isLoading() const { return m_isLoading; }
    bool isSending() const { return m_isSending; }
    const std::optional<QString>& errorText() const { return m_errorText; }
    QString errorTextOrEmpty() const { return m_errorText.value_or(QString()); }
    bool hasError() const { return m_errorText.has_value(); }
    // The screens set their own failures here, and the banner's close button clears it.
    void setErrorText(std::optional<QString> text);
    Q_INVOKABLE void clearError() { setErrorText(std::nullopt); }

    // Never fails. Silent loads show no progress and leave the error text alone when they fail.
    Task<> loadMessages(bool silent, std::stop_token stop = {});
    // One poll loop at most: a silent load every five seconds after the last one ended.
    void startPolling();
    void stopPolling();
    bool isPolling() const { return m_polling; }
    // Whether the once-a-minute look for replies runs.
    bool isWatching() const { return m_watching; }
    // The chat is on screen in the window in front: a reply then needs no desktop notification.
    void setChatInView(bool inView);

    // Each says whether the message reached the service; a failure is left in the error text.
    Task<bool> send(QString text, std::optional<SupportMessage> replyTo, std::stop_token stop = {});
    Task<bool> sendAttachment(QString fileName, QString mime, QByteArray data, std::optional<QString> caption,
        std::optional<SupportMessage> replyTo, std::stop_token stop = {});
    Task<bool> sendLogs(std::optional<QString> caption, std::stop_token stop = {});
    Task<> markRead(std::stop_token stop = {});

    // The local kind of a MIME type: "image", "video", "audio" or "file".
    static QString kindOf(const QString& mime);

Q_SIGNALS:
    // After every change of the message list or of which messages are pending.
    void messagesChanged();
    void unreadChanged();
    void isLoadingChanged();
    void isSendingChanged();
    void errorTextChanged();
    // A load brought a support message newer than any this account had before.
    void replyArrived();

private:
    void forget();
    void applyFetched(QList<SupportMessage> fetched, qint64 unread);
    qint64 appendPending(QString text, QList<SupportAttachment> attachments, std::optional<SupportReplyRef> replyTo);
    void confirmPending(qint64 localId, SupportMessage confirmed);
    void dropPending(qint64 localId);
    bool finishSending(qint64 localId, std::optional<SupportMessageResponse> reply, const QString& failure);
    void setUnread(qint64 unread);
    void setLoading(bool loading);
    void setSending(bool sending);
    Task<> pollLoop(std::stop_token stop);
    Task<> watchLoop(std::stop_token stop);
    void startWatching();
    void noticeReplies(bool silent);
    Task<> notifyReply(SupportMessage reply);
    static std::optional<SupportReplyRef> replyReference(const std::optional<SupportMessage>& message);

    Services m_services;
    QList<SupportMessage> m_messages;
    QSet<qint64> m_pendingIds;
    qint64 m_unread = 0;
    bool m_isLoading = false;
    bool m_isSending = false;
    std::optional<QString> m_errorText;
    qint64 m_nextLocalId = -1;
    // Moves on at every sign-out: work that began before it changes nothing when it ends.
    quint64 m_account = 0;
    bool m_polling = false;
    TaskScope m_poll;
    // The newest support message the account has had; none until its first load.
    std::optional<qint64> m_newestReply;
    bool m_watching = false;
    bool m_chatInView = false;
    TaskScope m_watch;
    TaskScope m_notices;
};

} // namespace tavik
