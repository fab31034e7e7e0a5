/*
 * Joins the support chat screen to the message store, the attachments and the file dialogs.
 * Changes in the store come in through storeChanged, which rebuilds the rows, drops a reply target
 * that has gone, scrolls and announces new replies. Each showing runs startUp: load, note the
 * newest reply, mark as read, then poll. That work lives in m_screen and is cancelled when the
 * screen goes, while sends, imports and downloads live in m_tasks and are not cancelled there.
 * Sending empties the composer at once, and a failure puts the text back only if the user has not
 * begun something new.
 */
#include "screens/support/SupportChatModel.h"

#include "base/Localization.h"
#include "base/Text.h"
#include "screens/support/ImageCoding.h"
#include "screens/support/OffThread.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QStringDecoder>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// Gives the whole file or nothing. An empty file gives empty bytes, not nullopt.
std::optional<QByteArray> readWhole(const QString& path)
{
    expectWorkerThread();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll has no way to report a failure by its result and may return just a part, so the
    // error is asked for separately.
    if (file.error() != QFile::NoError)
        return std::nullopt;
    return bytes;
}

bool isVideo(const QMimeType& type)
{
    return type.name().startsWith(u"video/"_s);
}

} // namespace

SupportChatModel::SupportChatModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_rows({[this](qint64 id) { return m_services.attachments.cachedImage(id).has_value(); },
          [this](qint64 id) { return m_services.attachments.isLoading(id); }})
{
    SupportChatStore& store = m_services.store;
    // The store's own properties feed several of this model's, such as canSend and showsSpinner,
    // so its loading and sending signals both go out again as stateChanged.
    connect(&store, &SupportChatStore::messagesChanged, this, &SupportChatModel::storeChanged);
    connect(&store, &SupportChatStore::isLoadingChanged, this, &SupportChatModel::stateChanged);
    connect(&store, &SupportChatStore::isSendingChanged, this, &SupportChatModel::stateChanged);
    // The rows ask the two callbacks given to them above for the state of a picture, so a change
    // only has to name the id.
    connect(&m_services.attachments, &SupportAttachments::changed, this,
        [this](qint64 id) { m_rows.attachmentChanged(id); });
    connect(&m_services.notifications, &Notifications::supportReplyReceived, this, [this] {
        if (!m_shown)
            return;
        // NOLINTNEXTLINE(cppcoreguidelines-avoid-capturing-lambda-coroutines): the scope keeps it alive.
        m_tasks.spawn(u"support reply"_s, [this](std::stop_token stop) -> Task<> {
            // Loaded first, so the reply is in the conversation before it is marked as read.
            co_await m_services.store.loadMessages(true, stop);
            co_await m_services.store.markRead(stop);
        });
    });
    // Without push a reply comes with the poll: on screen it is read at once, as a pushed one would be. The
    // start-up's own load is followed by its own mark.
    connect(&store, &SupportChatStore::replyArrived, this, [this] {
        if (isInView() && m_hasLoadedOnce)
            m_tasks.spawn(u"support reply"_s, [this](std::stop_token stop) { return m_services.store.markRead(stop); });
    });
    // Messages that the store already holds become rows now, without waiting for its next change.
    storeChanged();
}

void SupportChatModel::setDraft(const QString& draft)
{
    if (m_draft == draft)
        return;
    m_draft = draft;
    Q_EMIT draftChanged();
    // showsSendButton and canSend depend on the draft's text, so their signal has to go out with
    // the draft's.
    Q_EMIT stateChanged();
}

QString SupportChatModel::replyAuthor() const
{
    return m_replyingTo ? localizedReplyAuthor(m_replyingTo->author) : QString();
}

QString SupportChatModel::replyPreview() const
{
    return m_replyingTo ? localizedReplyPreview(SupportReplyRef::of(*m_replyingTo).textPreview) : QString();
}

bool SupportChatModel::hasDraftText() const
{
    return !text::isBlank(m_draft);
}

// The composer is emptied as soon as a send starts, so the text alone would hide the button, and
// the progress with it, just while the send runs.
bool SupportChatModel::showsSendButton() const
{
    return hasDraftText() || m_services.store.isSending() || m_preparing;
}

bool SupportChatModel::canSend() const
{
    return hasDraftText() && !m_services.store.isSending() && !m_preparing;
}

bool SupportChatModel::showsSendProgress() const
{
    return m_services.store.isSending() || m_preparing;
}

