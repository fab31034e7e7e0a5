/*
 * Takes a link apart by narrowing one view step by step: scheme, fragment, query, authority, and
 * finally the path, which is checked but not stored. The query and the host name are checked and
 * split while still encoded and decoded afterwards, so an escaped delimiter never acts as one. The
 * helpers fill a shared LinkComponents and return false on the first violation; parse then drops
 * the half-filled result. The views point into the caller's text, while the results own their
 * strings.
 */
#include "models/LinkComponents.h"

#include <QByteArray>
#include <QStringDecoder>

namespace tavik {

namespace {

bool isAlpha(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isUnreserved(QChar c)
{
    return isAlpha(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~';
}

bool isSubDelimiter(QChar c)
{
    // "&" and "=" belong here, so they pass the query check and are left for readQuery to split
    // on.
    return QStringView(u"!$&'()*+,;=").contains(c);
}

enum class Component { userInfo, host, path, query };

// "%" is in none of the sets: conforms deals with escapes before it asks here.
bool allowedIn(Component part, QChar c)
{
    if (isUnreserved(c) || isSubDelimiter(c))
        return true;
    switch (part) {
    case Component::userInfo:
        return c == u':';
    case Component::host:
        return false;
    case Component::path:
        return c == u':' || c == u'@' || c == u'/';
    case Component::query:
        return c == u':' || c == u'@' || c == u'/' || c == u'?';
    }
    return false;
}

// Every character is one the part allows, or starts a complete escape. The path and the query also take
// characters beyond ASCII, as long as surrogates come in pairs.
bool conforms(QStringView text, Component part)
{
    const bool beyondAscii = part == Component::path || part == Component::query;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            // The length is tested first, so a link ending in "%4" is refused without reading past
            // its end.
            if (text.size() - i < 3 || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
                return false;
            i += 2;
            continue;
        }
        if (c.unicode() < 0x80) {
            if (!allowedIn(part, c))
                return false;
            continue;
        }
        if (!beyondAscii)
            return false;
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            // Skips the low half of the pair, so a low surrogate met at the top of the loop has no
            // partner and fails.
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

bool isScheme(QStringView text)
{
    if (text.isEmpty() || !isAlpha(text.front()))
        return false;
    for (QChar c : text)
        if (!isAlpha(c) && !isDigit(c) && c != u'+' && c != u'-' && c != u'.')
            return false;
    return true;
}

// A port of digits only; none for no digits; a value that is no port fails the link.
bool readPort(QStringView digits, std::optional<int>& port)
{
    if (digits.isEmpty())
        return true;
    int value = 0;
    for (QChar c : digits) {
        if (!isDigit(c))
            return false;
        // Testing the limit after every digit keeps the int from overflowing on a long run.
        // "00443" gives 443, "65536" fails.
        value = value * 10 + (c.unicode() - u'0');
        if (value > 65535)
            return false;
    }
    port = value;
    return true;
}

bool readHostAndPort(QStringView text, LinkComponents& components)
{
    QStringView portDigits;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return false;
        // "[2001:db8::1]:443" gives the literal 2001:db8::1 and the digits 443. Only the
        // characters of the literal are checked, not its form as an address.
        const QStringView literal = text.sliced(1, close - 1);
        if (literal.isEmpty())
            return false;
        for (QChar c : literal)
            if (!isUnreserved(c) && !isSubDelimiter(c) && c != u':')
                return false;
        const QStringView after = text.sliced(close + 1);
        if (!after.isEmpty() && !after.startsWith(u':'))
            return false;
        portDigits = after.isEmpty() ? after : after.sliced(1);
        components.host = literal.toString();
    } else {
        // The last colon starts the port. Any earlier colon stays in the name, where the host
        // rules refuse it, so an IPv6 address is accepted only in brackets.
        const qsizetype colon = text.lastIndexOf(u':');
        const QStringView name = colon < 0 ? text : text.first(colon);
        portDigits = colon < 0 ? QStringView() : text.sliced(colon + 1);
        if (!conforms(name, Component::host))
            return false;
        components.host = percentDecoded(name);
        // Well-formed escapes can still decode to bytes that are not UTF-8, such as "%FF". An
        // empty name is not an error: the host is then present but empty.
        if (!components.host)
            return false;
    }
    return readPort(portDigits, components.port);
}

bool readAuthority(QStringView authority, LinkComponents& components)
{
    // With "a@b@c" the user information ends at the first "@", and the rest, "b@c", fails as a
    // host.
    const qsizetype at = authority.indexOf(u'@');
    if (at >= 0) {
        const QStringView userInfo = authority.first(at);
        if (!conforms(userInfo, Component::userInfo))
            return false;
        const qsizetype colon = userInfo.indexOf(u':');
        // "id:pa:ss" gives the user "id" and the password "pa:ss"; "id:" gives an empty password
        // rather than none.
        components.percentEncodedUser = (colon < 0 ? userInfo : userInfo.first(colon)).toString();
        if (colon >= 0)
            components.percentEncodedPassword = userInfo.sliced(colon + 1).toString();
    }
    return readHostAndPort(at >= 0 ? authority.sliced(at + 1) : authority, components);
}

bool readQuery(QStringView query, LinkComponents& components)
{
    QList<LinkQueryItem> items;
    if (!query.isEmpty()) {
        // Split before decoding, so "%26" inside a value stays part of it. Empty pieces are kept:
        // "a=1&&b" gives three items, the middle one with an empty name. "+" is not turned into a
        // space.
        for (QStringView piece : query.split(u'&')) {
            const qsizetype equals = piece.indexOf(u'=');
            LinkQueryItem item;
            auto name = percentDecoded(equals < 0 ? piece : piece.first(equals));
            if (!name)
                return false;
            item.name = *name;
            if (equals >= 0) {
                item.value = percentDecoded(piece.sliced(equals + 1));
                if (!item.value)
                    return false;
            }
            items.append(item);
        }
    }
    components.queryItems = items;
    return true;
}

} // namespace

std::optional<QString> percentDecoded(QStringView text)
{
    // fromPercentEncoding does not report malformed escapes, so they have to be ruled out before
    // it is called.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'%' && !(text.size() - i >= 3 && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])))
            return std::nullopt;
    if (!text.contains(u'%'))
        return text.toString();
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

std::optional<LinkComponents> LinkComponents::parse(QStringView link)
{
    LinkComponents components;
    QStringView rest = link;

    const qsizetype delimiter = rest.indexOf(u':');
    qsizetype firstOther = rest.size();
    for (QChar c : {QChar(u'/'), QChar(u'?'), QChar(u'#')}) {
        const qsizetype at = rest.indexOf(c);
        if (at >= 0 && at < firstOther)
            firstOther = at;
    }
    // A colon after the first "/", "?" or "#" belongs to a later part, so "/a:b" simply has no
    // scheme.
    if (delimiter >= 0 && delimiter < firstOther) {
        // Without a scheme, a colon may not come before the first slash.
        if (!isScheme(rest.first(delimiter)))
            return std::nullopt;
        components.scheme = rest.first(delimiter).toString();
        rest = rest.sliced(delimiter + 1);
    }

    // The fragment is a remark for people, written as the service likes; nothing here reads it.
    const qsizetype hash = rest.indexOf(u'#');
    // The fragment goes first because a "?" after the "#" belongs to it and must not start a
    // query.
    if (hash >= 0)
        rest = rest.first(hash);
    const qsizetype question = rest.indexOf(u'?');
    if (question >= 0) {
        const QStringView query = rest.sliced(question + 1);
        if (!conforms(query, Component::query) || !readQuery(query, components))
            return std::nullopt;
        // The query is removed before the authority is looked for; otherwise the slash in
        // "//h?x=/y" would be taken for the start of the path.
        rest = rest.first(question);
    }
    if (rest.startsWith(u"//")) {
        rest = rest.sliced(2);
        const qsizetype slash = rest.indexOf(u'/');
        if (!readAuthority(slash < 0 ? rest : rest.first(slash), components))
            return std::nullopt;
        rest = slash < 0 ? QStringView() : rest.sliced(slash);
    }
    if (!conforms(rest, Component::path))
        return std::nullopt;
    return components;
}

} // namespace tavik
