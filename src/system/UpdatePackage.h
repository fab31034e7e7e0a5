// The file that an update comes as: a signed manifest, then the bundle's archive.
//
//     "TAVIKPKG"  u32 big-endian length L  manifest (L bytes of JSON)  Ed25519 signature (64 bytes)  archive
//
// The signature covers everything before it, so the manifest's build, size and digest of the archive are the
// packager's word. The manifest: {"format":1,"version":"1.0.0","build":42,"archiveSize":N,"archiveSha256":"…"}.
// A reader checks, in this order and before anything is unpacked: the digest of the whole file that the service
// named, the form, the signature, that the build is newer than the running one, and the archive's own digest.
#pragma once

#include "system/UpdateFailure.h"
#include "system/UpdateSignature.h"

#include <QIODevice>
#include <QString>

#include <optional>

namespace tavik {

struct UpdateManifest {
    QString version;
    qint64 build = 0;
    qint64 archiveSize = 0;
    QByteArray archiveSha256;
};

// The package written to out: the manifest signed with the key file, then the archive, which is read from archive.
// The error's text when the key cannot sign or the output refuses.
std::optional<QString> writeUpdatePackage(
    QIODevice& out, const QString& version, qint64 build, QIODevice& archive, const QString& privateKeyPemFile);

struct PackageCheck {
    // Set when the package is refused; the rest holds only when it is not.
    std::optional<UpdateError> error;
    UpdateManifest manifest;
    // Where the archive begins in the file.
    qint64 archiveOffset = 0;
};

// Every check of the package file, reading it twice at most and holding none of it in memory.
PackageCheck verifyUpdatePackage(
    const QString& path, const QString& expectedSha256, const UpdatePublicKey& key, qint64 runningBuild);

} // namespace tavik