bool SupportChatModel::canAttach() const
{
    return !m_services.store.isSending() && !m_preparing;
}

// Before the first load of a showing has ended, an empty list means "not known yet", so the
// spinner stands even if the store is not loading at that moment. Once it has ended, the same
// empty list is the empty state; the two never show together.
bool SupportChatModel::showsSpinner() const
{
    return m_rows.count() == 0 && (m_services.store.isLoading() || !m_hasLoadedOnce);
}

bool SupportChatModel::showsEmptyState() const
{
    return m_rows.count() == 0 && !showsSpinner();
}

void SupportChatModel::storeChanged()
{
    // The rows are built whole each time and apply compares them with the old ones, so a signal
    // from the store that changes nothing neither scrolls nor repaints.
    QList<SupportMessageRows::Row> rows;
    for (const SupportMessage& message : m_services.store.messages())
        rows.append({message, m_services.store.isPending(message.id)});
    const bool changed = m_rows.apply(std::move(rows));
    // A reply target that left the conversation goes from the composer too.
    if (m_replyingTo && m_rows.rowOf(m_replyingTo->id) < 0)
        setReplyingTo(std::nullopt);
    if (changed) {
        Q_EMIT stateChanged();
        if (m_shown)
            Q_EMIT scrollToEnd(true);
    }
    announceReplies();
}

// The highest id among messages not from the user, wherever it stands in the list: replies 12 and
// 14 with the user's own 15 give 14. Ids of 0 and below do not count.
std::optional<qint64> SupportChatModel::newestReplyId() const
{
    std::optional<qint64> newest;
    for (const SupportMessage& message : m_services.store.messages())
        if (!message.isFromUser() && message.id > 0 && (!newest || message.id > *newest))
            newest = message.id;
    return newest;
}

// Gathers replies above the last announced id into one text. With m_announcedUpTo at 14, replies
// 16 and 17 are joined by a line break and the mark moves to 17, so the next change of the store
// does not repeat them. Nothing is announced during the first load, or the whole history would be.
void SupportChatModel::announceReplies()
{
    if (!m_shown || !m_hasLoadedOnce)
        return;
    QStringList replies;
    for (const SupportMessage& message : m_services.store.messages())
        if (!message.isFromUser() && message.id > m_announcedUpTo)
            replies.append(accessibleMessageText(message));
    if (replies.isEmpty())
        return;
    m_announcedUpTo = newestReplyId().value_or(m_announcedUpTo);
    // Stored before the signal, since announced carries no text and a listener has to read it from
    // here.
    m_announcement = replies.join(u'\n');
    Q_EMIT announced();
}

void SupportChatModel::requestScroll()
{
    // Counted even with no rows, so a view that watches the counter notices the request although
    // scrollToEnd is not emitted.
    ++m_scrollRequests;
    Q_EMIT scrollRequestsChanged();
    if (m_rows.count() > 0)
        Q_EMIT scrollToEnd(false);
}

void SupportChatModel::setPreparing(bool preparing)
{
    if (m_preparing == preparing)
        return;
    m_preparing = preparing;
    Q_EMIT stateChanged();
}

void SupportChatModel::setReplyingTo(std::optional<SupportMessage> message)
{
    // Only going from no reply to no reply is silent; setting a message emits each time, even for
    // the same one.
    if (!m_replyingTo && !message)
        return;
    m_replyingTo = std::move(message);
    Q_EMIT replyChanged();
}

void SupportChatModel::setInFront(bool inFront)
{
    if (m_inFront == inFront)
        return;
    m_inFront = inFront;
    Q_EMIT inFrontChanged();
    // The store is told of the new view state before anything is marked as read.
    viewChanged();
    // Back in front of the chat: what came meanwhile is read now.
    if (isInView() && m_hasLoadedOnce && m_services.store.unread() > 0)
        m_tasks.spawn(u"support reply"_s, [this](std::stop_token stop) { return m_services.store.markRead(stop); });
}

// Has to follow each change of m_shown or m_inFront, because the store is told of the state and
// does not ask for it.
void SupportChatModel::viewChanged()
{
    m_services.store.setChatInView(isInView());
}

void SupportChatModel::appeared()
{
    m_shown = true;
    viewChanged();
    setDraft(QString());
    setReplyingTo(std::nullopt);
    // Reset on each showing, so the spinner and the hold on announcements apply until startUp has
    // loaded again.
    m_hasLoadedOnce = false;
    Q_EMIT stateChanged();
    m_screen.spawn(u"support chat"_s, [this](std::stop_token stop) { return startUp(stop); });
}

