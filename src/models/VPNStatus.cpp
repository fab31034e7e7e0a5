/*
 * Maps a status to its translation key, connected to "vpn.connected", and looks that up.
 */
#include "models/VPNStatus.h"

#include "base/Localization.h"

namespace tavik {

QString displayKey(VPNStatus status)
{
    return QStringLiteral("vpn.") + rawValue(status);
}

QString localizedText(VPNStatus status)
{
    return localized(displayKey(status));
}

} // namespace tavik
