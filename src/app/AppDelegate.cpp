#include "app/AppDelegate.h"

#include "base/Console.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace tavik {

namespace {

// A clicked notification may only lead to a web page, Telegram or one of our own links: its payload can come from
// outside, and nothing from there should open a file, a mail draft or another application's scheme.
bool mayOpenFromNotification(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    const bool allowed = scheme == u"https"_s || scheme == u"http"_s || scheme == u"tg"_s
        || std::ranges::find(ownUrlSchemes, scheme) != ownUrlSchemes.end();
    return allowed && mayLeaveApplication(url);
}

} // namespace

AppDelegate::AppDelegate(Services services, Build build, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_build(std::move(build))
{
    connect(&m_services.userNotifications, &UserNotifications::presented, this, &AppDelegate::presented);
    connect(&m_services.userNotifications, &UserNotifications::activated, this, &AppDelegate::activated);
}

void AppDelegate::didFinishLaunching()
{
    const QString version = m_build.version.isEmpty() ? u"?"_s : m_build.version;
    const QString build = m_build.build.isEmpty() ? u"?"_s : m_build.build;
    m_services.log.log(LogCategory::info, u"App build %1 (%2) · Mac Catalyst"_s.arg(version, build));
    m_tasks.spawn(u"push registration"_s, [this](std::stop_token stop) { return registerForPush(stop); });
}

Task<> AppDelegate::registerForPush(std::stop_token stop)
{
    bool granted = false;
    try {
        granted = co_await m_services.userNotifications.requestAuthorization();
    } catch (const Error& error) {
        consoleLine(u"⚠️ Push уведомления отклонены: "_s + error.description());
        co_return;
    }
    if (!granted || stop.stop_requested())
        co_return;
    QByteArray token;
    try {
        token = co_await m_services.userNotifications.registerForRemoteNotifications();
    } catch (const Error& error) {
        consoleLine(u"❌ Push registration failed: "_s + error.debugText());
        co_return;
    }
    try {
        co_await m_services.api.registerPushToken(deviceTokenString(token), stop);
        consoleLine(u"✅ Push token зарегистрирован на сервере"_s);
    } catch (const APIError& error) {
        consoleLine(u"⚠️ Ошибка регистрации push token: "_s + error.errorDescription());
    }
}

QString AppDelegate::deviceTokenString(const QByteArray& token)
{
    return QString::fromLatin1(token.toHex());
}

bool AppDelegate::isSupportReply(const QVariantMap& payload)
{
    const QVariant type = payload.value(u"type"_s);
    return type.typeId() == QMetaType::QString && type.toString() == u"support_reply"_s;
}

void AppDelegate::presented(const QVariantMap& payload)
{
    if (isSupportReply(payload))
        Q_EMIT m_services.notifications.supportReplyReceived();
}

void AppDelegate::activated(const QVariantMap& payload)
{
    if (isSupportReply(payload)) {
        Q_EMIT m_services.notifications.supportReplyOpenRequested();
        return;
    }
    const QVariant link = payload.value(u"url"_s);
    if (link.typeId() != QMetaType::QString)
        return;
    const QUrl url(link.toString(), QUrl::StrictMode);
    if (url.isValid() && mayOpenFromNotification(url))
        m_services.urlOpener.open(url);
}

} // namespace tavik
