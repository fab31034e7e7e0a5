// The support chat over the stand-in account service, called directly under the virtual clock: the real API
// client, store, attachments and screen models, over fakes of the system and the desktop.
#pragma once

#include "../api/ClientSurroundings.h"
#include "../api/ServiceRoute.h"
#include "access/RemoteAppConfigStore.h"
#include "api/APIClient.h"
#include "sandbox/service/AccountService.h"
#include "screens/support/LogViewModel.h"
#include "screens/support/SupportAttachments.h"
#include "screens/support/SupportChatModel.h"
#include "screens/support/SupportChatStore.h"
#include "screens/support/SupportTabModel.h"
#include "support/FakeDesktop.h"
#include "support/FakeFileDialogs.h"
#include "support/FakeHttp.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QThreadPool>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tavik::test {

// Holds the pool's one worker while it lives: whatever is left to the workers waits, and the test sees what the
// window's thread did without them. The pool gets its size back at the end.
class HeldWorkers {
public:
    HeldWorkers()
    {
        m_pool.setMaxThreadCount(1);
        m_pool.start([this] {
            m_holding.release();
            m_release.acquire();
        });
        m_holding.acquire();
    }
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;
    ~HeldWorkers()
    {
        release();
        m_pool.setMaxThreadCount(m_threads);
    }

    void release()
    {
        if (!std::exchange(m_released, true))
            m_release.release();
    }

private:
    QThreadPool& m_pool = *QThreadPool::globalInstance();
    const int m_threads = m_pool.maxThreadCount();
    QSemaphore m_holding;
    QSemaphore m_release;
    bool m_released = false;
};

struct ChatSurroundings : ClientSurroundings {
    ChatSurroundings()
    {
        http.handler = routeTo(service);
        service.accounts().create(email, password, true);
        signIn();
    }

    void signIn()
    {
        run(api.login(email, password), [this] { clock.advance(std::chrono::milliseconds(10)); });
    }

    // Turns the event loop, moving the virtual clock, until the condition holds; false when it never does.
    bool settle(const std::function<bool()>& done, Duration step = std::chrono::milliseconds(100))
    {
        QDeadlineTimer deadline(10000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            clock.advance(step);
        }
        return true;
    }

    // Turns the event loop a while, moving the clock, for what does not end by itself.
    void spin()
    {
        for (int turn = 0; turn < 20; ++turn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            clock.advance(std::chrono::milliseconds(100));
        }
    }

    // Runs a task of the store to its end, moving the clock.
    template <typename T> T await(Task<T> task)
    {
        return run(std::move(task), [this] { clock.advance(std::chrono::milliseconds(50)); });
    }

    QJsonObject lastBody(const QByteArray& method, const QString& path)
    {
        return QJsonDocument::fromJson(service.lastBody({method, path}).value_or(QByteArray())).object();
    }
    int count(const QByteArray& method, const QString& path) { return service.requestCount({method, path}); }

    QList<qint64> ids() const
    {
        QList<qint64> ids;
        for (const SupportMessage& message : store.messages())
            ids.append(message.id);
        return ids;
    }

    const SupportMessage* find(const QString& text) const
    {
        for (const SupportMessage& message : store.messages())
            if (message.text == text)
                return &message;
        return nullptr;
    }

    const QString email = QStringLiteral("chat@tavik.test");
    const QString password = QStringLiteral("Correct horse 42");
    QTemporaryDir files;
    sandbox::AccountService service {clock};
    FakeHttpClient http {clock};
    APIFallbackState fallback {clock};
    APIFallbackTransport transport {http, fallback, clock,
        {QUrl(QStringLiteral("https://api.tavik.test")), QUrl(QStringLiteral("https://api2.tavik.test"))}};
    APIClient api {transport, http, keychain, identity, device, preferences, notifications, log, clock,
        {QStringLiteral("https://api.tavik.test/api/v2"), QStringLiteral("https://ipinfo.tavik.test")}};
    FakeUserNotifications userNotifications;
    FakeUrlOpener urls;
    FakeFileDialogs dialogs;
    RemoteAppConfigStore remoteConfig {api, group};
    SupportChatStore store {{api, log, userNotifications, notifications, clock}};
    SupportAttachments attachments {api, notifications,
        {QDir(files.path()).filePath(QStringLiteral("images")), QDir(files.path()).filePath(QStringLiteral("docs"))}};
    SupportChatModel chat {{store, attachments, dialogs, urls, notifications, clock}};
    SupportTabModel tab {{remoteConfig, urls, QUrl(QStringLiteral("https://t.me/tavik_support_bot"))}};
    LogViewModel logView {{log, store, remoteConfig, dialogs, notifications, clock}};
};

} // namespace tavik::test
