// The sandbox's certificate authority, made afresh for each sandbox with the openssl command, and the one server
// certificate it issues for every name and address of the sandbox. The folder also holds a certificate folder in the
// layout that OpenSSL and Go look for, with this authority alone in it.
#pragma once

#include <QString>
#include <QStringList>

namespace tavik::sandbox {

struct Authority {
    QString certificate;
    QString serverCertificate;
    QString serverKey;
    // ca-certificates.crt and the authority under its subject hash.
    QString trustFolder;
};

// Throws std::runtime_error when openssl fails.
Authority makeAuthority(const QString& folder, const QStringList& names);

} // namespace tavik::sandbox
