/*
 * Chooses what the support section shows from two flags of the remote configuration. Nothing is
 * cached: a change of either flag emits screenChanged, and screen works the answer out again.
 */
#include "screens/support/SupportTabModel.h"

namespace tavik {

using namespace Qt::StringLiterals;

SupportTabModel::SupportTabModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    RemoteAppConfigStore& config = m_services.remoteConfig;
    connect(&config, &RemoteAppConfigStore::hasResolvedChanged, this, &SupportTabModel::screenChanged);
    connect(&config, &RemoteAppConfigStore::supportChatEnabledChanged, this, &SupportTabModel::screenChanged);
}

SupportTabModel::Screen SupportTabModel::screen() const
{
    if (!m_services.remoteConfig.hasResolved())
        return Loading;
    return m_services.remoteConfig.supportChatEnabled() ? Chat : Unavailable;
}

void SupportTabModel::appeared()
{
    // A refresh left from an earlier showing is cancelled before the new one starts.
    m_refresh.cancelAll();
    m_refresh.spawn(
        u"support configuration"_s, [this](std::stop_token stop) { return m_services.remoteConfig.refresh(stop); });
}

void SupportTabModel::disappeared()
{
    // Leaving the section asks a refresh still under way to stop.
    m_refresh.cancelAll();
}

void SupportTabModel::openSupportBot()
{
    m_services.urlOpener.open(m_services.supportBotLink);
}

} // namespace tavik
