// How Qt Network's failures read as URL errors. A description names the failure only: Qt's own error strings carry
// the whole address, query and all, so they are never used.
#pragma once

#include "platform/Http.h"

#include <QList>
#include <QNetworkReply>
#include <QSslError>

namespace tavik {

// How far a failed exchange had come. Qt reports most of what the kernel says about a connect (every kind of ICMP
// unreachable, a refusal by a local firewall) as one unknown network error, and a reset during the TLS handshake like
// one after the request; where the exchange stood tells them apart.
struct ExchangeProgress {
    // The address is https: a connection that ends before the request went out ended in its TLS handshake.
    bool secure = false;
    // The request went out whole; what fails after that has lost a connection that was made.
    bool requestSent = false;
};

// The URL error for a reply that ended with error, given how far it came and the certificate errors seen during its
// handshake.
URLError urlErrorFor(
    QNetworkReply::NetworkError error, ExchangeProgress progress, const QList<QSslError>& certificateErrors);
// An URL-domain error whose description is the plain text for its code.
Error httpFailure(URLError code);

} // namespace tavik
