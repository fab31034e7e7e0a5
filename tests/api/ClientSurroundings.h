// What an API client needs around it besides HTTP, over fakes: the keychain and its store, the device and its
// identity, preferences, notifications, and an event log in a temporary container.
#pragma once

#include "base/Notifications.h"
#include "models/DeviceIdentity.h"
#include "models/KeychainManager.h"
#include "models/LogStore.h"
#include "support/Fakes.h"

#include <QTemporaryDir>

namespace tavik::test {

struct ClientSurroundings {
    explicit ClientSurroundings(const Clock& clock)
        : log(group, clock, device)
    {
        group.container = container.path();
    }

    FakeKeychain keychainStore;
    KeychainManager keychain {keychainStore};
    QTemporaryDir container;
    FakeAppGroup group;
    FakeDeviceFacts device;
    DeviceIdentity identity {keychainStore, group, device};
    MemoryKeyValueStore preferences;
    Notifications notifications;
    LogStore log;
};

} // namespace tavik::test
