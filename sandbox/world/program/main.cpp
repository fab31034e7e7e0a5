// tavik-sandbox COMMAND [ARGUMENT...]: runs the command inside the sandbox, with no root. It runs in four stages, each
// this program again, each a step deeper:
//   outside  makes the sandbox's folder and enters private user, network and mount namespaces (unshare);
//   world    there, makes the authority, mounts the sandbox's hosts file, resolver and certificates over the system's,
//            starts the client's network namespace, joins the two by a veth pair and serves the world side;
//   client   in the client's network and mount namespaces, waits for the world, mounts the sysfs of its network,
//            sets its own home and XDG folders, puts the programs where an installation would
//            (~/Applications/TavikVPN), and starts a D-Bus session (dbus-run-session) around the last stage;
//   session  unlocks a keyring in that session and runs the command; its exit status is the sandbox's.
// Inside, `tavik-sandbox --censor HOST WAY` blocks a host (a name of the sandbox or an address) in one of the ways of
// sandbox/world/Censor.h, from then on and beside the blocks before it; `tavik-sandbox --censor clear` lifts them all.
// Arguments reach every program as a list, never through a shell.
#include "sandbox/world/Censor.h"
#include "sandbox/world/World.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

using namespace tavik::sandbox;
using namespace Qt::StringLiterals;

namespace {

const QString readyFile = u"ready"_s;
// The world stage's process, whose network the censor's table goes into.
const QString worldPidFile = u"world.pid"_s;
// The hosts file as the world made it, before any censor.
const QString originalHostsFile = u"hosts.original"_s;

void say(const QString& line)
{
    QTextStream(stderr) << "tavik-sandbox: " << line << '\n';
}

// Every stage leaves the terminal's interrupt to the command, which decides what it means; a child gets it back,
// and ends with the stage that started it, so that nothing outlives the sandbox.
void supervise(QProcess& process)
{
    process.setChildProcessModifier([] {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGQUIT, SIG_DFL);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
}

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    supervise(process);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        say(u"%1 %2 failed"_s.arg(program, arguments.join(u' ')));
        return false;
    }
    return true;
}

