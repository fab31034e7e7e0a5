// The parts of a share link, read by the generic URI syntax (RFC 3986), whatever the scheme. A link is hostile
// input: whatever the text, reading it never reads past its end, and a link that does not follow the syntax gives
// no components at all.
//
// The scheme, the user information, the host and the port are read strictly. The path, the query and the fragment
// also admit characters beyond ASCII, because the service writes remarks and paths in the user's own script; a
// percent sign there must still start a valid escape (in the fragment, which nothing reads, a stray one is let be).
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tavik {

struct LinkQueryItem {
    // Percent-decoded.
    QString name;
    // Percent-decoded; none when the item has no "=".
    std::optional<QString> value;
};

struct LinkComponents {
    // As written.
    QString scheme;
    // Percent-decoded, letter case kept; an IPv6 literal without its brackets. None without an authority.
    std::optional<QString> host;
    // The user information as written (still percent-encoded), split at its first colon.
    std::optional<QString> percentEncodedUser;
    std::optional<QString> percentEncodedPassword;
    std::optional<int> port;
    // None without a "?"; the items in their order otherwise.
    std::optional<QList<LinkQueryItem>> queryItems;

    static std::optional<LinkComponents> parse(QStringView link);
};

// Strict percent-decoding: every "%" starts two hex digits and the bytes are UTF-8; none otherwise.
std::optional<QString> percentDecoded(QStringView text);

} // namespace tavik
