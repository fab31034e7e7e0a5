/*
 * Places the preferences file under the generic config folder and opens the store there; with no
 * such folder the path is empty and the store null.
 */
#include "platform/linux/UserPreferences.h"

#include <QStandardPaths>

namespace tavik {

using namespace Qt::StringLiterals;

QString userPreferencesPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? QString() : config + u"/tavik/preferences.sqlite"_s;
}

std::unique_ptr<SqliteKeyValueStore> openUserPreferences()
{
    const QString path = userPreferencesPath();
    return path.isEmpty() ? nullptr : SqliteKeyValueStore::open(path);
}

} // namespace tavik
