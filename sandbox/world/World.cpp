#include "sandbox/world/World.h"

#include "BuildSettings.h"
#include "sandbox/world/Censor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslKey>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace tavik::sandbox {

using namespace Qt::StringLiterals;

namespace {

const QString echoHost = u"echo.tavik.test"_s;
// A second name of the echo site that only the resolver knows, not the hosts file: a program that finds it has asked
// the resolver on port 53.
const QString resolverOnlyEchoHost = u"resolver.echo.tavik.test"_s;

// The release that the version check offers, when the sandbox is started with one: TAVIK_SANDBOX_RELEASE names a
// JSON file {"version": "1.0.1", "build": 2, "required": true, "package": "/path/of/the.package"}, and the package is
// served from the web site.
std::optional<Release> offeredRelease()
{
    const QString path = qEnvironmentVariable("TAVIK_SANDBOX_RELEASE");
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the release cannot be read: " + path.toStdString());
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    QFile package(json.value(u"package"_s).toString());
    if (!package.open(QIODevice::ReadOnly))
        throw std::runtime_error("the release's package cannot be read: " + package.fileName().toStdString());
    Release release;
    release.version = json.value(u"version"_s).toString(release.version);
    release.build = json.value(u"build"_s).toInteger(release.build);
    release.required = json.value(u"required"_s).toBool();
    release.packageName = QFileInfo(package).fileName();
    release.package = package.readAll();
    release.downloadUrl = ServiceConfig().apiBase + u"/downloads/"_s
        + QString::fromLatin1(QUrl::toPercentEncoding(release.packageName));
    release.sha256 = QString::fromLatin1(QCryptographicHash::hash(release.package, QCryptographicHash::Sha256).toHex());
    release.size = release.package.size();
    return release;
}

std::vector<VlessNode> vlessNodes(const Catalogue& catalogue)
{
    std::vector<VlessNode> nodes;
    const auto nodeAt = [&](const QString& address) -> VlessNode& {
        for (VlessNode& node : nodes)
            if (node.address == address)
                return node;
        return nodes.emplace_back(VlessNode {address, 0, 0, {}, 0});
    };
    for (const CatalogueServer& server : catalogue.servers()) {
        if (server.transport == Transport::tcp)
            nodeAt(server.address).tcpPort = quint16(server.port);
        if (server.transport == Transport::ws) {
            VlessNode& node = nodeAt(server.address);
            node.wsPort = quint16(server.port);
            node.wsPath = server.path;
        }
    }
    // The node of the window's first server, the catalogue's first, also serves trojan.
    if (!nodes.empty())
        nodes.front().trojanPort = trojanPort;
    return nodes;
}

// Every name with its address: the service's hosts, then its servers.
QList<std::pair<QString, QString>> namesOf(const ServiceConfig& config, const Catalogue& catalogue)
{
    QList<std::pair<QString, QString>> names;
    for (auto it = config.hostAddresses.cbegin(); it != config.hostAddresses.cend(); ++it)
        names.append({it.key(), it.value()});
    for (const CatalogueServer& server : catalogue.servers())
        if (!names.contains(std::pair {server.host, server.address}))
            names.append({server.host, server.address});
    return names;
}

QSslConfiguration serverTls(const Authority& authority)
{
    QFile key(authority.serverKey);
    if (!key.open(QIODevice::ReadOnly))
        throw std::runtime_error("no server key");
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(QSslCertificate::fromPath(authority.serverCertificate));
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

} // namespace

World::World(const QString& folder)
    : m_folder(folder)
{
    ServiceConfig config;
    // The stand-in providers know the application as this build names itself to them.
    config.googleClients = {{settings::googleClientId, settings::googleClientSecret}};
    config.appleReturnPath = QUrl(settings::appleRedirectUrl).path();
    // A test that checks where the client's secrets go names a file for them: one a line, as they are handed out.
    const QString ledger = qEnvironmentVariable("TAVIK_SANDBOX_SECRETS");
    const auto note = [ledger](const QString& secret) {
        QFile file(ledger);
        if (!ledger.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(secret.toUtf8() + '\n');
    };
    config.secretShared = note;
    config.keyIssued = [this, note](const QString& uuid) {
        note(uuid);
        if (m_nodes)
            m_nodes->addUser(uuid);
    };
    config.console = [](const QString& line) { QTextStream(stderr) << "tavik-sandbox: " << line << '\n'; };
    // The mailbox: the last code sent to each address, in a file named for it, for whoever signs up inside.
    config.codeSent = [mailbox = folder + u"/mail"_s](const QString& email, const QString& code) {
        QDir().mkpath(mailbox);
        QFile letter(mailbox + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(email)));
        if (letter.open(QIODevice::WriteOnly | QIODevice::Truncate))
            letter.write(code.toLatin1());
    };
    m_service = std::make_unique<AccountService>(m_clock, std::move(config));
    if (std::optional<Release> release = offeredRelease())
        m_service->misc().setRelease(std::move(*release));

    QStringList names;
    for (const auto& [name, address] : namesOf(ServiceConfig(), m_service->catalogue()))
        names.append(name);
    names += ServiceConfig().resolverHosts;
    m_authority = makeAuthority(folder, names);

    const QString v2ray = QStandardPaths::findExecutable(u"v2ray"_s);
    if (v2ray.isEmpty())
        throw std::runtime_error("v2ray is not installed");
    m_nodes = std::make_unique<VlessNodes>(
        v2ray, vlessNodes(m_service->catalogue()), m_authority.serverCertificate, m_authority.serverKey, folder);
}

World::~World() = default;

QStringList World::addresses() const
{
    QStringList all {QString::fromLatin1(worldAddress)};
    for (const auto& [name, address] : namesOf(ServiceConfig(), m_service->catalogue()))
        if (!all.contains(address))
            all.append(address);
    for (const QString& resolver : ServiceConfig().resolverHosts)
        if (!all.contains(resolver))
            all.append(resolver);
    return all;
}

QByteArray World::hostsFile() const
{
    QByteArray text = "127.0.0.1 localhost\n";
    for (const auto& [name, address] : namesOf(ServiceConfig(), m_service->catalogue()))
        text += address.toLatin1() + ' ' + name.toLatin1() + '\n';
    return text;
}

std::optional<QString> World::addressOf(const QString& name) const
{
    if (name.compare(resolverOnlyEchoHost, Qt::CaseInsensitive) == 0)
        return m_service->catalogue().addressOf(echoHost);
    return censor::censoredAnswer(name, m_service->catalogue().addressOf(name), censor::blocksIn(m_folder));
}

void World::start()
{
    m_https = std::make_unique<HttpsServiceServer>(*m_service, m_clock, serverTls(m_authority));
    // Every request the service is asked, one line each: the method it stands for (a tunnelled request names its
    // own), the host it came to and the path, for a test that counts what reached the service.
    m_https->intercept = [ledger = m_folder + u"/requests"_s](const Request& request) -> std::optional<Reply> {
        QFile file(ledger);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(request.header("X-Tavik-Method").value_or(request.method) + ' ' + request.url.host().toUtf8()
                + ' ' + request.url.path().toUtf8() + '\n');
        if (request.url.host() == echoHost)
            return echoReply(request.remoteAddress);
        return std::nullopt;
    };
    if (!m_https->listen(QHostAddress::AnyIPv4, 443))
        throw std::runtime_error("the account service cannot listen: " + m_https->errorString().toStdString());
    for (const QString& address : ServiceConfig().resolverHosts) {
        auto names = std::make_unique<NameServer>([this](const QString& name) { return addressOf(name); });
        if (!names->listen(QHostAddress(address), 53))
            throw std::runtime_error("the resolver cannot listen on " + address.toStdString());
        m_names.push_back(std::move(names));
    }
    if (!m_echo.listen(QHostAddress::AnyIPv4, 80))
        throw std::runtime_error("the echo site cannot listen");
    // The seeded accounts' passwords, for whoever signs in inside the sandbox.
    QJsonObject accounts;
    for (const QString& email : {u"demo@tavik.test"_s, u"expired@tavik.test"_s})
        accounts.insert(email, m_service->accounts().seededPassword(email).value_or(QString()));
    QFile file(m_folder + u"/accounts.json"_s);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QJsonDocument(accounts).toJson()) < 0)
        throw std::runtime_error("cannot write the accounts file");
    if (!m_nodes->serve({}))
        throw std::runtime_error("the VPN servers did not start");
    listenOnBarePorts();
}