void SupportChatModel::disappeared()
{
    // Dropped before the rest, so the store hears that the chat is out of view and later changes
    // neither scroll nor announce.
    m_shown = false;
    viewChanged();
    m_screen.cancelAll();
    m_services.store.stopPolling();
    closePreview();
}

Task<> SupportChatModel::startUp(std::stop_token stop)
{
    co_await m_services.store.loadMessages(false, stop);
    // The screen may have gone during the load. Going on would mark replies as read that nobody
    // saw.
    if (stop.stop_requested())
        co_return;
    // What the showing loaded is the conversation as it stands: only what comes after it is announced.
    m_announcedUpTo = newestReplyId().value_or(0);
    // Set only after m_announcedUpTo: from here on announceReplies is open, and with an old mark
    // it would read out messages just loaded.
    m_hasLoadedOnce = true;
    Q_EMIT stateChanged();
    requestScroll();
    co_await m_services.store.markRead(stop);
    // Checked again after the second wait: disappeared has already called stopPolling by then, and
    // a start here would poll for a closed screen.
    if (!stop.stop_requested())
        m_services.store.startPolling();
}

void SupportChatModel::restoreIfEmpty(const QString& text, const std::optional<SupportMessage>& reply)
{
    // What the user typed comes back, unless a new message has been started meanwhile.
    if (!m_draft.isEmpty() || m_replyingTo)
        return;
    setDraft(text);
    // The quoted message may have left the conversation during the send; the text then comes back
    // without it.
    if (reply && m_rows.rowOf(reply->id) >= 0)
        setReplyingTo(reply);
}

void SupportChatModel::sendDraft()
{
    if (!canSend())
        return;
    // Both are copied out before the composer is cleared, as the setters overwrite the members.
    const QString text = m_draft;
    std::optional<SupportMessage> reply = m_replyingTo;
    setDraft(QString());
    setReplyingTo(std::nullopt);
    m_tasks.spawn(u"support message"_s, [this, text, reply](std::stop_token) { return sendText(text, reply); });
}

// Takes its arguments by value so that the coroutine owns them: the lambda that starts it and the
// composer may both have changed by the time the send ends.
Task<> SupportChatModel::sendText(QString text, std::optional<SupportMessage> reply)
{
    const bool sent = co_await m_services.store.send(text, reply);
    if (!sent && !text::isBlank(text))
        restoreIfEmpty(text, reply);
}

// Empties the draft in any case and returns its trimmed text: "  hi " gives "hi", and a draft of
// spaces gives none, so an attachment is not sent with a blank caption.
std::optional<QString> SupportChatModel::takeCaption()
{
    const QString caption = text::trimmed(m_draft);
    setDraft(QString());
    return caption.isEmpty() ? std::nullopt : std::optional(caption);
}

Task<> SupportChatModel::sendAttachment(QByteArray data, QString fileName, QString mime, bool compressImage)
{
    // Caption and reply are taken before the first wait, so what the user types while a picture is
    // being shrunk belongs to the next message.
    const std::optional<QString> caption = takeCaption();
    const std::optional<SupportMessage> reply = m_replyingTo;
    setReplyingTo(std::nullopt);
    if (compressImage) {
        // Decoding and shrinking a large picture is work for another thread.
        const std::optional<QByteArray> jpeg = co_await offThread<std::optional<QByteArray>>([data] {
            const std::optional<QImage> image = decodeImage(data);
            return image ? downscaledJPEG(*image, photoBudget) : std::nullopt;
        });
        // If the picture cannot be decoded or shrunk, the original bytes go out under the name and
        // type passed in.
        if (jpeg) {
            // Cuts at the last dot only: "trip.2.png" becomes "trip.2.jpg", and ".png", which has
            // nothing before the dot, becomes "photo.jpg".
            const QString base = QFileInfo(fileName).completeBaseName();
            fileName = (base.isEmpty() ? u"photo"_s : base) + u".jpg"_s;
            mime = u"image/jpeg"_s;
            data = *jpeg;
        }
    }
    const bool sent = co_await m_services.store.sendAttachment(fileName, mime, data, caption, reply);
    requestScroll();
    if (!sent && caption)
        restoreIfEmpty(*caption, reply);
}

