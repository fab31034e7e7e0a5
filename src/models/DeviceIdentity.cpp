/*
 * Settles the device identifier and builds the client texts. currentHWID reads the keychain, hands
 * the outcome and the fallback candidates to resolveHWID, which touches no store, and then carries
 * out its verdict: write first, remember only if the write succeeded. The lock is taken in
 * currentHWID alone; the helpers it calls run under it and do not take it themselves. The text
 * functions keep no identifier state and work from DeviceFacts, with userAgent put together from
 * three of the others.
 */
#include "models/DeviceIdentity.h"

#include "BuildSettings.h"
#include "base/Text.h"
#include "models/KeychainManager.h"

#include <QHash>
#include <QUuid>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// ASCII only: QChar's own digit test would also let through digits of other scripts.
bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The text has 36 characters with hyphens and is upper-cased here, so it already has the form
// normalizedHWID returns and needs no further check.
QString randomHWID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

std::optional<QString> normalizedHWID(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text::trimmed(*text);
    // The length is settled before the loop, so the fixed hyphen positions below are always inside
    // the text.
    if (trimmed.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        // Groups of 8-4-4-4-12 put the hyphens at 8, 13, 18 and 23; the last group fills 24 to 35.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? trimmed[i] != u'-' : !isHexDigit(trimmed[i]))
            return std::nullopt;
    }
    return trimmed.toUpper();
}

ResolvedHWID resolveHWID(const StoredHWID& stored, const QList<std::optional<QString>>& candidates)
{
    // Whatever form a valid stored identifier has, the keychain keeps it: it is never rewritten.
    if (const QString* value = stored.value())
        if (auto identifier = normalizedHWID(*value))
            return {*identifier, false, true};
    // A missing item and a stored text that is no UUID both count as an answer, so the replacement
    // is written over them. Only an unavailable keychain clears both flags.
    const bool answered = !stored.unavailable();
    for (const auto& candidate : candidates)
        if (auto identifier = normalizedHWID(candidate))
            return {*identifier, answered, answered};
    // With the keychain unavailable this value lives for one call: the next call that gets this
    // far makes a different one.
    return {randomHWID(), answered, answered};
}

DeviceIdentity::DeviceIdentity(Keychain& keychain, AppGroup& appGroup, const DeviceFacts& facts)
    : m_keychain(keychain)
    , m_appGroup(appGroup)
    , m_facts(facts)
{
}

QString DeviceIdentity::currentHWID()
{
    // Held across the keychain reads and writes as well. The mutex is not recursive, so nothing
    // called from here may call currentHWID again.
    const std::scoped_lock lock(m_lock);
    // Once set, the identifier is fixed for the life of this object; later changes in the keychain
    // go unnoticed.
    if (m_cached)
        return *m_cached;
    const StoredHWID stored = readStoredHWID();
    // The suite and the machine are asked only when the keychain holds no valid identifier.
    const bool valid = stored.value() && normalizedHWID(*stored.value());
    // The empty list cannot lead to a random identifier: resolveHWID returns a valid stored one
    // before it looks at the candidates.
    const ResolvedHWID resolved = resolveHWID(stored, valid ? QList<std::optional<QString>> {} : hwidCandidates());
    // The order of the tests matters. Unavailable gives cache = false, which stops before
    // storeHWID, so nothing is written. Missing gives store = true, and a failed write leaves the
    // identifier uncached, so the next call reads the keychain and tries again.
    const bool keep = resolved.cache && (!resolved.store || storeHWID(resolved.identifier));
    if (keep)
        m_cached = resolved.identifier;
    return resolved.identifier;
}

// Tells only whether there is a text; whether it is a valid identifier is left to normalizedHWID.
StoredHWID DeviceIdentity::readStoredHWID()
{
    const Keychain::Item item = m_keychain.read(kAccount);
    switch (item.status) {
    case Keychain::Status::ok:
        // Data that does not convert to text is reported as missing, which lets the caller replace
        // it.
        if (auto text = keychainText(item.data))
            return {*text};
        return {StoredHWID::Missing {}};
    case Keychain::Status::notFound:
        return {StoredHWID::Missing {}};
    // A duplicate status is handled like no answer, so the caller writes nothing.
    case Keychain::Status::duplicate:
    case Keychain::Status::unavailable:
        break;
    }
    return {StoredHWID::Unavailable {}};
}

bool DeviceIdentity::storeHWID(const QString& identifier)
{
    const std::optional<QByteArray> data = keychainData(identifier);
    if (!data)
        return false;
    // Update comes first so that an existing item is changed in place; an item is added only when
    // the keychain says there is none. Any other failure returns false without trying to add.
    const Keychain::Status updated = m_keychain.update(kAccount, *data);
    if (updated == Keychain::Status::notFound)
        return m_keychain.addForService(kAccount, *data, settings::deviceIdentityService) == Keychain::Status::ok;
    return updated == Keychain::Status::ok;
}

QList<std::optional<QString>> DeviceIdentity::hwidCandidates()
{
    KeyValueStore* suite = m_appGroup.suite();
    // The order is the precedence. Without a suite the first entry is empty; normalizedHWID turns
    // that into none and the platform UUID is tried next.
    return {suite ? suite->string(kSessionDeviceId) : std::nullopt, m_facts.platformUUID()};
}

