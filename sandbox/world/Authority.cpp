/*
 * Makes a private certificate authority and a server certificate signed by it, by running the
 * openssl command step by step in one folder. The steps pass their results on as files there, so
 * their order matters: the authority's key and the server's request must exist before the signing,
 * and the authority's certificate before the trust folder is filled. A failure throws and leaves
 * the files made so far in place.
 */
#include "sandbox/world/Authority.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>

#include <stdexcept>

namespace tavik::sandbox {

using namespace Qt::StringLiterals;

namespace {

QByteArray openssl(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(u"openssl"_s, arguments);
    // A program that cannot be started or runs longer than 60 seconds also ends here, since
    // waitForFinished then returns false.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + process.readAllStandardError().toStdString());
    return process.readAllStandardOutput();
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

// The list of names must not be empty, as its first entry becomes the server certificate's common
// name.
Authority makeAuthority(const QString& folder, const QStringList& names)
{
    // Without -nodes, openssl would ask for a passphrase for each new key.
    const QStringList ecKey = {u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s};
    openssl(folder,
        QStringList {u"req"_s, u"-x509"_s} + ecKey
            + QStringList {u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.crt"_s, u"-days"_s, u"30"_s, u"-subj"_s,
                u"/CN=Tavik Sandbox Authority"_s, u"-addext"_s, u"basicConstraints=critical,CA:TRUE"_s, u"-addext"_s,
                u"keyUsage=critical,keyCertSign,cRLSign"_s});
    openssl(folder,
        QStringList {u"req"_s} + ecKey
            + QStringList {
                u"-keyout"_s, u"server.key"_s, u"-out"_s, u"server.csr"_s, u"-subj"_s, u"/CN="_s + names.first()});
    QByteArrayList alternatives;
    for (const QString& name : names)
        alternatives.append((QHostAddress(name).isNull() ? "DNS:" : "IP:") + name.toLatin1());
    writeFile(folder + u"/server.ext"_s,
        "subjectAltName=" + alternatives.join(',') + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    openssl(folder,
        {u"x509"_s, u"-req"_s, u"-in"_s, u"server.csr"_s, u"-CA"_s, u"ca.crt"_s, u"-CAkey"_s, u"ca.key"_s,
            u"-CAcreateserial"_s, u"-out"_s, u"server.crt"_s, u"-days"_s, u"30"_s, u"-extfile"_s, u"server.ext"_s});

    const QString trust = folder + u"/certs"_s;
    if (!QDir().mkpath(trust))
        throw std::runtime_error("cannot make the certificate folder");
    QFile authority(folder + u"/ca.crt"_s);
    if (!authority.open(QIODevice::ReadOnly))
        throw std::runtime_error("no authority certificate");
    const QByteArray pem = authority.readAll();
    writeFile(trust + u"/ca-certificates.crt"_s, pem);
    // OpenSSL finds an authority in a folder by its subject hash plus a number. The line end that
    // openssl prints must be trimmed, or it would become part of the file name.
    const QByteArray hash = openssl(folder, {u"x509"_s, u"-hash"_s, u"-noout"_s, u"-in"_s, u"ca.crt"_s}).trimmed();
    writeFile(trust + u'/' + QString::fromLatin1(hash) + u".0"_s, pem);
    return {folder + u"/ca.crt"_s, folder + u"/server.crt"_s, folder + u"/server.key"_s, trust};
}

} // namespace tavik::sandbox
