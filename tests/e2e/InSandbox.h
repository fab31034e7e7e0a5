// What every end-to-end test needs: running itself again inside tavik-sandbox, bounded waits on conditions, the
// sandbox's sites as a client sees them, and what its stand-in service seeded and mailed.
#pragma once

#include "base/Clock.h"
#include "platform/linux/QtHttpClient.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <gtest/gtest.h>

namespace tavik::e2e {

inline const QString clientAddress = QStringLiteral("192.88.99.100");

inline bool inSandbox()
{
    return qEnvironmentVariableIsSet("TAVIK_SANDBOX");
}

// The password of an account that the stand-in service was seeded with.
inline QString seededPassword(const QString& email)
{
    QFile accounts(qEnvironmentVariable("TAVIK_SANDBOX") + QStringLiteral("/accounts.json"));
    return accounts.open(QIODevice::ReadOnly)
        ? QJsonDocument::fromJson(accounts.readAll()).object().value(email).toString()
        : QString();
}

// The code the service mailed to the address, from the sandbox's mailbox.
inline QString mailedCode(const QString& email)
{
    QFile letter(qEnvironmentVariable("TAVIK_SANDBOX") + QStringLiteral("/mail/")
        + QString::fromLatin1(QUrl::toPercentEncoding(email)));
    return letter.open(QIODevice::ReadOnly) ? QString::fromLatin1(letter.readAll()).trimmed() : QString();
}

// The file where the sandbox's service writes each secret that the client comes to hold (see secretsIn).
inline const char* const secretsLedger = "TAVIK_SANDBOX_SECRETS";

// The secrets of the ledger that the text holds, each shown by its first characters only. Secrets shorter than
// eight characters are left out: they would match by chance.
inline QStringList secretsIn(const QByteArray& text, const QString& ledger)
{
    QFile file(ledger);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList found;
    for (const QByteArray& secret : file.readAll().split('\n'))
        if (secret.size() >= 8 && text.contains(secret) && !found.contains(QString::fromUtf8(secret.left(4))))
            found.append(QString::fromUtf8(secret.left(4)) + QStringLiteral("…"));
    return found;
}

// Inside the sandbox, at the end of a test program: no secret of the ledger is in the event log, in a log export
// or in any other text file that the program left in the home or runtime folder.
inline void expectNoSecretLeftInFiles()
{
    const QString ledger = qEnvironmentVariable(secretsLedger);
    if (ledger.isEmpty())
        return;
    for (const char* place : {"HOME", "XDG_RUNTIME_DIR"}) {
        QDirIterator files(qEnvironmentVariable(place),
            {QStringLiteral("*.jsonl"), QStringLiteral("*.txt"), QStringLiteral("*.log")}, QDir::Files | QDir::Hidden,
            QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                for (const QString& leaked : secretsIn(file.readAll(), ledger))
                    ADD_FAILURE() << "a secret of the account is in " << file.fileName().toStdString() << ": "
                                  << leaked.toStdString();
        }
    }
}

// Runs this one test again inside the sandbox; what it printed there comes back on failure. No secret of the
// account may show in what anything in the sandbox printed.
inline void runInSandbox(int milliseconds = 180000)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()));
    const QTemporaryDir ledgerFolder;
    const QString ledger = ledgerFolder.filePath(QStringLiteral("secrets"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(secretsLedger), ledger);
    QProcess sandbox;
    sandbox.setProcessEnvironment(environment);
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
    EXPECT_TRUE(QFile::exists(ledger)) << "the service handed out no secret to look for";
    // The sandbox's own lines are for the person at its console: they show the seeded accounts' passwords.
    QByteArray programsOutput;
    for (const QByteArray& line : output.split('\n'))
        if (!line.startsWith("tavik-sandbox: "))
            programsOutput += line + '\n';
    for (const QString& leaked : secretsIn(programsOutput, ledger))
        ADD_FAILURE() << "a secret of the account reached the console: " << leaked.toStdString();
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
