// What ./dev's install leaves on the machine: Debian's proxy core brings a system service whose packaged
// configuration listens on port 10086 of every address. After the install that service is neither enabled nor
// running and nothing listens on that port, unless ./dev found the service enabled by someone else and said so.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

using namespace Qt::StringLiterals;

namespace {

const QString unit = u"v2ray.service"_s;

// The local addresses of the sockets listening on the port, from the kernel's tables of this network namespace.
QStringList listenersOn(quint16 port)
{
    QStringList found;
    for (const QString& table : {u"/proc/net/tcp"_s, u"/proc/net/tcp6"_s}) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine();
        for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // "sl local_address rem_address st ...": the address ends in ":PORT" in hex, and 0A is listening.
            if (fields.size() < 4 || fields[3] != "0A")
                continue;
            bool read = false;
            if (fields[1].mid(fields[1].lastIndexOf(':') + 1).toUShort(&read, 16) == port && read)
                found.append(QString::fromLatin1(fields[1]));
        }
    }
    return found;
}

bool systemdRuns()
{
    return QDir(u"/run/systemd/system"_s).exists();
}

bool systemctlSays(const QString& question)
{
    QProcess systemctl;
    systemctl.start(u"systemctl"_s, {u"--quiet"_s, question, unit});
    return systemctl.waitForFinished(10000) && systemctl.exitStatus() == QProcess::NormalExit
        && systemctl.exitCode() == 0;
}

// Enabled: as systemd answers where it runs, else by the links that enabling leaves in the targets' folders.
bool enabled()
{
    if (systemdRuns())
        return systemctlSays(u"is-enabled"_s);
    const QDir units(u"/etc/systemd/system"_s);
    const QStringList targets = units.entryList({u"*.wants"_s}, QDir::Dirs);
    return std::ranges::any_of(
        targets, [&](const QString& wants) { return QFileInfo(units.filePath(wants + u'/' + unit)).isSymLink(); });
}

} // namespace

TEST(CoreService, IsLeftOffByTheInstallAndNothingListensOnItsPort)
{
    const bool someoneElses = QFile::exists(QStringLiteral(TAVIK_SOURCE_DIR) + u"/build/core-service-not-ours"_s);
    if (!systemdRuns())
        std::cout << "systemd does not run here: the service's enabling links and the port are checked; whether it "
                     "is active is not\n";
    const bool active = systemdRuns() && systemctlSays(u"is-active"_s);
    if (someoneElses) {
        std::cout << "./dev found " << unit.toStdString() << " enabled by someone else, said so and left it\n";
    } else {
        EXPECT_FALSE(enabled());
        EXPECT_FALSE(active);
    }
    // Only a service of someone else's that runs may hold the port.
    if (!active)
        EXPECT_TRUE(listenersOn(10086).isEmpty()) << listenersOn(10086).join(u", "_s).toStdString();
}
