#include "app/StartUp.h"

#include "models/KeychainManager.h"

using namespace Qt::StringLiterals;

namespace tavik {

namespace {

// The catalogue's answer says whether the fetch worked; nobody here needs it.
Task<> refreshCatalogue(ServersCache* catalogue, std::stop_token stop)
{
    co_await catalogue->refresh(stop);
}

} // namespace

StartUp::StartUp(Services services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{
    connect(&m_services.activity, &ApplicationActivity::didBecomeActive, this, &StartUp::becameActive);
}

void StartUp::windowShown()
{
    KeyStorage::removeLegacyFilesAtStartUp(m_services.group, m_services.preferences);
    m_tasks.spawn(u"server name translations"_s,
        [this](std::stop_token stop) { return m_services.displayNames.loadServerTranslationsIfNeeded(stop); });
    m_tasks.spawn(
        u"catalogue refresh"_s, [this](std::stop_token stop) { return refreshCatalogue(&m_services.catalogue, stop); });
}

void StartUp::becameActive()
{
    m_tasks.spawn(
        u"catalogue refresh"_s, [this](std::stop_token stop) { return refreshCatalogue(&m_services.catalogue, stop); });
    // Told at once, before the refresh has run.
    Q_EMIT m_services.notifications.refreshProfile();
}

} // namespace tavik
