/*
 * Opens a per-user key-value store in a private folder, and leaves both the path and the store
 * unset when that folder cannot be had.
 */
#include "platform/linux/LinuxAppGroup.h"

#include "platform/linux/PrivateFiles.h"

#include <QStandardPaths>

namespace tavik {

using namespace Qt::StringLiterals;

LinuxAppGroup::LinuxAppGroup()
{
    const QString container = defaultContainerPath();
    // This comes before the store is opened, as SQLite creates a database file but not its folder.
    if (container.isEmpty() || !makePrivateFolder(container))
        return;
    m_container = container;
    m_suite = SqliteKeyValueStore::open(container + u"/suite.sqlite"_s);
}

QString LinuxAppGroup::defaultContainerPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + u"/tavik/group"_s;
}

} // namespace tavik
