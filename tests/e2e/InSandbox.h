// What every end-to-end test needs: running itself again inside tavik-sandbox, bounded waits on conditions, and the
// sandbox's sites as a client sees them.
#pragma once

#include "base/Clock.h"
#include "platform/linux/QtHttpClient.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <functional>
#include <gtest/gtest.h>

namespace tavik::e2e {

inline const QString clientAddress = QStringLiteral("192.88.99.100");

inline bool inSandbox()
{
    return qEnvironmentVariableIsSet("TAVIK_SANDBOX");
}

// Runs this one test again inside the sandbox; what it printed there comes back on failure.
inline void runInSandbox(int milliseconds = 180000)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()));
    QProcess sandbox;
    sandbox.setProcessChannelMode(QProcess::MergedChannels);
    sandbox.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tavik-sandbox"),
        {QStringLiteral("--"), QCoreApplication::applicationFilePath(), filter});
    if (!sandbox.waitForFinished(milliseconds)) {
        sandbox.kill();
        sandbox.waitForFinished();
        FAIL() << "the sandbox did not finish in time:\n" << sandbox.readAll().toStdString();
    }
    // A sandbox that cannot be made (no user namespaces, no core) fails here too: nothing is skipped.
    const QByteArray output = sandbox.readAll();
    EXPECT_EQ(sandbox.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(sandbox.exitCode(), 0) << output.toStdString();
}

// Runs the event loop until the condition holds or the time is up; whether it holds.
inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 20000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// The sandbox's sites, asked the way any program on the machine asks them.
struct Sites {
    SystemClock clock;
    // The sandbox's authority is the system's own there: the client trusts nothing else.
    QtHttpClient http {clock};

    HttpResponse send(const QString& url, const QByteArray& method = "GET", const QJsonObject& body = {},
        const QByteArray& token = {})
    {
        HttpRequest request;
        request.url = QUrl(url);
        request.method = method;
        request.timeout = std::chrono::seconds(20);
        if (method != "GET") {
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
            request.setHeader("Content-Type", "application/json");
        }
        if (!token.isEmpty())
            request.setHeader("Authorization", "Bearer " + token);
        return test::run(http.send(request, {}), {}, 30000);
    }

    QJsonObject json(const QString& url, const QByteArray& method = "GET", const QJsonObject& body = {},
        const QByteArray& token = {})
    {
        const HttpResponse response = send(url, method, body, token);
        EXPECT_EQ(response.status, 200) << url.toStdString() << ' ' << response.body.toStdString();
        return QJsonDocument::fromJson(response.body).object();
    }

    // The address the echo site sees, over plain HTTP and over HTTPS; both must agree.
    QString echoedAddress()
    {
        const QByteArray plain = send(QStringLiteral("http://echo.tavik.test/")).body.trimmed();
        const QByteArray secure = send(QStringLiteral("https://echo.tavik.test/")).body.trimmed();
        EXPECT_EQ(plain, secure);
        return QString::fromLatin1(plain);
    }

    // Whether the echo site sees this address over both, without failing on a tunnel that comes up in between: for
    // waiting until it is up.
    bool seenOverBoth(const QString& address)
    {
        return send(QStringLiteral("http://echo.tavik.test/")).body.trimmed() == address.toLatin1()
            && send(QStringLiteral("https://echo.tavik.test/")).body.trimmed() == address.toLatin1();
    }
};

} // namespace tavik::e2e
