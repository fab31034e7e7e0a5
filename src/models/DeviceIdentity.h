// How the client names itself to the service: the device identifier (HWID) kept in the keychain, and the client
// texts (version, build, model, system version, User-Agent) that travel with every request.
#pragma once

#include "platform/DeviceFacts.h"
#include "platform/KeyValueStore.h"
#include "platform/Keychain.h"

#include <QString>

#include <mutex>
#include <optional>
#include <variant>

namespace tavik {

// The canonical form of an identifier: 36 characters, upper-case hexadecimal digits in groups of 8-4-4-4-12. None
// for anything that is not a UUID once white space and line breaks are trimmed from its ends.
std::optional<QString> normalizedHWID(const std::optional<QString>& text);

// What the keychain holds for the identifier.
struct StoredHWID {
    struct Missing { };
    // The keychain did not answer (locked, absent): nothing may be written over what it may hold.
    struct Unavailable { };
    std::variant<QString, Missing, Unavailable> outcome;

    const QString* value() const { return std::get_if<QString>(&outcome); }
    bool unavailable() const { return std::holds_alternative<Unavailable>(outcome); }
};

struct ResolvedHWID {
    QString identifier;
    // Write it to the keychain; keep it for the rest of the process.
    bool store = false;
    bool cache = false;
};

// The choice among a valid stored identifier, the candidates in order, and a new random one.
ResolvedHWID resolveHWID(const StoredHWID& stored, const QList<std::optional<QString>>& candidates);

// One per process, made by the wiring. The identifier may be asked for from any thread; the whole resolution runs
// under one lock, so two first calls cannot make and store two different identifiers.
class DeviceIdentity {
public:
    // The keychain account of the identifier. The item is never removed, not even at sign-out.
    static inline const QString kAccount = QStringLiteral("hwid");
    // Where the tunnel service is told the identifier, in the app-group suite.
    static inline const QString kSessionDeviceId = QStringLiteral("session_device_id");

    DeviceIdentity(Keychain& keychain, AppGroup& appGroup, const DeviceFacts& facts);

    // The device identifier, in canonical form. Chosen in this order: a valid stored identifier, the app group's
    // "session_device_id", the machine's platform UUID, a new random UUID. The winner is written back whenever the
    // keychain answered; while it is unavailable the identifier is neither written nor kept, so the next call asks
    // the keychain again.
    QString currentHWID();

    StoredHWID readStoredHWID();
    bool storeHWID(const QString& identifier);
    QList<std::optional<QString>> hwidCandidates();

private:
    Keychain& m_keychain;
    AppGroup& m_appGroup;
    const DeviceFacts& m_facts;
    std::mutex m_lock;
    std::optional<QString> m_cached;
};

// The client texts, computed afresh on each call.
// The application's version ("0.0.0" when the build declares none) and build ("0").
QString appVersion(const DeviceFacts& facts);
QString appBuild(const DeviceFacts& facts);
// The hardware model identifier, "Mac" when the machine does not say.
QString deviceModelIdentifier(const DeviceFacts& facts);
// The display name of the model identifier, or the identifier itself when it is not one the table knows.
QString deviceModelName(const DeviceFacts& facts);
// The version as the system writes it ("24.04"); without one, "14.5.1", or "15.0" when the patch number is 0.
QString osVersionString(const DeviceFacts& facts);
// "TavikVPN/2.4.1 (87) macOS Mac14,2".
QString userAgent(const DeviceFacts& facts);

} // namespace tavik
