/*
 * Builds throwaway certificates by running the openssl command in a temporary folder and reading
 * the results back through Qt. The authority comes first, because its key signs the server's
 * request; the self-signed certificate depends on neither. A failed command or an unreadable
 * server key or certificate ends in an exception, so a test does not go on with half a set.
 */
#include "support/TestCertificates.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace tavik::test {

using namespace Qt::StringLiterals;

namespace {

QByteArray alternativeNames(const QStringList& names)
{
    QByteArrayList entries;
    for (const QString& name : names)
        entries.append((QHostAddress(name).isNull() ? "DNS:" : "IP:") + name.toLatin1());
    return entries.join(',');
}

void openssl(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // Merged so that the exception's text includes what openssl writes to its error output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(u"openssl"_s, arguments);
    // The wait also fails when the program cannot be started or runs for over a minute.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + process.readAll().toStdString());
}

Identity load(const QString& folder, const QString& name)
{
    QFile key(folder + u"/"_s + name + u".key"_s);
    if (!key.open(QIODevice::ReadOnly))
        throw std::runtime_error("no key");
    // A missing or unreadable file gives an empty list, which the size check catches.
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(folder + u"/"_s + name + u".crt"_s);
    if (certificates.size() != 1)
        throw std::runtime_error("no certificate");
    return {certificates.first(), QSslKey(key.readAll(), QSsl::Ec)};
}

} // namespace

Certificates makeCertificates(const QStringList& names)
{
    QTemporaryDir folder;
    const QString path = folder.path();
    // Without -nodes openssl would want a passphrase for the key. The key type must match the
    // QSsl::Ec that load() passes.
    const QStringList ecKey = {u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s};
    openssl(path,
        QStringList {u"req"_s, u"-x509"_s} + ecKey
            + QStringList {u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.crt"_s, u"-days"_s, u"2"_s, u"-subj"_s,
                u"/CN=Loopback Test Authority"_s, u"-addext"_s, u"basicConstraints=critical,CA:TRUE"_s, u"-addext"_s,
                u"keyUsage=critical,keyCertSign,cRLSign"_s});
    // The first name becomes the subject, so the list must not be empty.
    openssl(path,
        QStringList {u"req"_s} + ecKey
            + QStringList {
                u"-keyout"_s, u"issued.key"_s, u"-out"_s, u"issued.csr"_s, u"-subj"_s, u"/CN="_s + names.first()});
    QFile extensions(path + u"/issued.ext"_s);
    if (!extensions.open(QIODevice::WriteOnly)
        || extensions.write("subjectAltName=" + alternativeNames(names)
               + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
            < 0)
        throw std::runtime_error("no extensions file");
    // Closing flushes the text to disk before openssl reads it.
    extensions.close();
    openssl(path,
        {u"x509"_s, u"-req"_s, u"-in"_s, u"issued.csr"_s, u"-CA"_s, u"ca.crt"_s, u"-CAkey"_s, u"ca.key"_s,
            u"-CAcreateserial"_s, u"-out"_s, u"issued.crt"_s, u"-days"_s, u"2"_s, u"-extfile"_s, u"issued.ext"_s});
    openssl(path,
        QStringList {u"req"_s, u"-x509"_s} + ecKey
            + QStringList {u"-keyout"_s, u"self.key"_s, u"-out"_s, u"self.crt"_s, u"-days"_s, u"2"_s, u"-subj"_s,
                u"/CN="_s + names.first(), u"-addext"_s,
                u"subjectAltName="_s + QString::fromLatin1(alternativeNames(names))});
    // Everything is read into memory here, before the temporary folder is deleted on return.
    return {QSslCertificate::fromPath(path + u"/ca.crt"_s).value(0), load(path, u"issued"_s), load(path, u"self"_s)};
}

} // namespace tavik::test
