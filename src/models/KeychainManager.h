// Short texts kept in the user's keychain, one item per account name, and the clean-up of what older builds left
// behind. The one account in use is the session token.
#pragma once

#include "platform/KeyValueStore.h"
#include "platform/Keychain.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavik {

// Stored bytes as text; none when they are not valid UTF-8.
std::optional<QString> keychainText(const QByteArray& data);
// Text as the bytes to store; none when it cannot be encoded without loss.
std::optional<QByteArray> keychainData(const QString& text);

class KeychainManager {
public:
    // The session token that the service issues at sign-in, stored exactly as received.
    static inline const QString kAuthToken = QStringLiteral("authToken");

    explicit KeychainManager(Keychain& keychain)
        : m_keychain(keychain)
    {
    }

    // None when there is no item, its data is not UTF-8 text, or the keychain is unavailable.
    std::optional<QString> read(const QString& account);
    // True when a new item now holds the value. The old item is removed first, so a failed add leaves none; a
    // keychain that is unavailable refuses the save before anything is removed.
    bool save(const QString& value, const QString& account);
    // True when no item with that account is left, also when there was none.
    bool remove(const QString& account);

private:
    Keychain& m_keychain;
};

// Files and preference keys of older builds: data files of older routing rules in the app-group container, an older
// mode flag and cached address-range lists. Nothing writes these names any more.
namespace KeyStorage {

// Removes the legacy files from the folder, when one is given, and the legacy keys from the store. A file that
// cannot be removed stays and is named in a console line; nothing is reported to the caller.
void removeLegacyFiles(const std::optional<QString>& folder, KeyValueStore& preferences);

// The start-up clean-up: files only from the app-group container, keys from the suite (when it opens) and from the
// user's preferences.
void removeLegacyFilesAtStartUp(AppGroup& appGroup, KeyValueStore& preferences);

} // namespace KeyStorage

} // namespace tavik