// As sendAttachment, but the bytes go out just as they were read.
Task<> SupportChatModel::sendVideo(QByteArray data, QString fileName, QString mime)
{
    const std::optional<QString> caption = takeCaption();
    const std::optional<SupportMessage> reply = m_replyingTo;
    setReplyingTo(std::nullopt);
    const bool sent = co_await m_services.store.sendAttachment(fileName, mime, data, caption, reply);
    requestScroll();
    if (!sent && caption)
        restoreIfEmpty(*caption, reply);
}

Task<> SupportChatModel::importFile(QString path, bool fromPhotoPicker)
{
    // Held until the file is sent or refused, which blocks a second attachment or message
    // meanwhile. Each way out has to lower it again, or the composer stays locked.
    setPreparing(true);
    // A file over the limit is refused by its size, before it is read.
    const QFileInfo info(path);
    // A file that does not exist passes this check and is reported by the failed read below.
    if (info.exists() && info.size() > SupportChatStore::maxAttachmentBytes) {
        m_services.store.setErrorText(localized("api.too_large"));
        setPreparing(false);
        co_return;
    }
    const std::optional<QByteArray> data
        = co_await offThread<std::optional<QByteArray>>([path] { return readWhole(path); });
    if (!data) {
        m_services.store.setErrorText(localized("support.error.read_file"));
        setPreparing(false);
        co_return;
    }
    const QMimeDatabase types;
    if (fromPhotoPicker) {
        // Looks at the content as well as the name, because the picker hands over photos and
        // videos alike and the two are sent differently.
        const QMimeType type = types.mimeTypeForFile(path);
        if (isVideo(type)) {
            const bool quickTime = type.inherits(u"video/quicktime"_s);
            co_await sendVideo(
                *data, quickTime ? u"video.mov"_s : u"video.mp4"_s, quickTime ? u"video/quicktime"_s : u"video/mp4"_s);
        } else {
            co_await sendAttachment(*data, u"photo.jpg"_s, u"image/jpeg"_s, true);
        }
        setPreparing(false);
        co_return;
    }
    // Goes by the name's extension alone, so the file is not opened again on this thread.
    const QMimeType type = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    const bool isImage = type.isValid() && type.name().startsWith(u"image/"_s);
    std::optional<QString> mime = mimeType(info.suffix());
    if (!mime) {
        // Inheritance widens this to formats built on plain text, such as program sources, when
        // mimeType has no type for the suffix.
        if (type.isValid() && type.inherits(u"text/plain"_s)) {
            mime = u"text/plain"_s;
        } else if (isImage) {
            // Stands only if the picture cannot be turned into a JPEG; otherwise sendAttachment
            // replaces it with image/jpeg.
            mime = u"application/octet-stream"_s;
        } else {
            m_services.store.setErrorText(localized("support.error.bad_type"));
            setPreparing(false);
            co_return;
        }
    }
    co_await sendAttachment(*data, info.fileName(), *mime, isImage);
    setPreparing(false);
}

void SupportChatModel::pickPhoto()
{
    if (canAttach())
        m_tasks.spawn(u"photo import"_s, [this](std::stop_token) { return pick(FileDialogs::Kind::photo); });
}

void SupportChatModel::pickFile()
{
    if (canAttach())
        m_tasks.spawn(u"file import"_s, [this](std::stop_token) { return pick(FileDialogs::Kind::document); });
}

Task<> SupportChatModel::pick(FileDialogs::Kind kind)
{
    const std::optional<QString> path = co_await m_services.dialogs.openFile(kind);
    // A dialog closed without a choice gives no path, and nothing has been marked as preparing
    // yet.
    if (path)
        co_await importFile(*path, kind == FileDialogs::Kind::photo);
}

void SupportChatModel::attachLogs()
{
    if (!canAttach())
        return;
    // Taken before the task is spawned, so the composer is empty as soon as the user acts.
    const std::optional<QString> caption = takeCaption();
    // NOLINTNEXTLINE(cppcoreguidelines-avoid-capturing-lambda-coroutines): the scope keeps it alive.
    m_tasks.spawn(u"log upload"_s, [this, caption](std::stop_token) -> Task<> {
        const bool sent = co_await m_services.store.sendLogs(caption);
        requestScroll();
        if (!sent && caption)
            restoreIfEmpty(*caption, std::nullopt);
    });
}

