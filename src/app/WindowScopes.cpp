#include "app/WindowScopes.h"

#include <QQmlEngine>
#include <QTimer>

#include <algorithm>

namespace tavik {

WindowScopes::WindowScopes(RootModel& root, Makers makers, QObject* parent)
    : QObject(parent)
    , m_root(root)
    , m_makers(std::move(makers))
{
    connect(&m_root, &RootModel::isAuthenticatedChanged, this, &WindowScopes::follow);
    follow();
}

// The objects still held go before the services they use; their screens, if any are left, have gone already. An
// object that goes may let the event loop run while its tasks drain, so they leave the members first: a drop that
// comes due meanwhile finds nothing left to drop.
WindowScopes::~WindowScopes()
{
    std::vector<Held> going = std::exchange(m_ended, {});
    going.push_back(std::exchange(m_signIn, {}));
    going.push_back(std::exchange(m_account, {}));
    going.clear();
}

void WindowScopes::follow()
{
    const bool signedIn = m_root.isAuthenticated();
    if (signedIn) {
        if (m_signIn.object) {
            end(m_signIn);
            Q_EMIT signInChanged();
        }
        if (!m_account.object) {
            m_account.object = m_makers.account();
            QQmlEngine::setObjectOwnership(m_account.object.get(), QQmlEngine::CppOwnership);
            Q_EMIT accountChanged();
        }
    } else {
        if (m_account.object) {
            end(m_account);
            Q_EMIT accountChanged();
        }
        if (!m_signIn.object) {
            m_signIn.object = m_makers.signIn();
            QQmlEngine::setObjectOwnership(m_signIn.object.get(), QQmlEngine::CppOwnership);
            Q_EMIT signInChanged();
        }
    }
}

void WindowScopes::shownIn(QObject* shown, QObject* screen)
{
    for (Held* held : {&m_signIn, &m_account})
        if (shown && held->object.get() == shown)
            held->screen = screen;
}

void WindowScopes::end(Held& held)
{
    const QObject* ended = held.object.get();
    const QPointer<QObject> screen = held.screen;
    m_ended.push_back(std::move(held));
    held = {};
    if (screen)
        connect(screen, &QObject::destroyed, this, [this, ended] { dropSoon(ended); });
    else
        dropSoon(ended);
}

void WindowScopes::dropSoon(const QObject* ended)
{
    QTimer::singleShot(0, this, [this, ended] {
        const auto found
            = std::ranges::find_if(m_ended, [ended](const Held& held) { return held.object.get() == ended; });
        if (found == m_ended.end())
            return;
        // Out of the list before it goes, since its going may let another drop run.
        const std::unique_ptr<QObject> going = std::move(found->object);
        m_ended.erase(found);
    });
}

} // namespace tavik
