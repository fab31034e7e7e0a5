/*
 * Keeps a copy of the desktop's appearance settings current over D-Bus. The constructor subscribes
 * to single changes and then sends one asynchronous ReadAll. Its answer replaces the whole copy,
 * while a later signal alters one preference in place. Both paths emit changed() only when the
 * copy really differs.
 */
#include "platform/linux/PortalAppearance.h"

#include "platform/linux/PortalSettings.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcAppearance, "tavik.platform.appearance")

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_s;
} // namespace

PortalAppearance::PortalAppearance(QDBusConnection bus, QObject* parent)
    : Appearance(parent)
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected()) {
        qCInfo(lcAppearance) << "No session bus: the default appearance stays";
        return;
    }
    // The ReadAll reply is a map of maps, which QDBusPendingReply can only unpack into a type
    // registered with Qt D-Bus.
    qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
    // Subscribed before asking, so that a change made meanwhile is not missed.
    m_bus.connect(portalService, portalPath, settingsInterface, u"SettingChanged"_s, this,
        SLOT(settingChanged(QString, QString, QDBusVariant)));
    readAll();
}

void PortalAppearance::readAll()
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, u"ReadAll"_s);
    call << QStringList {portal::appearanceNamespace.toString(), portal::interfaceNamespace.toString()};
    // The watcher is a child of this object, and this object is also the context of the
    // connection, so the callback cannot run after its destruction.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QMap<QString, QVariantMap>> reply = *finished;
        if (reply.isError()) {
            qCInfo(lcAppearance) << "The settings portal did not answer, the default appearance stays:"
                                 << reply.error().name();
            return;
        }
        // This is built over fresh defaults, so a key that the reply leaves out returns to its
        // default.
        const Preferences read = portal::preferencesFrom(reply.value());
        if (read == m_preferences)
            return;
        m_preferences = read;
        Q_EMIT changed();
    });
}

void PortalAppearance::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    // A move of color-scheme from 2 to 0 emits nothing, as both are read as light.
    if (portal::applySetting(m_preferences, group, key, value.variant()))
        Q_EMIT changed();
}

} // namespace tavik
