/*
 * Lets one process per folder receive the links of later starts. claim() settles the role with a
 * file lock: the holder listens on a local socket, and a start that finds the lock taken sends its
 * links there through handOver(). In the holder, accept() checks the sender's user, reads one JSON
 * message ended by a newline and emits linksReceived. Receiving runs on the event loop, while
 * handing over blocks.
 */
#include "platform/linux/SingleInstance.h"

#include "platform/linux/PrivateFiles.h"
#include "platform/linux/TunnelPeerCredentials.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcInstance, "tavik.platform.instance")

constexpr int handOverWithinMs = 2000;

// The links of one message; none when the message is anything but a list of absolute, well-formed links.
std::optional<QStringList> linksOf(const QByteArray& line)
{
    QJsonParseError parsing {};
    const QJsonDocument document = QJsonDocument::fromJson(line, &parsing);
    if (parsing.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue list = document.object().value(u"links"_s);
    if (!list.isArray())
        return std::nullopt;
    QStringList links;
    const QJsonArray items = list.toArray();
    for (const auto& item : items) {
        const QUrl link(item.toString(), QUrl::StrictMode);
        // One bad entry rejects the whole message: ["tel:1", "notes"] gives none, as "notes" has
        // no scheme. An empty list is well formed and gives an empty result.
        if (!item.isString() || !link.isValid() || link.isRelative())
            return std::nullopt;
        links.append(item.toString());
    }
    return links;
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : IncomingLinks(parent)
    , m_folder(std::move(folder))
{
    // Takes effect when listen() creates the socket, so it has to be set before claim().
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance()
{
    // The server closes first, because that removes the socket file. With the lock released
    // earlier, another start could already be listening on the same path and would lose its
    // socket.
    m_server.close();
    if (m_lock >= 0)
        ::close(m_lock);
}

QString SingleInstance::socketPath() const
{
    return m_folder + u"/instance.sock"_s;
}

QString SingleInstance::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + u"/tavik"_s;
}

// Arguments that are not links are skipped, where linksOf() would reject the whole list.
QStringList SingleInstance::linksIn(const QStringList& arguments)
{
    QStringList links;
    for (const QString& argument : arguments) {
        const QUrl link(argument, QUrl::StrictMode);
        // A path is not a link: "/home/…" has no scheme, and options start with a dash.
        if (!argument.startsWith(u'-') && link.isValid() && !link.isRelative())
            links.append(argument);
    }
    return links;
}

SingleInstance::Role SingleInstance::claim(const QStringList& links)
{
    if (!makePrivateFolder(m_folder)) {
        qCWarning(lcInstance) << "The runtime folder cannot be used, so links from later starts are not received";
        return Role::alone;
    }
    const QByteArray lockPath = QFile::encodeName(m_folder + u"/instance.lock"_s);
    // O_CLOEXEC keeps programs started from here from inheriting the descriptor, which would hold
    // the lock after this process ends. O_NOFOLLOW makes the open fail if the lock file is a
    // symbolic link.
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (lock < 0)
        return Role::alone;
    // The kernel lets the lock go with the process, so a start that crashed leaves nothing to clean up.
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        // Also done with no links; the role then still tells whether the running start could be
        // reached.
        return handOver(links) ? Role::handedOver : Role::unreachable;
    }
    // Kept even if listen() fails below; later starts then find the lock taken and answer
    // unreachable.
    m_lock = lock;
    // A socket left by a start that crashed is in the way; the lock says that nobody listens on it.
    QLocalServer::removeServer(socketPath());
    if (!m_server.listen(socketPath())) {
        qCWarning(lcInstance) << "Cannot listen for later starts:" << m_server.errorString();
        return Role::alone;
    }
    return Role::first;
}

// True means that the message was written to the socket, not that the other side accepted it. The
// time limit applies to each wait, not to the whole.
bool SingleInstance::handOver(const QStringList& links) const
{
    const QJsonArray list = QJsonArray::fromStringList(links);
    // JSON escapes line breaks inside strings and the compact form adds none, so the only raw
    // newline is the one that ends the message.
    QByteArray message = QJsonDocument(QJsonObject {{u"links"_s, list}}).toJson(QJsonDocument::Compact) + '\n';
    if (message.size() > maxMessageBytes) {
        qCWarning(lcInstance) << "Too many links to hand over";
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(handOverWithinMs)) {
        qCWarning(lcInstance) << "The running start does not answer:" << socket.errorString();
        return false;
    }
    socket.write(message);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(handOverWithinMs))
            return false;
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        // Connected before the user check, so that a refused socket is deleted as well once
        // abort() disconnects it.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!tunnelPeerIsSameUser(socket->socketDescriptor())) {
            qCWarning(lcInstance) << "Refused links from another user";
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Peeking leaves an unfinished message in the buffer. If it comes in two pieces, the
            // first has no newline and stays; the next signal sees both together. Without a
            // newline, more than maxMessageBytes waiting ends the connection, so a sender cannot
            // make the buffer grow on.
            const qsizetype end = socket->peek(maxMessageBytes + 1).indexOf('\n');
            if (end < 0) {
                if (socket->bytesAvailable() > maxMessageBytes)
                    socket->abort();
                return;
            }
            const std::optional<QStringList> links = linksOf(socket->read(end));
            // One message a connection.
            socket->disconnectFromServer();
            if (!links) {
                qCWarning(lcInstance) << "Ignored a malformed message from a later start";
                return;
            }
            // A later start without links sends an empty list, which is valid but raises no
            // signal.
            if (!links->isEmpty())
                Q_EMIT linksReceived(*links);
        });
    }
}

} // namespace tavik
