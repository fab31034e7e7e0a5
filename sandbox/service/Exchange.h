// One exchange with the stand-in service: the request as it arrived and the reply it gets. The server form turns
// HTTP into these and back; tests build them directly.
#pragma once

#include "base/Clock.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace tavik::sandbox {

using Header = std::pair<QByteArray, QByteArray>;

struct Request {
    QByteArray method = QByteArrayLiteral("GET");
    // Scheme, host, path and query; the host decides which of the service's faces answers.
    QUrl url;
    QList<Header> headers;
    QByteArray body;
    // The caller's address as the server saw it, when the server form knows it.
    QString remoteAddress;

    // The first header of that name, compared without regard to case.
    std::optional<QByteArray> header(QByteArrayView name) const;
};

struct Reply {
    int status = 200;
    QList<Header> headers;
    QByteArray body;
    // The server form holds the reply back this long on the service's clock before it answers.
    Duration delay {0};
    // The server form never answers at all; the caller's own time-out has to end the exchange.
    bool stalled = false;

    std::optional<QByteArray> header(QByteArrayView name) const;
};

} // namespace tavik::sandbox
