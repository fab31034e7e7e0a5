// Certificates made at test time with the openssl command: an authority, a server certificate it issued for the
// given names (host names or addresses), and a self-signed one for the same names.
#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>

namespace tavik::test {

struct Identity {
    QSslCertificate certificate;
    QSslKey key;
};

struct Certificates {
    QSslCertificate authority;
    Identity issued;
    Identity selfSigned;
};

Certificates makeCertificates(const QStringList& names = {QStringLiteral("127.0.0.1")});

} // namespace tavik::test
