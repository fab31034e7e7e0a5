// How Qt Network's failures read as URL errors. A description names the failure only: Qt's own error strings carry
// the whole address, query and all, so they are never used.
#pragma once

#include "platform/Http.h"

#include <QList>
#include <QNetworkReply>
#include <QSslError>

namespace tavik {

// The URL error for a reply that ended with error, given the certificate errors seen during its handshake.
URLError urlErrorFor(QNetworkReply::NetworkError error, const QList<QSslError>& certificateErrors);
// An URL-domain error whose description is the plain text for its code.
Error httpFailure(URLError code);

} // namespace tavik
