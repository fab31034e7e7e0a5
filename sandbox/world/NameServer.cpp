#include "sandbox/world/NameServer.h"

#include <QNetworkDatagram>
#include <QtEndian>

namespace tavik::sandbox {

namespace {
constexpr qsizetype headerSize = 12;
constexpr qsizetype maxName = 255;
constexpr quint16 typeA = 1;
constexpr quint16 typeAny = 255;
constexpr quint16 classInternet = 1;
constexpr quint16 noError = 0;
constexpr quint16 formatError = 1;
constexpr quint16 noSuchName = 3;

quint16 read16(const QByteArray& data, qsizetype at)
{
    return qFromBigEndian<quint16>(data.constData() + at);
}

void append16(QByteArray& data, quint16 value)
{
    const quint16 big = qToBigEndian(value);
    data.append(reinterpret_cast<const char*>(&big), sizeof big);
}

// The question's name in dotted form, and where the question's type follows; none when it is not a plain name.
std::optional<std::pair<QString, qsizetype>> questionName(const QByteArray& query)
{
    QStringList labels;
    qsizetype at = headerSize;
    qsizetype length = 0;
    while (at < query.size()) {
        const auto size = qsizetype(quint8(query[at]));
        ++at;
        if (size == 0)
            return std::pair {labels.join(u'.').toLower(), at};
        length += size + 1;
        // A pointer or a reserved label type has no place in a question.
        if (size > 63 || at + size > query.size() || length > maxName)
            return std::nullopt;
        labels.append(QString::fromLatin1(query.mid(at, size)));
        at += size;
    }
    return std::nullopt;
}
} // namespace

std::optional<QByteArray> answerQuery(const QByteArray& query, const AddressBook& addresses)
{
    if (query.size() < headerSize)
        return std::nullopt;
    const quint16 flags = read16(query, 2);
    // An answer, or anything but a standard query, gets none.
    if ((flags & 0x8000) != 0 || ((flags >> 11) & 0xF) != 0)
        return std::nullopt;
    QByteArray reply = query.left(4);
    const auto respond = [&](quint16 code, qsizetype questionEnd, const std::optional<QHostAddress>& address) {
        // The answer keeps the query's identifier and its wish for recursion, and says that recursion is there.
        const quint16 replyFlags = 0x8000 | (flags & 0x0100) | 0x0080 | code;
        qToBigEndian(replyFlags, reply.data() + 2);
        append16(reply, questionEnd > 0 ? 1 : 0);
        append16(reply, address ? 1 : 0);
        append16(reply, 0);
        append16(reply, 0);
        if (questionEnd > 0)
            reply.append(query.mid(headerSize, questionEnd - headerSize));
        if (address) {
            // The name is the question's, by a pointer to it.
            append16(reply, 0xC000 | headerSize);
            append16(reply, typeA);
            append16(reply, classInternet);
            const quint32 ttl = qToBigEndian(quint32(300));
            reply.append(reinterpret_cast<const char*>(&ttl), sizeof ttl);
            append16(reply, 4);
            const quint32 ip = qToBigEndian(address->toIPv4Address());
            reply.append(reinterpret_cast<const char*>(&ip), sizeof ip);
        }
        return reply;
    };
    const std::optional<std::pair<QString, qsizetype>> name = questionName(query);
    if (read16(query, 4) != 1 || !name || name->second + 4 > query.size())
        return respond(formatError, 0, std::nullopt);
    const qsizetype questionEnd = name->second + 4;
    const quint16 type = read16(query, name->second);
    const quint16 questionClass = read16(query, name->second + 2);
    const std::optional<QString> known = addresses(name->first);
    if (!known)
        return respond(noSuchName, questionEnd, std::nullopt);
    const QHostAddress address(*known);
    const bool wantsA = (type == typeA || type == typeAny) && questionClass == classInternet;
    return respond(noError, questionEnd,
        wantsA && address.protocol() == QAbstractSocket::IPv4Protocol ? std::optional(address) : std::nullopt);
}

NameServer::NameServer(AddressBook addresses)
    : m_addresses(std::move(addresses))
{
    QObject::connect(&m_socket, &QUdpSocket::readyRead, &m_socket, [this] { read(); });
}

bool NameServer::listen(const QHostAddress& address, quint16 port)
{
    return m_socket.bind(address, port);
}

void NameServer::read()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram(512);
        // The answer leaves from the address the socket is bound to. (A reply made from the datagram would name
        // its source in a way that Linux reads as none, and leave from the link's first address.)
        if (const std::optional<QByteArray> answer = answerQuery(datagram.data(), m_addresses))
            m_socket.writeDatagram(*answer, datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

} // namespace tavik::sandbox
