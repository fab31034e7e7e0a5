#include "models/KeychainManager.h"

#include "base/Console.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <array>

namespace tavik {

using namespace Qt::StringLiterals;

std::optional<QString> keychainText(const QByteArray& data)
{
    // A leading byte-order mark is part of the stored text, not a hint to drop. Stateless, because a sequence cut
    // at the end is an error of this data, not the start of more to come.
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    // The decoder takes some bytes that are no UTF-8 without a word; text that does not give back the very bytes
    // it came from was not UTF-8.
    if (decoder.hasError() || text.toUtf8() != data)
        return std::nullopt;
    return text;
}

std::optional<QByteArray> keychainData(const QString& text)
{
    // Only a lone surrogate cannot be encoded, and it would come back as another text.
    if (!text.isValidUtf16())
        return std::nullopt;
    return text.toUtf8();
}

std::optional<QString> KeychainManager::read(const QString& account)
{
    const Keychain::Item item = m_keychain.read(account);
    if (item.status != Keychain::Status::ok)
        return std::nullopt;
    return keychainText(item.data);
}

bool KeychainManager::save(const QString& value, const QString& account)
{
    const std::optional<QByteArray> data = keychainData(value);
    if (!data)
        return false;
    // A locked or absent keyring changes nothing: the old item stays and nothing is kept anywhere else.
    if (m_keychain.remove(account) == Keychain::Status::unavailable)
        return false;
    return m_keychain.add(account, *data) == Keychain::Status::ok;
}

bool KeychainManager::remove(const QString& account)
{
    const Keychain::Status status = m_keychain.remove(account);
    return status == Keychain::Status::ok || status == Keychain::Status::notFound;
}

namespace KeyStorage {

namespace {
const std::array legacyFiles = {u"geoip.dat"_s, u"geosite.dat"_s};
const std::array legacyKeys = {u"vpn_full_mode"_s, u"ru_cidrs_v2"_s, u"ru_cidrs_version_v2"_s, u"ru_cidrs_updated_v2"_s,
    u"ru_cidrs_v3"_s, u"ru_cidrs_version_v3"_s, u"ru_cidrs_updated_v3"_s};
} // namespace

void removeLegacyFiles(const std::optional<QString>& folder, KeyValueStore& preferences)
{
    if (folder) {
        for (const QString& name : legacyFiles) {
            const QString path = QDir(*folder).filePath(name);
            QFileInfo info(path);
            if (!info.exists() && !info.isSymLink())
                continue;
            QFile file(path);
            if (!file.remove())
                consoleLine(u"⚠️ Не удалось удалить устаревший файл "_s + name + u": "_s + file.errorString());
        }
    }
    for (const QString& key : legacyKeys)
        preferences.remove(key);
}

void removeLegacyFilesAtStartUp(AppGroup& appGroup, KeyValueStore& preferences)
{
    if (KeyValueStore* suite = appGroup.suite())
        removeLegacyFiles(appGroup.containerPath(), *suite);
    removeLegacyFiles(std::nullopt, preferences);
}

} // namespace KeyStorage

} // namespace tavik
