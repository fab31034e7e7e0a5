// A resolver on UDP port 53 for the sandbox's names: an A record for each name it knows, an empty answer for other
// types of a known name, and "no such name" for the rest. It answers nothing that is not a plain query.
#pragma once

#include <QHostAddress>
#include <QUdpSocket>

#include <functional>
#include <optional>

namespace tavik::sandbox {

using AddressBook = std::function<std::optional<QString>(const QString& name)>;

// The answer to one DNS message; none when it is not a query that deserves one.
std::optional<QByteArray> answerQuery(const QByteArray& query, const AddressBook& addresses);

class NameServer {
public:
    explicit NameServer(AddressBook addresses);

    bool listen(const QHostAddress& address, quint16 port = 53);
    quint16 port() const { return m_socket.localPort(); }

private:
    void read();

    AddressBook m_addresses;
    QUdpSocket m_socket;
};

} // namespace tavik::sandbox
