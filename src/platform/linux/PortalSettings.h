// What the desktop portal's settings (org.freedesktop.portal.Settings) say about the appearance, read apart from
// D-Bus: the portal's replies come in as maps and variants, and these turn them into preferences.
//
//   org.freedesktop.appearance   color-scheme       uint32: 0 no preference, 1 prefer dark, 2 prefer light
//   org.freedesktop.appearance   contrast           uint32: 0 no preference, 1 higher contrast
//   org.gnome.desktop.interface  enable-animations  boolean
#pragma once

#include "platform/Appearance.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace tavik::portal {

inline constexpr QStringView appearanceNamespace = u"org.freedesktop.appearance";
inline constexpr QStringView interfaceNamespace = u"org.gnome.desktop.interface";

// Applies one setting as the portal reports it, in a variant that may be wrapped in further variants. A key that
// is not about appearance, or a value of another type than the key's, changes nothing. True when the preferences
// changed.
bool applySetting(Appearance::Preferences& preferences, const QString& group, const QString& key, QVariant value);

// The preferences that a ReadAll reply (namespace to key to value) describes, over the defaults.
Appearance::Preferences preferencesFrom(const QMap<QString, QVariantMap>& settings);

} // namespace tavik::portal
