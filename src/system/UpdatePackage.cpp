/*
 * Writes the signed update file and checks it again, with both sides sharing one head layout, so a
 * change to the head on one side needs the same change on the other. The writer hashes the archive
 * first, because its digest goes into the manifest that is signed, and then streams the archive
 * behind the signature. The checker stops at the first check that fails and takes no field from
 * the manifest until the signature over it has verified. Archives pass through in pieces of at
 * most 1 MiB.
 */
#include "system/UpdatePackage.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

const QByteArray magic = QByteArrayLiteral("TAVIKPKG");
constexpr qsizetype lengthSize = 4;
// In bytes, 65536. It bounds a length that is read before the signature has been checked.
constexpr quint32 maximumManifest = 64 * 1024;

UpdateError refused(UpdateFailure kind, QString detail)
{
    return {kind, std::move(detail)};
}

// The digest of the next size bytes of the device; nothing when it ends first.
std::optional<QByteArray> sha256Of(QIODevice& device, qint64 size)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 left = size;
    while (left > 0) {
        // Capping the read at what is left keeps the hash from running past size: with 2.5 MiB to
        // go, the last read asks for at most 0.5 MiB.
        const QByteArray chunk = device.read(std::min<qint64>(left, qint64(1) << 20));
        // An empty read means the end or a read error; without this return the loop would never
        // finish.
        if (chunk.isEmpty())
            return std::nullopt;
        hash.addData(chunk);
        left -= chunk.size();
    }
    return hash.result();
}

PackageCheck failed(UpdateError error)
{
    return {std::move(error), {}, 0};
}

} // namespace

std::optional<QString> writeUpdatePackage(
    QIODevice& out, const QString& version, qint64 build, QIODevice& archive, const QString& privateKeyPemFile)
{
    // The archive counts from the device's current position: at 512 of 2048 bytes, 1536 are
    // packed.
    const qint64 start = archive.pos();
    const qint64 size = archive.size() - start;
    const std::optional<QByteArray> digest = sha256Of(archive, size);
    // Hashing left the device at its end, so it goes back for the copy below.
    if (!digest || !archive.seek(start))
        return u"the archive cannot be read"_s;
    const QByteArray manifest
        = QJsonDocument(QJsonObject {{u"format"_s, 1}, {u"version"_s, version}, {u"build"_s, build},
                            {u"archiveSize"_s, size}, {u"archiveSha256"_s, QString::fromLatin1(digest->toHex())}})
              .toJson(QJsonDocument::Compact);
    QByteArray head = magic;
    // Four placeholder bytes, overwritten in place by the next line; a manifest of 300 bytes gives
    // 00 00 01 2C.
    head.append(QByteArray(lengthSize, '\0'));
    qToBigEndian(quint32(manifest.size()), head.data() + magic.size());
    head.append(manifest);
    // Signed before the first write, so a key that cannot sign leaves the output untouched.
    const Signed signature = signWithKeyFile(privateKeyPemFile, head);
    if (!signature.error.isEmpty())
        return signature.error;
    if (out.write(head) != head.size() || out.write(signature.signature) != signature.signature.size())
        return out.errorString();
    // Copies exactly the size that the manifest states; an archive that ends sooner is an error.
    qint64 left = size;
    while (left > 0) {
        const QByteArray chunk = archive.read(std::min<qint64>(left, qint64(1) << 20));
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return u"the archive cannot be copied: "_s + out.errorString();
        left -= chunk.size();
    }
    return std::nullopt;
}

PackageCheck verifyUpdatePackage(
    const QString& path, const QString& expectedSha256, const UpdatePublicKey& key, qint64 runningBuild)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(refused(UpdateFailure::downloadFailed, file.errorString()));
    const std::optional<QByteArray> whole = sha256Of(file, file.size());
    // Hex digits match in either case, and an empty expected digest matches nothing.
    if (!whole || QString::fromLatin1(whole->toHex()).compare(expectedSha256.trimmed(), Qt::CaseInsensitive) != 0)
        return failed(refused(UpdateFailure::digestMismatch, u"the file is not the one the service named"_s));

    if (!file.seek(0))
        return failed(refused(UpdateFailure::malformedPackage, file.errorString()));
    QByteArray head = file.read(magic.size() + lengthSize);
    if (head.size() != magic.size() + lengthSize || !head.startsWith(magic))
        return failed(refused(UpdateFailure::malformedPackage, u"not an update package"_s));
    const quint32 length = qFromBigEndian<quint32>(head.constData() + magic.size());
    if (length == 0 || length > maximumManifest)
        return failed(refused(UpdateFailure::malformedPackage, u"the manifest's length is wrong"_s));
    // A read near the end of the file may return fewer bytes than asked, so both sizes are
    // compared before use.
    const QByteArray manifestBytes = file.read(length);
    const QByteArray signature = file.read(ed25519SignatureSize);
    if (manifestBytes.size() != qsizetype(length) || signature.size() != ed25519SignatureSize)
        return failed(refused(UpdateFailure::malformedPackage, u"the package ends inside its head"_s));
    // The head is now byte for byte what the writer signed: magic, length, manifest.
    head.append(manifestBytes);
    if (!key.verifies(head, signature))
        return failed(refused(UpdateFailure::badSignature, u"the signature does not verify"_s));

    // Signed, so the packager's own words from here on; still read as strictly as anything from outside.
    const QJsonObject json = QJsonDocument::fromJson(manifestBytes).object();
    // Missing or mistyped numbers become -1 and a missing digest becomes empty, which the next
    // check refuses.
    UpdateManifest manifest {json.value(u"version"_s).toString(), json.value(u"build"_s).toInteger(-1),
        json.value(u"archiveSize"_s).toInteger(-1),
        QByteArray::fromHex(json.value(u"archiveSha256"_s).toString().toLatin1())};
    if (json.value(u"format"_s).toInteger() != 1 || manifest.build < 0 || manifest.archiveSize < 0
        || manifest.archiveSha256.size() != 32)
        return failed(refused(UpdateFailure::malformedPackage, u"the manifest is incomplete"_s));
    // An equal build is refused too: 42 does not replace 42.
    if (manifest.build <= runningBuild)
        return failed(refused(UpdateFailure::notNewer,
            u"build %1 is not newer than the running %2"_s.arg(manifest.build).arg(runningBuild)));
    // The three reads end at the archive's first byte; with a manifest of 200 bytes that is 12 +
    // 200 + 64 = 276.
    const qint64 offset = file.pos();
    if (file.size() - offset != manifest.archiveSize)
        return failed(refused(UpdateFailure::malformedPackage, u"the archive's size is wrong"_s));
    // Hashes from the current position, which is still the offset. A read that ends early gives no
    // digest, which compares unequal and is refused as well.
    if (sha256Of(file, manifest.archiveSize) != manifest.archiveSha256)
        return failed(refused(UpdateFailure::malformedPackage, u"the archive's digest is wrong"_s));
    return PackageCheck {std::nullopt, manifest, offset};
}

} // namespace tavik
