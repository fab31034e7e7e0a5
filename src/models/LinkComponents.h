// The parts of a share link, read by the generic URI syntax (RFC 3986), whatever the scheme. A link is hostile
// input: whatever the text, reading it never reads past its end, and a link that does not follow the syntax gives
// no components at all.
//
// The scheme, the user information, the host and the port are read strictly. The path and the query also admit
// characters beyond ASCII, as panels write them, but a percent sign must start a valid escape everywhere. The
// fragment is a remark for people, in any script and spacing, and is not read at all.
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
