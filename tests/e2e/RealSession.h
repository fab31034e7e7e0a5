// The product as it runs on a machine, inside the sandbox: the tunnel service as its own program, a child of the
// test ended by its pid, and the window's objects made by AppServices over this machine's services, signed in to
// the stand-in service through its API.
#pragma once

#include "InSandbox.h"
#include "app/AppServices.h"
#include "platform/linux/UserPreferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>

#include <csignal>
#include <memory>

namespace tavik::e2e {

// The window's objects take a VPN service only from an application in the applications folder, as the user's is.
// The sandbox puts the build's programs there (~/Applications/TavikVPN); a test runs itself again from there, and
// this is false when it already runs from there.
inline bool runFromApplicationsFolder()
{
    const QString folder = QDir::homePath() + QStringLiteral("/Applications/TavikVPN");
    if (QCoreApplication::applicationDirPath() == folder)
        return false;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(folder + u'/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
        {QStringLiteral("--gtest_filter=%1.%2")
                .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()))});
    EXPECT_TRUE(program.waitForFinished(280000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    return true;
}

// Whether this process is the one to run the test's body: inside the sandbox, from its applications folder. Anywhere
// else the test has just run again where it belongs, and its outcome there is already this one's.
inline bool runsAsTheUsers(int milliseconds = 300000)
{
    if (!inSandbox()) {
        runInSandbox(milliseconds);
        return false;
    }
    return !runFromApplicationsFolder();
}

// tavik-tunnel, started by the test as it is started by the user's session, and the core it runs.
class TunnelServiceProgram {
public:
    ~TunnelServiceProgram() { stop(); }

    // Starts the program and waits until it listens on its socket.
    bool start()
    {
        const QString socket = socketPath();
        QFile::remove(socket);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tavik-tunnel"), {});
        return m_process.waitForStarted(10000) && waitUntil([&] { return QFileInfo(socket).exists(); }, 10000);
    }
    // A stop as the session manager asks for it.
    bool stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        ::kill(pid_t(m_process.processId()), SIGTERM);
        return waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, 15000);
    }
    // The end nobody asked for: the program is given no chance to clean up.
    bool kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        ::kill(pid_t(m_process.processId()), SIGKILL);
        return waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, 15000);
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }

    static QString socketPath()
    {
        return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/tavik/group/tunnel.sock");
    }

    // The processes of the proxy core on the client's side: each process in this network whose program is v2ray or
    // xray. (The sandbox's VPN servers run the same program, in the world's network.)
    static QList<qint64> corePids()
    {
        // The link reads "net:[number]"; Qt puts the link's folder before it.
        const auto networkOf = [](const QString& pid) {
            return QFileInfo(QFileInfo(QStringLiteral("/proc/%1/ns/net").arg(pid)).symLinkTarget()).fileName();
        };
        const QString network = networkOf(QString::number(QCoreApplication::applicationPid()));
        QList<qint64> found;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (!number)
                continue;
            const QString program
                = QFileInfo(QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget()).fileName();
            if ((program == QStringLiteral("v2ray") || program == QStringLiteral("xray"))
                && networkOf(entry) == network)
                found.append(pid);
        }
        return found;
    }

private:
    QProcess m_process;
};

// The window's side: every object of the application, made once over this machine's services.
class Client {
public:
    Client()
        : m_services(std::make_unique<AppServices>(*qGuiApp, openUserPreferences()))
    {
        m_services->start();
    }

    AppServices& services() { return *m_services; }
    VPNManager& manager() { return m_services->manager; }
    SessionState& state() { return m_services->state; }

    // Signs in with the sandbox's seeded account and loads the catalogue, as the sign-in screen and the server list do.
    void signIn()
    {
        const QString email = QStringLiteral("demo@tavik.test");
        const QString password = seededPassword(email);
        ASSERT_FALSE(password.isEmpty());
        ASSERT_NO_THROW(test::run(m_services->api.login(email, password), {}, 30000));
        bool refreshed = false;
        ASSERT_NO_THROW(refreshed = test::run(m_services->catalogue.refresh(), {}, 30000));
        ASSERT_TRUE(refreshed);
    }

    // The service's server of the city over the transport, as the service listed it.
    std::optional<Server> server(const QString& city, const QString& transport) const
    {
        for (const Server& server : m_services->catalogue.rawServers())
            if (server.city == city && server.transport == transport && !server.isMobileBypass())
                return server;
        return std::nullopt;
    }

    // Selects the server and connects; the error the connect ended with, if any.
    std::optional<Error> connect(const Server& server)
    {
        state().setConnectedServer(server);
        try {
            test::run(manager().connect(), {}, 90000);
        } catch (const Error& error) {
            return error;
        }
        return std::nullopt;
    }
    // Signs in, connects to the city's server over the transport and waits for the tunnel: whether it is up.
    bool connectTo(const QString& city, const QString& transport)
    {
        signIn();
        const std::optional<Server> chosen = server(city, transport);
        EXPECT_TRUE(chosen) << city.toStdString();
        if (!chosen)
            return false;
        const std::optional<Error> failed = connect(*chosen);
        EXPECT_FALSE(failed) << (failed ? failed->debugText().toStdString() : std::string());
        return !failed && waitFor(VPNStatus::connected) && waitForTunnel(TunnelStatus::connected);
    }
    std::optional<Error> disconnect()
    {
        try {
            test::run(manager().disconnect(VPNManager::disconnectButtonInitiator), {}, 30000);
        } catch (const Error& error) {
            return error;
        }
        return std::nullopt;
    }
    bool waitFor(VPNStatus status, int milliseconds = 30000)
    {
        return waitUntil([&] { return state().status() == status; }, milliseconds);
    }

    // The status of the tunnel itself, as the service reports it: a disconnect is published at once, while the
    // service still takes the routing down.
    bool waitForTunnel(TunnelStatus status, int milliseconds = 30000)
    {
        return waitUntil([&] { return m_services->tunnel.status() == status; }, milliseconds);
    }

private:
    std::unique_ptr<AppServices> m_services;
};

} // namespace tavik::e2e
