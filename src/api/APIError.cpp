#include "api/APIError.h"

#include "base/Localization.h"

namespace tavik {

using namespace Qt::StringLiterals;

APIError::APIError(Kind kind)
    : APIError(kind, {}, std::nullopt)
{
}

APIError::APIError(Kind kind, QString message, std::optional<Error> underlying)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_underlying(std::move(underlying))
{
    // What the console and the logs may see: the kind and the cause, never a request's address or credentials.
    QString text = u"APIError "_s + QString::number(int(m_kind));
    if (m_underlying)
        text += u": "_s + m_underlying->debugText();
    m_what = text.toUtf8();
}

APIError APIError::validation(QString message)
{
    return {Kind::validationError, std::move(message), std::nullopt};
}

APIError APIError::server(QString message)
{
    return {Kind::serverError, std::move(message), std::nullopt};
}

APIError APIError::network(Error underlying)
{
    return {Kind::networkError, {}, std::move(underlying)};
}

APIError APIError::decoding(Error underlying)
{
    return {Kind::decodingError, {}, std::move(underlying)};
}

QString APIError::errorDescription() const
{
    switch (m_kind) {
    case Kind::validationError:
        return m_message;
    case Kind::serverError:
        return m_message.isEmpty() ? localized("api.server_error") : m_message;
    case Kind::networkError:
        return localized("api.network_error").arg(m_underlying ? m_underlying->description() : QString());
    case Kind::decodingError:
        return localized("api.data_error");
    case Kind::invalidURL:
        return localized("api.invalid_url");
    case Kind::unauthorized:
    case Kind::noToken:
        return localized("api.auth_required");
    case Kind::forbidden:
        return localized("api.blocked");
    case Kind::notFound:
        return localized("api.not_found");
    case Kind::subscriptionExpired:
        return localized("api.sub_expired");
    case Kind::rateLimitExceeded:
        return localized("api.rate_limit");
    }
    return {};
}

const char* APIError::what() const noexcept
{
    return m_what.constData();
}

QString errorDescription(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const APIError*>(&error))
        return api->errorDescription();
    if (const auto* system = dynamic_cast<const Error*>(&error); system && !system->description().isEmpty())
        return system->description();
    return QString::fromUtf8(error.what());
}

} // namespace tavik
