// The user's standard preferences: $XDG_CONFIG_HOME/tavik/preferences.sqlite (~/.config by default), a typed store
// private to its owner.
#pragma once

#include "platform/linux/SqliteKeyValueStore.h"

#include <memory>

namespace tavik {

// None when the file cannot be opened or made.
std::unique_ptr<SqliteKeyValueStore> openUserPreferences();
// Empty when the user has no home.
QString userPreferencesPath();

} // namespace tavik
