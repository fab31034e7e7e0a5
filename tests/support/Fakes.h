// Fakes of the platform layer: the same interfaces as the Linux implementations, held in memory.
#pragma once

#include "platform/DeviceFacts.h"
#include "platform/KeyValueStore.h"
#include "platform/Keychain.h"
#include "platform/NameResolver.h"

#include <QHash>
#include <QMap>

namespace tavik::test {

// Values live as long as the object. The map is ordered, so keys() comes back sorted whatever the
// order of insertion.
class MemoryKeyValueStore : public KeyValueStore {
public:
    std::optional<QVariant> value(const QString& key) const override;
    bool setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    QStringList keys() const override;
    void update(const QString& key, const Change& change) override;

private:
    QMap<QString, QVariant> m_values;
};

// An app group whose parts can be missing: a test clears suiteAvailable or leaves container empty
// to take the paths for an absent group.
class FakeAppGroup : public AppGroup {
public:
    // The pointer is to the member, so it must not outlive this object. Turning the suite off
    // hides the store but keeps its contents.
    KeyValueStore* suite() override { return suiteAvailable ? &store : nullptr; }
    std::optional<QString> containerPath() const override { return container; }

    MemoryKeyValueStore store;
    bool suiteAvailable = true;
    std::optional<QString> container;
};

// A keychain whose items a test can seed or inspect directly, without adding to calls.
class FakeKeychain : public Keychain {
public:
    Item read(const QString& account) override;
    Status add(const QString& account, const QByteArray& data) override;
    Status addForService(const QString& account, const QByteArray& data, const QString& service) override;
    Status update(const QString& account, const QByteArray& data) override;
    Status remove(const QString& account) override;

    QHash<QString, QByteArray> items;
    // The service an item was added for, by account.
    QHash<QString, QString> services;
    // While set, every call answers unavailable and changes nothing, as a locked keyring does.
    bool locked = false;
    // While set, adds fail as unavailable.
    bool refuseAdds = false;
    // One for each read, add, update or remove, failed ones included.
    int calls = 0;
};

// Each getter reads its field at the time of the call, so a test can change a fact midway.
class FakeDeviceFacts : public DeviceFacts {
public:
    std::optional<QString> platformUUID() const override { return uuid; }
    QString modelIdentifier() const override { return model; }
    QVersionNumber osVersion() const override { return os; }
    std::optional<QString> osVersionText() const override { return osText; }
    std::optional<QString> bundleVersion() const override { return version; }
    std::optional<QString> bundleBuild() const override { return build; }
    QLocale locale() const override { return systemLocale; }
    QTimeZone timeZone() const override { return zone; }

    std::optional<QString> uuid = QStringLiteral("6F1C2E9A-3B4D-4C5E-8F70-1A2B3C4D5E6F");
    QString model = QStringLiteral("Mac14,2");
    QVersionNumber os {14, 5, 1};
    // Empty at first, so the text is absent while osVersion() still answers 14.5.1.
    std::optional<QString> osText;
    std::optional<QString> version = QStringLiteral("2.4.1");
    std::optional<QString> build = QStringLiteral("87");
    QLocale systemLocale {QLocale::English, QLocale::UnitedStates};
    // Fixed to UTC so that results do not depend on the zone of the machine running the tests.
    QTimeZone zone = QTimeZone::utc();
};

class FakeNameResolver : public NameResolver {
public:
    Task<QList<QHostAddress>> lookupIPv4(QString host, std::stop_token stop) override;

    // Looked up by the exact host string; a host not listed resolves to an empty list.
    QHash<QString, QList<QHostAddress>> answers;
    // Hosts in the order of the lookups, repeats included.
    QStringList asked;
};

} // namespace tavik::test
