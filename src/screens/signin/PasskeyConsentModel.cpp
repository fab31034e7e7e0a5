#include "screens/signin/PasskeyConsentModel.h"

namespace tavik {

PasskeyConsentModel::PasskeyConsentModel(QObject* parent)
    : QObject(parent)
{
}

PasskeyConsentModel::~PasskeyConsentModel() = default;

Task<bool> PasskeyConsentModel::ask(Request request, std::stop_token stop)
{
    // A newer request takes the sheet; the one it replaces is declined.
    if (const auto older = m_pending)
        older->resolve(false);
    auto pending = std::make_shared<Eventually<bool>>();
    m_pending = pending;
    m_request = std::move(request);
    Q_EMIT requestChanged();
    std::optional<bool> agreed;
    try {
        agreed = co_await pending->wait(stop);
    } catch (...) {
        if (m_pending == pending) {
            m_pending.reset();
            Q_EMIT requestChanged();
        }
        throw;
    }
    if (m_pending == pending) {
        m_pending.reset();
        Q_EMIT requestChanged();
    }
    co_return *agreed;
}

void PasskeyConsentModel::answer(bool agreed)
{
    // The ceremony goes on from here and lets go of the request; it stays alive until the answer is given.
    if (const auto pending = m_pending)
        pending->resolve(agreed);
}

} // namespace tavik
