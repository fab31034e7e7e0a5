// The application group on Linux: the folder $XDG_DATA_HOME/tavik/group (~/.local/share by default), private to its
// owner, which the window and the tunnel service share, and the suite kept in it.
#pragma once

#include "platform/KeyValueStore.h"
#include "platform/linux/SqliteKeyValueStore.h"

#include <memory>

namespace tavik {

class LinuxAppGroup : public AppGroup {
public:
    // Makes the container and opens the suite; where the folder cannot be made, neither is available.
    LinuxAppGroup();

    KeyValueStore* suite() override { return m_suite.get(); }
    std::optional<QString> containerPath() const override { return m_container; }

    // The container of the running user; empty when the user has no home.
    static QString defaultContainerPath();

private:
    std::optional<QString> m_container;
    std::unique_ptr<SqliteKeyValueStore> m_suite;
};

} // namespace tavik
