/*
 * Translates loosely typed portal settings into preferences, without any D-Bus call of its own.
 * applySetting() strips the wrapping, checks the value's type against its group and key, and
 * reports whether anything changed. preferencesFrom() runs a whole reply through that same
 * function, so a full read and a single change are interpreted alike.
 */
#include "platform/linux/PortalSettings.h"

#include <QDBusVariant>

#include <optional>

namespace tavik::portal {

using namespace Qt::StringLiterals;

namespace {

QVariant unwrapped(QVariant value)
{
    // Read answers with a variant inside the variant, and values inside maps come wrapped once more.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// The portal's enumerations are uint32; a signed integer is taken too, as some desktops send one.
std::optional<qint64> enumerationValue(const QVariant& value)
{
    // Only integer types count, so a string "1" gives none and leaves the preferences alone,
    // although QVariant could convert it.
    switch (value.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

// The result is what lets a caller announce real changes only.
template <typename T> bool assign(T& target, T value)
{
    if (target == value)
        return false;
    target = value;
    return true;
}

} // namespace

bool applySetting(Appearance::Preferences& preferences, const QString& group, const QString& key, QVariant value)
{
    value = unwrapped(std::move(value));
    if (group == appearanceNamespace) {
        const std::optional<qint64> number = enumerationValue(value);
        if (!number)
            return false;
        // Any number other than 1 falls to the other side: color-scheme 0 and 2 both give light,
        // and contrast 0 gives normal contrast.
        constexpr qint64 preferDark = 1;
        constexpr qint64 higherContrast = 1;
        if (key == u"color-scheme")
            return assign(preferences.colorScheme,
                *number == preferDark ? Appearance::ColorScheme::dark : Appearance::ColorScheme::light);
        if (key == u"contrast")
            return assign(preferences.increasedContrast, *number == higherContrast);
        return false;
    }
    // The sense is reversed here: enable-animations false sets reduceMotion to true.
    if (group == interfaceNamespace && key == u"enable-animations" && value.metaType().id() == QMetaType::Bool)
        return assign(preferences.reduceMotion, !value.toBool());
    return false;
}

Appearance::Preferences preferencesFrom(const QMap<QString, QVariantMap>& settings)
{
    Appearance::Preferences preferences;
    for (auto group = settings.cbegin(); group != settings.cend(); ++group)
        for (auto setting = group->cbegin(); setting != group->cend(); ++setting)
            applySetting(preferences, group.key(), setting.key(), setting.value());
    return preferences;
}

} // namespace tavik::portal
