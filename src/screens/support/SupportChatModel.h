// The chat screen: what the list, the composer and the attachment import share, and every decision they make. The
// screen tells it when it is shown and hidden; shown, it loads the conversation, marks it read and polls it;
// hidden, the poll stops. A new showing starts with an empty composer, while the conversation stays in the store.
#pragma once

#include "base/Clock.h"
#include "base/Notifications.h"
#include "base/TaskScope.h"
#include "platform/FileDialogs.h"
#include "platform/UrlOpener.h"
#include "screens/support/SupportAttachments.h"
#include "screens/support/SupportChatStore.h"
#include "screens/support/SupportMessageRows.h"

#include <QObject>
#include <QtQmlIntegration>

#include <optional>

namespace tavik {

class SupportChatModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(tavik::SupportMessageRows* rows READ rows CONSTANT)
    Q_PROPERTY(tavik::SupportChatStore* store READ store CONSTANT)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(bool hasReply READ hasReply NOTIFY replyChanged)
    Q_PROPERTY(QString replyAuthor READ replyAuthor NOTIFY replyChanged)
    Q_PROPERTY(QString replyPreview READ replyPreview NOTIFY replyChanged)
    Q_PROPERTY(bool isPreparingAttachment READ isPreparingAttachment NOTIFY stateChanged)
    Q_PROPERTY(bool showsSendButton READ showsSendButton NOTIFY stateChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY stateChanged)
    Q_PROPERTY(bool showsSendProgress READ showsSendProgress NOTIFY stateChanged)
    Q_PROPERTY(bool canAttach READ canAttach NOTIFY stateChanged)
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY stateChanged)
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY stateChanged)
    Q_PROPERTY(int scrollRequests READ scrollRequests NOTIFY scrollRequestsChanged)
    Q_PROPERTY(QString previewKind READ previewKind NOTIFY previewChanged)
    Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY previewChanged)
    Q_PROPERTY(QString previewText READ previewText NOTIFY previewChanged)
    Q_PROPERTY(QString previewImage READ previewImage NOTIFY previewChanged)
    Q_PROPERTY(bool inFront READ inFront WRITE setInFront NOTIFY inFrontChanged)
    Q_PROPERTY(QString announcement READ announcement NOTIFY announced)

public:
    // How far a row follows a swipe before it arms, and how long a jumped-to message stays lit.
    static constexpr double swipeThreshold = 56;
    static constexpr Duration flashDuration = std::chrono::milliseconds(1400);
    // The byte budget of a photo shrunk before it is sent, the same as the log's.
    static constexpr qint64 photoBudget = 774'144;
    // The largest text file the preview shows itself.
    static constexpr qint64 maxPreviewText = qint64(2) * 1024 * 1024;

    struct Services {
        SupportChatStore& store;
        SupportAttachments& attachments;
        FileDialogs& dialogs;
        UrlOpener& urlOpener;
        Notifications& notifications;
        Clock& clock;
    };

    explicit SupportChatModel(Services services, QObject* parent = nullptr);

    SupportMessageRows* rows() { return &m_rows; }
    SupportChatStore* store() { return &m_services.store; }
    QString draft() const { return m_draft; }
    void setDraft(const QString& draft);
    bool hasReply() const { return m_replyingTo.has_value(); }
    QString replyAuthor() const;
    QString replyPreview() const;
    const std::optional<SupportMessage>& replyingTo() const { return m_replyingTo; }
    bool isPreparingAttachment() const { return m_preparing; }
    bool hasDraftText() const;
    bool showsSendButton() const;
    bool canSend() const;
    bool showsSendProgress() const;
    bool canAttach() const;
    bool showsSpinner() const;
    bool showsEmptyState() const;
    int scrollRequests() const { return m_scrollRequests; }
    std::optional<qint64> flashedId() const { return m_flashedId; }
    bool isShown() const { return m_shown; }
    // Whether the window is the one in front; the screen says. Shown and in front, the chat is in view: replies are
    // read as they come, and none needs a notification.
    bool inFront() const { return m_inFront; }
    void setInFront(bool inFront);
    bool isInView() const { return m_shown && m_inFront; }
    // The replies from support that came while the chat was open, as assistive technology is told of them: each
    // one once, as the bubble reads it. The conversation that a showing loads is not told, nor the user's own.
    QString announcement() const { return m_announcement; }
    // "" without a preview, else "image" or "text".
    QString previewKind() const { return m_preview.kind; }
    QString previewTitle() const { return m_preview.title; }
    QString previewText() const { return m_preview.text; }
    QString previewImage() const { return m_preview.image; }

    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    Q_INVOKABLE void sendDraft();
    Q_INVOKABLE void startReply(qint64 messageId);
    Q_INVOKABLE void cancelReply();
    // The row to centre for a quote, lit for a moment; -1 when the message is not loaded.
    Q_INVOKABLE int jumpTo(qint64 messageId);
    Q_INVOKABLE void pickPhoto();
    Q_INVOKABLE void pickFile();
    Q_INVOKABLE void attachLogs();
    Q_INVOKABLE void openAttachment(qint64 attachmentId, const QString& name);
    Q_INVOKABLE void closePreview();
    Q_INVOKABLE void loadImage(qint64 attachmentId);
    Q_INVOKABLE void openLink(const QString& link);
    Q_INVOKABLE void copyText(qint64 messageId);
    Q_INVOKABLE void composerFocusChanged(bool focused);

    // The import of a picked file; public for what drives it without a dialog.
    Task<> importFile(QString path, bool fromPhotoPicker);
    Task<> sendAttachment(QByteArray data, QString fileName, QString mime, bool compressImage);

Q_SIGNALS:
    void draftChanged();
    void replyChanged();
    void stateChanged();
    void scrollRequestsChanged();
    void previewChanged();
    void inFrontChanged();
    // The list should show its end; animated unless asked for by a scroll request.
    void scrollToEnd(bool animated);
    // The composer should take the keyboard.
    void focusComposer();
    // New replies to tell, in the announcement.
    void announced();

private:
    struct Preview {
        QString kind;
        QString title;
        QString text;
        QString image;
    };

    void storeChanged();
    void announceReplies();
    std::optional<qint64> newestReplyId() const;
    void viewChanged();
    void requestScroll();
    void setPreparing(bool preparing);
    void setReplyingTo(std::optional<SupportMessage> message);
    void restoreIfEmpty(const QString& text, const std::optional<SupportMessage>& reply);
    std::optional<QString> takeCaption();
    Task<> startUp(std::stop_token stop);
    Task<> sendText(QString text, std::optional<SupportMessage> reply);
    Task<> pick(FileDialogs::Kind kind);
    Task<> sendVideo(QByteArray data, QString fileName, QString mime);
    Task<> openDocument(qint64 attachmentId, QString name);

    Services m_services;
    SupportMessageRows m_rows;
    QString m_draft;
    std::optional<SupportMessage> m_replyingTo;
    bool m_preparing = false;
    int m_scrollRequests = 0;
    bool m_hasLoadedOnce = false;
    // The newest reply from support that needs no announcement: the start-up's load, then each one announced.
    qint64 m_announcedUpTo = 0;
    QString m_announcement;
    bool m_shown = false;
    bool m_inFront = true;
    std::optional<qint64> m_flashedId;
    std::shared_ptr<void> m_flashTimer;
    Preview m_preview;
    // The start-up of a showing, cancelled when the screen goes.
    TaskScope m_screen;
    // Sends, imports and reloads that finish on their own.
    TaskScope m_tasks;
};

} // namespace tavik