QString appVersion(const DeviceFacts& facts)
{
    return facts.bundleVersion().value_or(u"0.0.0"_s);
}

QString appBuild(const DeviceFacts& facts)
{
    return facts.bundleBuild().value_or(u"0"_s);
}

QString deviceModelIdentifier(const DeviceFacts& facts)
{
    const QString identifier = facts.modelIdentifier();
    return identifier.isEmpty() ? u"Mac"_s : identifier;
}

QString deviceModelName(const DeviceFacts& facts)
{
    // The names of the phones, tablets and simulators the service knows; a Mac's own identifier is its name.
    static const QHash<QString, QString> names = {
        {u"iPhone18,3"_s, u"iPhone 17 Pro Max"_s},
        {u"iPhone18,4"_s, u"iPhone 17 Pro"_s},
        {u"iPhone18,5"_s, u"iPhone 17 Air"_s},
        {u"iPhone18,1"_s, u"iPhone 17"_s},
        {u"iPhone17,1"_s, u"iPhone 16 Pro"_s},
        {u"iPhone17,2"_s, u"iPhone 16 Pro Max"_s},
        {u"iPhone17,3"_s, u"iPhone 16"_s},
        {u"iPhone17,4"_s, u"iPhone 16 Plus"_s},
        {u"iPhone16,1"_s, u"iPhone 15 Pro"_s},
        {u"iPhone16,2"_s, u"iPhone 15 Pro Max"_s},
        {u"iPhone15,4"_s, u"iPhone 15"_s},
        {u"iPhone15,5"_s, u"iPhone 15 Plus"_s},
        {u"iPhone15,2"_s, u"iPhone 14 Pro"_s},
        {u"iPhone15,3"_s, u"iPhone 14 Pro Max"_s},
        {u"iPhone14,7"_s, u"iPhone 14"_s},
        {u"iPhone14,8"_s, u"iPhone 14 Plus"_s},
        {u"iPhone14,2"_s, u"iPhone 13 Pro"_s},
        {u"iPhone14,3"_s, u"iPhone 13 Pro Max"_s},
        {u"iPhone14,5"_s, u"iPhone 13"_s},
        {u"iPhone14,4"_s, u"iPhone 13 mini"_s},
        {u"iPhone13,3"_s, u"iPhone 12 Pro"_s},
        {u"iPhone13,4"_s, u"iPhone 12 Pro Max"_s},
        {u"iPhone13,2"_s, u"iPhone 12"_s},
        {u"iPhone13,1"_s, u"iPhone 12 mini"_s},
        {u"iPhone12,3"_s, u"iPhone 11 Pro"_s},
        {u"iPhone12,5"_s, u"iPhone 11 Pro Max"_s},
        {u"iPhone12,1"_s, u"iPhone 11"_s},
        {u"iPhone14,6"_s, u"iPhone SE (3rd gen)"_s},
        {u"iPhone12,8"_s, u"iPhone SE (2nd gen)"_s},
        {u"iPad16,3"_s, u"iPad Pro 13\" M4"_s},
        {u"iPad16,4"_s, u"iPad Pro 13\" M4"_s},
        {u"iPad16,5"_s, u"iPad Pro 11\" M4"_s},
        {u"iPad16,6"_s, u"iPad Pro 11\" M4"_s},
        {u"iPad14,5"_s, u"iPad Pro 12.9\" M2"_s},
        {u"iPad14,6"_s, u"iPad Pro 12.9\" M2"_s},
        {u"iPad14,3"_s, u"iPad Pro 11\" M2"_s},
        {u"iPad14,4"_s, u"iPad Pro 11\" M2"_s},
        {u"iPad16,1"_s, u"iPad Air M3 11\""_s},
        {u"iPad16,2"_s, u"iPad Air M3 13\""_s},
        {u"iPad14,8"_s, u"iPad Air M2 11\""_s},
        {u"iPad14,9"_s, u"iPad Air M2 11\""_s},
        {u"iPad14,10"_s, u"iPad Air M2 13\""_s},
        {u"iPad14,11"_s, u"iPad Air M2 13\""_s},
        {u"x86_64"_s, u"Simulator"_s},
        {u"arm64"_s, u"Simulator"_s},
    };
    // An empty model has already become "Mac" here; the table does not list it, so it comes back
    // as "Mac".
    const QString identifier = deviceModelIdentifier(facts);
    return names.value(identifier, identifier);
}

QString osVersionString(const DeviceFacts& facts)
{
    // The system's own text keeps what the numbers lose, such as the zero of "24.04".
    if (std::optional<QString> written = facts.osVersionText(); written && !written->isEmpty())
        return *written;
    const QVersionNumber version = facts.osVersion();
    // The minor number is written even when it is 0, while a patch number of 0 is dropped: 15.0.0
    // gives "15.0", 14.5.1 stays "14.5.1".
    QString text = QString::number(version.majorVersion()) + u'.' + QString::number(version.minorVersion());
    if (version.microVersion() > 0)
        text += u'.' + QString::number(version.microVersion());
    return text;
}

QString userAgent(const DeviceFacts& facts)
{
    return u"TavikVPN/"_s + appVersion(facts) + u" ("_s + appBuild(facts) + u") macOS "_s + deviceModelName(facts);
}

} // namespace tavik
