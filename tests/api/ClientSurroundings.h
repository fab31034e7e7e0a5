// What an API client needs around it besides HTTP, over fakes: the virtual clock, the keychain and its store, the
// device and its identity, preferences, notifications, and an event log in a temporary container.
#pragma once

#include "base/Clock.h"
#include "base/Notifications.h"
#include "models/DeviceIdentity.h"
#include "models/KeychainManager.h"
#include "models/LogStore.h"
#include "support/Fakes.h"

#include <QTemporaryDir>

namespace tavik::test {

struct ClientSurroundings {
    ClientSurroundings() { group.container = container.path(); }

    VirtualClock clock;
    FakeKeychain keychainStore;
    KeychainManager keychain {keychainStore};
    QTemporaryDir container;
    FakeAppGroup group;
    FakeDeviceFacts device;
    DeviceIdentity identity {keychainStore, group, device};
    MemoryKeyValueStore preferences;
    Notifications notifications;
    LogStore log {group, clock, device};
};

} // namespace tavik::test