void World::listenOnBarePorts()
{
    const std::vector<VlessNode> carried = vlessNodes(m_service->catalogue());
    const auto served = [&carried](const CatalogueServer& server) {
        // Port 443 of every address is the account service's.
        if (server.port == 443)
            return true;
        return std::any_of(carried.begin(), carried.end(), [&server](const VlessNode& node) {
            return node.address == server.address && (node.tcpPort == server.port || node.wsPort == server.port);
        });
    };
    QList<std::pair<QString, qint64>> bare;
    for (const CatalogueServer& server : m_service->catalogue().servers())
        if (server.available && !served(server) && !bare.contains(std::pair {server.address, server.port}))
            bare.append({server.address, server.port});
    for (const auto& [address, port] : bare) {
        auto listener = std::make_unique<QTcpServer>();
        if (!listener->listen(QHostAddress(address), quint16(port)))
            throw std::runtime_error("cannot listen on " + address.toStdString() + ':' + std::to_string(port) + ": "
                + listener->errorString().toStdString());
        QTcpServer* const raw = listener.get();
        QObject::connect(raw, &QTcpServer::pendingConnectionAvailable, raw, [raw] {
            while (QTcpSocket* connection = raw->nextPendingConnection()) {
                connection->close();
                connection->deleteLater();
            }
        });
        m_barePorts.push_back(std::move(listener));
    }
}

} // namespace tavik::sandbox
