/*
 * Holds the selected tab and routes outside events to it. The sidebar writes through pick(), which
 * respects the active state, while notifications and the shell's own showing go through
 * selectTab(). Slower work, such as refreshing the configuration, loading the chat or opening the
 * server list after a pause, runs in m_tasks. The support chat is absent until followSupportChat()
 * supplies it.
 */
#include "app/ShellModel.h"

using namespace Qt::StringLiterals;

namespace tavik {

// Rows and tab numbers differ: the second row is Profile with tag 2, the third Support with tag 1.
// Select by tag, not by index.
const std::array<ShellModel::Section, 3> ShellModel::macSections {{
    {Home, "tab.home", u"TavikRabbitSymbolOn"_s, true},
    {Profile, "tab.profile", u"person.crop.circle"_s, false},
    {Support, "tab.support", u"message"_s, false},
}};

ShellModel::ShellModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{
    Notifications& notifications = m_services.notifications;
    connect(&notifications, &Notifications::showServerList, this, &ShellModel::serveServerListRequest);
    connect(&notifications, &Notifications::supportReplyOpenRequested, this, [this] { selectTab(Support); });
    connect(&notifications, &Notifications::switchToProfile, this, [this] { selectTab(Profile); });
    connect(&m_services.activity, &ApplicationActivity::didBecomeActive, this, &ShellModel::becameActive);
}

QVariantList ShellModel::sections() const
{
    QVariantList sections;
    for (const Section& section : macSections)
        sections.append(QVariantMap {{u"tag"_s, section.tag}, {u"titleKey"_s, QString::fromLatin1(section.titleKey)},
            {u"symbol"_s, section.symbol}, {u"isAssetSymbol"_s, section.isAssetSymbol}});
    return sections;
}

void ShellModel::pick(int tab)
{
    // With Home selected, pick(2) in the background turns back into 0 and returns below without a
    // signal.
    if (m_services.activity.isActive()) {
        m_lastActiveTab = tab;
    } else if (tab != m_lastActiveTab) {
        // A selection that changed while the window was in the background is undone.
        tab = m_lastActiveTab;
    }
    if (tab == m_selectedTab)
        return;
    m_selectedTab = tab;
    Q_EMIT selectedTabChanged();
}

void ShellModel::selectTab(int tab)
{
    // Recorded even in the background; otherwise the next inactive pick() would go back to the tab
    // before this one.
    m_lastActiveTab = tab;
    if (tab == m_selectedTab)
        return;
    m_selectedTab = tab;
    Q_EMIT selectedTabChanged();
}

void ShellModel::appeared()
{
    // Every sign-in opens on the connection screen.
    selectTab(Home);
    if (m_services.serverListRequest.pending)
        serveServerListRequest();
    // NOLINTNEXTLINE(cppcoreguidelines-avoid-capturing-lambda-coroutines): the scope keeps it alive.
    m_tasks.spawn(u"remote configuration"_s, [this](std::stop_token stop) -> Task<> {
        co_await m_services.remoteConfig.refresh(stop);
        // Tested after the wait, because the refresh can change the chat setting and the task may
        // have been stopped meanwhile.
        if (m_supportChat && m_services.remoteConfig.supportChatEnabled() && !stop.stop_requested())
            co_await m_supportChat->loadMessages(true, stop);
    });
}

void ShellModel::followSupportChat(SupportChatStore& store)
{
    // Not owned: the store must stay alive while this pointer and the tasks can use it.
    m_supportChat = &store;
    connect(&store, &SupportChatStore::unreadChanged, this, &ShellModel::supportUnreadChanged);
    connect(&m_services.notifications, &Notifications::supportReplyReceived, this, &ShellModel::reloadSupportChat);
    Q_EMIT supportUnreadChanged();
}

void ShellModel::reloadSupportChat()
{
    if (m_supportChat)
        m_tasks.spawn(
            u"support chat"_s, [this](std::stop_token stop) { return m_supportChat->loadMessages(true, stop); });
}

void ShellModel::serveServerListRequest()
{
    // Cleared first, so the next appeared() doesn't serve the same request again.
    m_services.serverListRequest.pending = false;
    selectTab(Home);
    // The connection screen needs a moment to be on screen before it can open its list.
    m_tasks.spawn(u"server list request"_s, [this](std::stop_token stop) { return openServerListSoon(stop); });
}

Task<> ShellModel::openServerListSoon(std::stop_token stop)
{
    co_await m_services.clock.sleepUnlessStopped(serverListDelay, stop);
    Q_EMIT m_services.notifications.openServerList();
}

void ShellModel::becameActive()
{
    // With the chat off no load follows, so the badge is cleared here.
    if (!m_services.remoteConfig.supportChatEnabled())
        m_services.userNotifications.setBadgeCount(0);
    else
        reloadSupportChat();
}

} // namespace tavik