void SupportChatModel::startReply(qint64 messageId)
{
    const SupportMessage* message = m_rows.message(messageId);
    // A reply has to point at a message the service knows, so ids below 1 and messages still
    // pending are turned away.
    if (!message || messageId < 1 || m_services.store.isPending(messageId))
        return;
    // Stored as a copy, because the pointer leads into the rows and these are replaced whenever
    // the store changes.
    setReplyingTo(*message);
    Q_EMIT focusComposer();
}

void SupportChatModel::cancelReply()
{
    setReplyingTo(std::nullopt);
}

// Returns the row for the view to scroll to, or -1 if the message is not in the conversation, and
// highlights it for flashDuration.
int SupportChatModel::jumpTo(qint64 messageId)
{
    const int row = m_rows.rowOf(messageId);
    if (row < 0)
        return -1;
    m_flashedId = messageId;
    m_rows.setHighlighted(messageId);
    m_flashTimer = m_services.clock.schedule(flashDuration, [this, messageId] {
        // Keeps an earlier flash from ending a later one: after a jump to 7 and soon another to 9,
        // a callback for 7 finds 9 here and leaves the highlight alone.
        if (m_flashedId != messageId)
            return;
        m_flashedId.reset();
        m_rows.setHighlighted(std::nullopt);
    });
    return row;
}

void SupportChatModel::composerFocusChanged(bool focused)
{
    if (focused && m_rows.count() > 0)
        Q_EMIT scrollToEnd(true);
}

void SupportChatModel::loadImage(qint64 attachmentId)
{
    m_services.attachments.loadImage(attachmentId);
}

void SupportChatModel::openAttachment(qint64 attachmentId, const QString& name)
{
    if (attachmentId < 1 || m_services.attachments.isLoading(attachmentId))
        return;
    m_tasks.spawn(u"support document"_s,
        [this, attachmentId, name](std::stop_token) { return openDocument(attachmentId, name); });
}

// Downloads the document, then shows it in the chat if it is a picture that decodes or a text of
// at most maxPreviewText bytes. All else, including a picture or text that fails on the way, falls
// through to the URL opener at the end.
Task<> SupportChatModel::openDocument(qint64 attachmentId, QString name)
{
    const std::optional<QString> path = co_await m_services.attachments.downloadDocument(attachmentId, name);
    if (!path)
        co_return;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(*path);
    // Taken from the path and not from the name passed in, so the title matches the file that was
    // written.
    const QString shownName = QFileInfo(*path).fileName();
    if (type.name().startsWith(u"image/"_s)) {
        const QString& file = *path;
        const std::optional<QImage> image = co_await offThread<std::optional<QImage>>([file] {
            const std::optional<QByteArray> bytes = readWhole(file);
            return bytes ? decodeImage(*bytes) : std::nullopt;
        });
        if (image) {
            // The preview carries only an address with the id, not the pixels, so the picture is
            // put in memory before previewChanged makes a view ask for it.
            m_services.attachments.remember(attachmentId, *image);
            m_preview = {u"image"_s, shownName, QString(), u"image://support/%1"_s.arg(attachmentId)};
            Q_EMIT previewChanged();
            co_return;
        }
    } else if (type.inherits(u"text/plain"_s) && QFileInfo(*path).size() <= maxPreviewText) {
        const QString& file = *path;
        const std::optional<QString> text = co_await offThread<std::optional<QString>>([file] {
            const std::optional<QByteArray> bytes = readWhole(file);
            return bytes ? std::optional(QString(QStringDecoder(QStringDecoder::Utf8).decode(*bytes))) : std::nullopt;
        });
        if (text) {
            m_preview = {u"text"_s, shownName, *text, QString()};
            Q_EMIT previewChanged();
            co_return;
        }
    }
    m_services.urlOpener.preview(*path);
}

void SupportChatModel::closePreview()
{
    // An empty kind means that no preview is open, which keeps disappeared from signalling a
    // change each time.
    if (m_preview.kind.isEmpty())
        return;
    m_preview = {};
    Q_EMIT previewChanged();
}

void SupportChatModel::openLink(const QString& link)
{
    // In strict mode Qt does not repair a malformed link by guessing; it yields an invalid URL
    // instead.
    m_services.urlOpener.open(QUrl(link, QUrl::StrictMode));
}

void SupportChatModel::copyText(qint64 messageId)
{
    const SupportMessage* message = m_rows.message(messageId);
    // A message without text, such as a lone attachment, leaves the clipboard as it was.
    if (message && !message->text.isEmpty())
        QGuiApplication::clipboard()->setText(message->text);
}

} // namespace tavik
