#include "Download.h"

#include "Measures.h"

#include <QByteArray>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tavik::bench {

namespace {

constexpr char echoHost[] = "echo.tavik.test";
constexpr quint16 echoPort = 80;
constexpr std::size_t pieceSize = std::size_t(1) << 20;
constexpr qsizetype maximumHead = qsizetype(16) * 1024;

class Socket {
public:
    explicit Socket(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~Socket()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int descriptor() const { return m_descriptor; }

private:
    int m_descriptor;
};

bool sendAll(int descriptor, const QByteArray& data)
{
    qsizetype offset = 0;
    while (offset < data.size()) {
        const ssize_t sent
            = ::send(descriptor, data.constData() + offset, std::size_t(data.size() - offset), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        offset += sent;
    }
    return true;
}

bool receiveExactly(int descriptor, char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t received = ::recv(descriptor, data, size, 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0)
            return false;
        data += received;
        size -= std::size_t(received);
    }
    return true;
}

// The echo site's address as the system resolves it, or loopback where the proxy is.
std::optional<sockaddr_in> addressFor(const DownloadPath& path)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    if (path.socksPort != 0) {
        address.sin_port = htons(path.socksPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(echoHost, nullptr, &hints, &found) != 0 || found == nullptr)
        return std::nullopt;
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);
    address.sin_port = htons(echoPort);
    return address;
}

// A CONNECT to the echo site by name, with no authentication.
bool throughSocks(int descriptor)
{
    std::array<char, 2> chosen {};
    if (!sendAll(descriptor, QByteArray("\x05\x01\x00", 3)) || !receiveExactly(descriptor, chosen.data(), 2)
        || chosen[0] != 5 || chosen[1] != 0)
        return false;
    QByteArray request("\x05\x01\x00\x03", 4);
    request.append(char(sizeof echoHost - 1));
    request.append(echoHost);
    request.append(char(echoPort >> 8));
    request.append(char(echoPort & 0xff));
    std::array<char, 4> reply {};
    if (!sendAll(descriptor, request) || !receiveExactly(descriptor, reply.data(), reply.size()) || reply[0] != 5
        || reply[1] != 0)
        return false;
    // The bound address that follows, by its type, and its port.
    std::size_t rest = 0;
    if (reply[3] == 1) {
        rest = 4 + 2;
    } else if (reply[3] == 4) {
        rest = 16 + 2;
    } else if (reply[3] == 3) {
        char length = 0;
        if (!receiveExactly(descriptor, &length, 1))
            return false;
        rest = std::size_t(static_cast<unsigned char>(length)) + 2;
    } else {
        return false;
    }
    std::vector<char> bound(rest);
    return receiveExactly(descriptor, bound.data(), rest);
}

// A socket to the echo site over the path, the request for the resource sent; none when that failed.
std::unique_ptr<Socket> requested(const QByteArray& resource, const DownloadPath& path, int timeoutMs)
{
    const std::optional<sockaddr_in> address = addressFor(path);
    if (!address)
        return nullptr;
    auto socket = std::make_unique<Socket>(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int descriptor = socket->descriptor();
    if (descriptor < 0)
        return nullptr;
    // Each wait for the peer is bounded; a whole download is bounded by its caller.
    const timeval wait {timeoutMs / 1000, suseconds_t(timeoutMs % 1000) * 1000};
    ::setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (path.mark != 0 && ::setsockopt(descriptor, SOL_SOCKET, SO_MARK, &path.mark, sizeof path.mark) != 0)
        return nullptr;
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        return nullptr;
    if (path.socksPort != 0 && !throughSocks(descriptor))
        return nullptr;
    if (!sendAll(descriptor, "GET " + resource + " HTTP/1.1\r\nHost: " + echoHost + "\r\nConnection: close\r\n\r\n"))
        return nullptr;
    return socket;
}

std::optional<double> firstByteHere(const DownloadPath& path, int timeoutMs)
{
    const std::unique_ptr<Socket> socket = requested("/", path, timeoutMs);
    char byte = 0;
    if (!socket || !receiveExactly(socket->descriptor(), &byte, 1))
        return std::nullopt;
    // The exchange ends there: what a core does with a half-closed connection afterwards is no part of the time.
    return monotonicMs();
}

std::optional<double> downloadHere(qint64 bytes, const DownloadPath& path, int timeoutMs)
{
    const std::unique_ptr<Socket> socket = requested("/bytes/" + QByteArray::number(bytes), path, timeoutMs);
    if (!socket)
        return std::nullopt;
    const int descriptor = socket->descriptor();
    const double deadline = monotonicMs() + timeoutMs;
    std::vector<char> piece(pieceSize);
    QByteArray head;
    qint64 body = -1;
    double first = 0;
    double last = 0;
    while (body < bytes && monotonicMs() < deadline) {
        const ssize_t received = ::recv(descriptor, piece.data(), piece.size(), 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0)
            break;
        last = monotonicMs();
        if (first == 0)
            first = last;
        if (body >= 0) {
            body += received;
            continue;
        }
        head.append(piece.data(), received);
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (head.size() > maximumHead)
                return std::nullopt;
            continue;
        }
        if (!head.startsWith("HTTP/1.1 200 "))
            return std::nullopt;
        body = head.size() - end - 4;
    }
    if (body != bytes || last <= first)
        return std::nullopt;
    return double(bytes) / (1024.0 * 1024.0) / ((last - first) / 1000.0);
}

// Runs the blocking step on a thread of its own while the calling thread's event loop turns.
std::optional<double> offTheLoop(const std::function<std::optional<double>()>& step, int timeoutMs)
{
    std::optional<double> result;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        result = step();
        done = true;
    });
    // The thread ends by its own bounds; the loop only turns meanwhile.
    waitUntil([&] { return done.load(); }, timeoutMs * 3);
    worker.join();
    return result;
}

} // namespace

std::optional<double> downloadMiBps(qint64 bytes, DownloadPath path, int timeoutMs)
{
    return offTheLoop([&] { return downloadHere(bytes, path, timeoutMs); }, timeoutMs);
}

std::optional<double> firstByteAt(DownloadPath path, int timeoutMs)
{
    return offTheLoop([&] { return firstByteHere(path, timeoutMs); }, timeoutMs);
}

} // namespace tavik::bench
