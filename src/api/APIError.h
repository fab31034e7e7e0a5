// Why a request to the service failed, in the terms the screens show. Validation and server errors carry the
// service's own message; the others show a fixed text.
#pragma once

#include "base/Error.h"

#include <QString>

#include <exception>
#include <optional>

namespace tavik {

class APIError : public std::exception {
public:
    enum class Kind {
        validationError,
        serverError,
        networkError,
        decodingError,
        invalidURL,
        unauthorized,
        forbidden,
        notFound,
        subscriptionExpired,
        rateLimitExceeded,
        noToken,
    };

    explicit APIError(Kind kind);
    static APIError validation(QString message);
    static APIError server(QString message);
    static APIError network(Error underlying);
    static APIError decoding(Error underlying);

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    const std::optional<Error>& underlying() const { return m_underlying; }

    // The text a person sees.
    QString errorDescription() const;
    const char* what() const noexcept override;

private:
    APIError(Kind kind, QString message, std::optional<Error> underlying);

    Kind m_kind;
    QString m_message;
    std::optional<Error> m_underlying;
    QByteArray m_what;
};

// How a console line names a failure: a service error by the text a person sees, an error of the system by its own
// description, anything else by its message. Never the bare kind code of what().
QString errorDescription(const std::exception& error);

} // namespace tavik
