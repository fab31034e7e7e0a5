// The appearance from the desktop portal's settings, over the session bus. It starts from the defaults and asks the
// portal without waiting for it, so nothing at start-up waits on the desktop; the portal's answer and every later
// change of a setting come as changed(). Without a session bus or a portal the defaults stay.
#pragma once

#include "platform/Appearance.h"

#include <QDBusConnection>
#include <QDBusVariant>

namespace tavik {

class PortalAppearance : public Appearance {
    Q_OBJECT

public:
    explicit PortalAppearance(QDBusConnection bus, QObject* parent = nullptr);

    Preferences preferences() const override { return m_preferences; }

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readAll();

    QDBusConnection m_bus;
    Preferences m_preferences;
};

} // namespace tavik
