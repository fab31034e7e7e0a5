/*
 * Turns a portal file dialog into one awaitable answer, a local path or none. openFile() and
 * saveFile() only prepare the title and options; ask() does the exchange for both. It subscribes
 * to the request's Response signal, makes the call, waits for the call's reply and then for the
 * user's choice. The counter in the object gives each request its own token, so dialogs open at
 * the same time do not hear each other's answers.
 */
#include "platform/linux/PortalFileDialogs.h"

#include "base/Localization.h"

#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QUrl>

#include <chrono>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString chooserInterface = u"org.freedesktop.portal.FileChooser"_s;

// One filter of the chooser: a name and its MIME types, as the portal's a(sa(us)) wants it.
struct MimeFilter {
    QString name;
    QStringList mimeTypes;
};

QDBusArgument& operator<<(QDBusArgument& argument, const MimeFilter& filter)
{
    // This number precedes each string to mark it as a MIME type and not a glob pattern.
    constexpr uint mimeTypePattern = 1;
    argument.beginStructure();
    argument << filter.name;
    argument.beginArray(QMetaType::fromType<std::pair<uint, QString>>());
    for (const QString& type : filter.mimeTypes) {
        argument.beginStructure();
        argument << mimeTypePattern << type;
        argument.endStructure();
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

// Registering a type with Qt D-Bus takes both streaming directions, so this operator has to exist
// for the registration to compile.
const QDBusArgument& operator>>(const QDBusArgument& argument, MimeFilter& filter)
{
    // Only ever sent.
    filter = {};
    // NOLINTNEXTLINE(bugprone-return-const-ref-from-parameter): the form that Qt's D-Bus streaming calls for.
    return argument;
}

} // namespace

} // namespace tavik

// The macro specialises a Qt template, so it has to stand outside the namespace, which is closed
// before it and opened again after it.
Q_DECLARE_METATYPE(tavik::MimeFilter)

namespace tavik {

PortalFileDialogs::PortalFileDialogs(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    // The filters travel as a list inside a variant, so Qt D-Bus must be able to stream both the
    // list and its element.
    qDBusRegisterMetaType<MimeFilter>();
    qDBusRegisterMetaType<QList<MimeFilter>>();
}

Task<std::optional<QString>> PortalFileDialogs::openFile(Kind kind)
{
    QList<MimeFilter> filters;
    if (kind == Kind::photo) {
        filters.append({localized("support.attach.photo"), {u"image/*"_s, u"video/*"_s}});
    } else {
        filters.append(
            {localized("support.attach.file"), {u"image/*"_s, u"video/*"_s, u"application/pdf"_s, u"text/*"_s}});
    }
    QVariantMap options {{u"modal"_s, true}, {u"multiple"_s, false}, {u"filters"_s, QVariant::fromValue(filters)}};
    const QString title = kind == Kind::photo ? localized("support.attach.photo") : localized("support.attach.file");
    co_return co_await ask(u"OpenFile"_s, title, std::move(options));
}

Task<std::optional<QString>> PortalFileDialogs::saveFile(QString suggestedName)
{
    QVariantMap options {{u"modal"_s, true}, {u"current_name"_s, suggestedName}};
    co_return co_await ask(u"SaveFile"_s, localized("logs.save"), std::move(options));
}

// The parameters are taken by value because the coroutine goes on using them after it has been
// suspended. It also uses m_bus after its waits, so this object must outlive an open dialog.
Task<std::optional<QString>> PortalFileDialogs::ask(QString method, QString title, QVariantMap options)
{
    if (!m_bus.isConnected())
        co_return std::nullopt;
    // The answer comes on a request object whose path follows from our name and a token of ours; listening there
    // before asking means that no answer can come too early to be heard.
    const QString token = u"tavik%1"_s.arg(++m_requests);
    options.insert(u"handle_token"_s, token);
    // The portal forms the path from the unique bus name without its colon and with dots as
    // underscores: ":1.42" becomes "1_42", and the first request listens at
    // ".../request/1_42/tavik1".
    const QString sender = m_bus.baseService().mid(1).replace(u'.', u'_');
    const QString requestPath = u"/org/freedesktop/portal/desktop/request/%1/%2"_s.arg(sender, token);
    PortalRequest request;
    m_bus.connect(portalService, requestPath, u"org.freedesktop.portal.Request"_s, u"Response"_s, &request,
        SLOT(response(uint, QVariantMap)));

    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, chooserInterface, method);
    call << QString() << title << options;
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(call));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    if (watcher.reply().type() != QDBusMessage::ReplyMessage)
        co_return std::nullopt;
    // The call's reply only says that the request was taken. If the answer is already here, its
    // signal has passed, and waiting for it would last the full 24 hours.
    if (!request.answer)
        co_await qCoro(&request, &PortalRequest::answered, std::chrono::hours(24));
    m_bus.disconnect(portalService, requestPath, u"org.freedesktop.portal.Request"_s, u"Response"_s, &request,
        SLOT(response(uint, QVariantMap)));
    // No answer means that the wait ran out; a code other than 0 means that the user cancelled or
    // the dialog ended some other way.
    if (!request.answer || request.answer->code != 0)
        co_return std::nullopt;
    const QStringList uris = request.answer->results.value(u"uris"_s).toStringList();
    if (uris.isEmpty())
        co_return std::nullopt;
    const QUrl url(uris.first());
    if (!url.isLocalFile())
        co_return std::nullopt;
    co_return url.toLocalFile();
}

} // namespace tavik
