// An update as it arrives: the package file (its head, its manifest, its signature, its archive) and the archive
// unpacked into the staging folder. Whatever the file holds, the checks end in the package or in a refusal, and
// nothing an archive says lands outside the staging folder. The target signs packages of its own too, with a key
// made for the run, so that the input also reaches what only a signed manifest lets through.
#include "FuzzInput.h"
#include "system/BundleArchive.h"
#include "system/UpdatePackage.h"
#include "system/UpdateSignature.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdlib>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

struct Signer {
    Signer()
    {
        QFile file(keyFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(pair.privateKeyPem) != pair.privateKeyPem.size())
            fuzz::fail("the key file cannot be written");
    }

    QTemporaryDir folder;
    UpdateKeyPair pair = makeUpdateKeyPair();
    QString keyFile = folder.filePath(u"key.pem"_s);
    UpdatePublicKey key = *UpdatePublicKey::fromBase64(pair.publicKeyBase64);
};

QByteArray digestOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The package's head and manifest, signed, then the archive. With fitted, the manifest's size and digest are made
// those of the archive, so that the rest of the manifest decides.
QByteArray signedPackage(const Signer& signer, QByteArray manifest, const QByteArray& archive, bool fitted)
{
    if (fitted) {
        QJsonObject json = QJsonDocument::fromJson(manifest).object();
        json.insert(u"archiveSize"_s, archive.size());
        json.insert(u"archiveSha256"_s, QString::fromLatin1(digestOf(archive).toHex()));
        manifest = QJsonDocument(json).toJson(QJsonDocument::Compact);
    }
    QByteArray head = "TAVIKPKG";
    char length[4];
    qToBigEndian<quint32>(quint32(manifest.size()), length);
    head.append(length, 4).append(manifest);
    const Signed signature = signWithKeyFile(signer.keyFile, head);
    if (!signature.error.isEmpty())
        fuzz::fail("the package cannot be signed");
    return head + signature.signature + archive;
}

// Unpacks the archive into an empty folder and ends the run if anything landed beside it, or if a link inside it
// leads out of it.
void unpack(QIODevice& in, qint64 size)
{
    QTemporaryDir root;
    const QString stage = QDir(root.path()).filePath(u"stage"_s);
    if (!QDir().mkdir(stage))
        fuzz::fail("the staging folder cannot be made");
    Q_UNUSED(extractBundleArchive(in, size, stage));
    QDirIterator all(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QFileInfo entry(all.next());
        const QString path = entry.absoluteFilePath();
        if (path != stage && !path.startsWith(stage + u'/'))
            fuzz::fail("an archive wrote outside the staging folder");
        if (entry.isSymLink()) {
            const QString target = QDir::cleanPath(entry.symLinkTarget());
            if (target != stage && !target.startsWith(stage + u'/'))
                fuzz::fail("an archive left a link that leads out of the staging folder");
        }
    }
}

void check(const Signer& signer, const QByteArray& package)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"update.tavikpkg"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(package) != package.size())
        fuzz::fail("the package cannot be written");
    file.close();
    const PackageCheck checked
        = verifyUpdatePackage(path, QString::fromLatin1(digestOf(package).toHex()), signer.key, 1);
    if (checked.error)
        return;
    if (!file.open(QIODevice::ReadOnly) || !file.seek(checked.archiveOffset))
        fuzz::fail("the checked package cannot be read again");
    unpack(file, checked.manifest.archiveSize);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    static const Signer signer;

    fuzz::Input input(data, size);
    const int form = input.choice(4);
    const bool fitted = input.choice(2) == 1;
    switch (form) {
    case 0:
        // A package file as it was downloaded, whatever it holds.
        check(signer, input.rest());
        break;
    case 1: {
        // A manifest and an archive, signed by the key the build trusts.
        const QList<QByteArray> parts = input.sequence(2);
        check(signer, signedPackage(signer, parts.value(0), parts.value(1), fitted));
        break;
    }
    case 2: {
        // An archive on its own, as the staging unpacks it.
        QByteArray archive = input.rest();
        QBuffer buffer(&archive);
        buffer.open(QIODevice::ReadOnly);
        unpack(buffer, archive.size());
        break;
    }
    default:
        // The build's trusted key, as the setting gives it.
        Q_UNUSED(UpdatePublicKey::fromBase64(QString::fromUtf8(input.rest())));
        break;
    }
    return 0;
}