// Runs a program with this terminal's input and output until it ends; its exit status, or 137 when a signal ended it.
int runAttached(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    supervise(process);
    process.start(program, arguments);
    if (!process.waitForStarted(-1)) {
        say(u"cannot start %1: %2"_s.arg(program, process.errorString()));
        return 127;
    }
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128 + 9;
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QString self()
{
    return QCoreApplication::applicationFilePath();
}

int outside(const QStringList& command)
{
    QTemporaryDir folder(QDir::tempPath() + u"/tavik-sandbox-XXXXXX"_s);
    if (!folder.isValid()) {
        say(u"cannot make the sandbox's folder"_s);
        return 1;
    }
    if (!QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return 1;
    QProcess sandbox;
    return runAttached(sandbox, u"unshare"_s,
        QStringList {u"--user"_s, u"--map-root-user"_s, u"--net"_s, u"--mount"_s, u"--"_s, self(), u"--world"_s,
            folder.path(), u"--"_s}
            + command);
}

bool bindOver(const QString& source, const QString& target)
{
    return run(u"mount"_s, {u"--bind"_s, source, target});
}

// The veth pair: the world's end takes every address of the world, the client's end the client's address and a
// default route into the world, which has no way further.
bool joinNetworks(const World& world, qint64 client)
{
    const QString pid = QString::number(client);
    const QStringList addresses = world.addresses();
    if (!run(u"ip"_s, {u"link"_s, u"set"_s, u"lo"_s, u"up"_s})
        || !run(u"ip"_s,
            {u"link"_s, u"add"_s, u"world"_s, u"type"_s, u"veth"_s, u"peer"_s, u"name"_s, u"uplink"_s, u"netns"_s,
                pid}))
        return false;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const QString prefix = i == 0 ? QString::number(linkPrefix) : u"32"_s;
        if (!run(u"ip"_s, {u"addr"_s, u"add"_s, addresses[i] + u'/' + prefix, u"dev"_s, u"world"_s}))
            return false;
    }
    if (!run(u"ip"_s, {u"link"_s, u"set"_s, u"world"_s, u"up"_s}))
        return false;
    const QStringList inClient {u"--target"_s, pid, u"--net"_s, u"--"_s, u"ip"_s};
    for (const QStringList& command : {QStringList {u"link"_s, u"set"_s, u"lo"_s, u"up"_s},
             QStringList {u"addr"_s, u"add"_s, QString::fromLatin1(clientAddress) + u'/' + QString::number(linkPrefix),
                 u"dev"_s, u"uplink"_s},
             QStringList {u"link"_s, u"set"_s, u"uplink"_s, u"up"_s},
             QStringList {u"route"_s, u"add"_s, u"default"_s, u"via"_s, QString::fromLatin1(worldAddress)}})
        if (!run(u"nsenter"_s, inClient + command))
            return false;
    return true;
}

bool inOwnNetwork(qint64 pid)
{
    const QString theirs = QFileInfo(u"/proc/%1/ns/net"_s.arg(pid)).symLinkTarget();
    return !theirs.isEmpty() && theirs != QFileInfo(u"/proc/self/ns/net"_s).symLinkTarget();
}

int worldStage(const QString& folder, const QStringList& command)
{
    try {
        World world(folder);
        const QString etc = folder + u"/etc"_s;
        if (!QDir().mkpath(etc))
            return 1;
        writeFile(etc + u"/hosts"_s, world.hostsFile());
        writeFile(folder + u'/' + originalHostsFile, world.hostsFile());
        writeFile(folder + u'/' + worldPidFile, QByteArray::number(QCoreApplication::applicationPid()));
        writeFile(etc + u"/resolv.conf"_s, "nameserver " + ServiceConfig().resolverHosts.first().toLatin1() + '\n');
        // A system without a hosts file (a bare container or a fresh root) has nothing to mount it over, and needs
        // none: its names then come from the sandbox's resolver alone.
        const bool hostsFile = QFileInfo::exists(u"/etc/hosts"_s);
        if (!hostsFile)
            say(u"this system has no /etc/hosts: the sandbox's names come from its resolver alone"_s);
        if ((hostsFile && !bindOver(etc + u"/hosts"_s, u"/etc/hosts"_s))
            || !bindOver(etc + u"/resolv.conf"_s, u"/etc/resolv.conf"_s)
            || !bindOver(world.authority().trustFolder, u"/etc/ssl/certs"_s))
            return 1;

        QProcess client;
        client.setProcessChannelMode(QProcess::ForwardedChannels);
        client.setInputChannelMode(QProcess::ForwardedInputChannel);
        supervise(client);
        // A mount namespace of its own as well, for a sysfs that shows the client's network and not the machine's.
        client.start(u"unshare"_s,
            QStringList {u"--net"_s, u"--mount"_s, u"--"_s, self(), u"--client"_s, folder, u"--"_s} + command);
        if (!client.waitForStarted(10000))
            return 1;
        const QDeadlineTimer deadline(10000);
        while (!inOwnNetwork(client.processId()) && !deadline.hasExpired())
            QThread::msleep(10);
        if (!inOwnNetwork(client.processId()) || !joinNetworks(world, client.processId()))
            return 1;
        world.start();
        writeFile(folder + u'/' + readyFile, "");
        QObject::connect(&client, &QProcess::finished, qApp, [&](int code, QProcess::ExitStatus status) {
            QCoreApplication::exit(status == QProcess::NormalExit ? code : 128 + 9);
        });
        return QCoreApplication::exec();
    } catch (const std::exception& error) {
        say(QString::fromUtf8(error.what()));
        return 1;
    }
}

int clientStage(const QString& folder, const QStringList& command)
{
    const QDeadlineTimer deadline(60000);
    while (!QFile::exists(folder + u'/' + readyFile)) {
        if (deadline.hasExpired())
            return 1;
        QThread::msleep(20);
    }

    // The links of this network, as a program that looks at /sys/class/net expects to find them.
    if (!run(u"mount"_s, {u"-t"_s, u"sysfs"_s, u"sysfs"_s, u"/sys"_s}))
        return 1;
    const QString home = folder + u"/home"_s;
    const QString runtime = folder + u"/runtime"_s;
    const QList<std::pair<const char*, QString>> places {{"HOME", home}, {"XDG_CONFIG_HOME", home + u"/.config"_s},
        {"XDG_DATA_HOME", home + u"/.local/share"_s}, {"XDG_STATE_HOME", home + u"/.local/state"_s},
        {"XDG_CACHE_HOME", home + u"/.cache"_s}, {"XDG_RUNTIME_DIR", runtime}};
    // The display's cookie stays where it was, though the home folder moves.
    if (!qEnvironmentVariableIsSet("XAUTHORITY") && QFile::exists(QDir::homePath() + u"/.Xauthority"_s))
        qputenv("XAUTHORITY", (QDir::homePath() + u"/.Xauthority"_s).toLocal8Bit());
    for (const auto& [name, path] : places) {
        if (!QDir().mkpath(path)
            || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return 1;
        qputenv(name, path.toLocal8Bit());
    }
    // The programs count as installed: the folder that holds them is the application's bundle in the home's
    // applications folder, as an installation would put it.
    const QString bundle = home + u"/Applications/TavikVPN"_s;
    if (!QDir().mkpath(bundle) || !bindOver(QCoreApplication::applicationDirPath(), bundle))
        return 1;
    qputenv("SSL_CERT_FILE", "/etc/ssl/certs/ca-certificates.crt");
    qputenv("TAVIK_SANDBOX", folder.toLocal8Bit());
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "http_proxy", "https_proxy", "HTTP_PROXY",
             "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
        qunsetenv(name);
    QProcess session;
    return runAttached(
        session, u"dbus-run-session"_s, QStringList {u"--"_s, self(), u"--session"_s, folder, u"--"_s} + command);
}

int sessionStage(const QStringList& command)
{
    QProcess keyring;
    keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    keyring.setStandardOutputFile(QProcess::nullDevice());
    supervise(keyring);
    keyring.start(u"gnome-keyring-daemon"_s, {u"--foreground"_s, u"--unlock"_s, u"--components=secrets"_s});
    if (!keyring.waitForStarted(10000)) {
        say(u"cannot start the keyring"_s);
        return 1;
    }
    // The keyring's password, on its standard input.
    keyring.write("sandbox");
    keyring.waitForBytesWritten(5000);
    keyring.closeWriteChannel();
    if (!run(u"gdbus"_s, {u"wait"_s, u"--session"_s, u"--timeout"_s, u"20"_s, u"org.freedesktop.secrets"_s}))
        return 1;
    QProcess program;
    const int status = runAttached(program, command.first(), command.mid(1));
    keyring.terminate();
    keyring.waitForFinished(5000);
    return status;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

// Sets the blocks in the world's firewall, the hosts file (in place: it is mounted over the system's) and the file
// the resolver reads.
int censorStage(const QStringList& arguments)
{
    const QString folder = qEnvironmentVariable("TAVIK_SANDBOX");
    if (folder.isEmpty()) {
        say(u"--censor works inside the sandbox only"_s);
        return 2;
    }
    try {
        QList<censor::Block> blocks = censor::blocksIn(folder);
        if (arguments.size() == 1 && arguments[0] == u"clear"_s) {
            blocks.clear();
        } else if (const std::optional<censor::Way> way
            = arguments.size() == 2 ? censor::wayNamed(arguments[1]) : std::nullopt) {
            blocks.append({arguments[0], *way});
        } else {
            QStringList names;
            for (const censor::Way each : censor::allWays())
                names.append(censor::nameOf(each));
            say(u"usage: tavik-sandbox --censor HOST WAY | clear; the ways: "_s + names.join(u", "_s));
            return 2;
        }
        const QByteArray hosts = readFile(folder + u'/' + originalHostsFile);
        QHash<QString, QString> addresses;
        for (const QByteArray& line : hosts.split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 2)
                addresses.insert(QString::fromUtf8(fields[1]).toLower(), QString::fromUtf8(fields[0]));
        }
        const auto addressOf = [&](const QString& host) -> std::optional<QString> {
            if (QHostAddress(host).protocol() == QAbstractSocket::IPv4Protocol)
                return host;
            const auto found = addresses.constFind(host.toLower());
            return found == addresses.constEnd() ? std::nullopt : std::optional(*found);
        };
        for (const censor::Block& block : blocks)
            if (!addressOf(block.host))
                throw std::runtime_error("the sandbox has no host " + block.host.toStdString());

        const QString script = folder + u"/censor.nft"_s;
        writeFile(script, censor::firewallScript(blocks, addressOf));
        const QString world = QString::fromLatin1(readFile(folder + u'/' + worldPidFile));
        if (!run(u"nsenter"_s, {u"--target"_s, world, u"--net"_s, u"--"_s, u"nft"_s, u"-f"_s, script}))
            return 1;
        writeFile(folder + u"/etc/hosts"_s, censor::censoredHostsFile(hosts, blocks));
        censor::writeBlocks(folder, blocks);
        return 0;
    } catch (const std::exception& error) {
        say(QString::fromUtf8(error.what()));
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.value(0) == u"--censor"_s)
        return censorStage(arguments.mid(1));
    const auto separator = arguments.indexOf(u"--"_s);
    const QStringList command = separator >= 0 ? arguments.mid(separator + 1) : arguments;
    if (command.isEmpty()) {
        say(u"usage: tavik-sandbox [--] COMMAND [ARGUMENT...]"_s);
        return 2;
    }
    const QString stage = separator >= 2 ? arguments[0] : QString();
    const QString folder = separator >= 2 ? arguments[1] : QString();
    if (stage == u"--world"_s)
        return worldStage(folder, command);
    if (stage == u"--client"_s)
        return clientStage(folder, command);
    if (stage == u"--session"_s)
        return sessionStage(command);
    return outside(command);
}
