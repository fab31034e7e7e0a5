/*
 * Starts the fetches for a shown window or an activation in m_tasks. Catalogue refreshes pass
 * through refreshCatalogue(), which sets m_catalogueWaits when there is no session; signedIn()
 * later clears the flag and tries again. The session is read from the keychain each time, not
 * remembered.
 */
#include "app/StartUp.h"

#include "base/Text.h"

using namespace Qt::StringLiterals;

namespace tavik {

namespace {

// The catalogue's answer says whether the fetch worked; nobody here needs it.
Task<> refreshCatalogueTask(ServersCache* catalogue, std::stop_token stop)
{
    // The pointer is a parameter, so the coroutine's frame keeps its own copy and doesn't depend
    // on a lambda's captures.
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
    refreshCatalogue();
}

void StartUp::signedIn()
{
    // The flag stays set when the token is still missing, so a later call can use it.
    if (!m_catalogueWaits || !hasSession())
        return;
    m_catalogueWaits = false;
    refreshCatalogue();
}

void StartUp::becameActive()
{
    refreshCatalogue();
    // Told at once, before the refresh has run.
    if (hasSession())
        Q_EMIT m_services.notifications.refreshProfile();
}

bool StartUp::hasSession()
{
    const std::optional<QString> token = m_services.keychain.read(KeychainManager::kAuthToken);
    return token && !text::isBlank(*token);
}

void StartUp::refreshCatalogue()
{
    if (!hasSession()) {
        m_catalogueWaits = true;
        return;
    }
    m_tasks.spawn(u"catalogue refresh"_s,
        [this](std::stop_token stop) { return refreshCatalogueTask(&m_services.catalogue, stop); });
}

} // namespace tavik
