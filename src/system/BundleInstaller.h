// Puts a verified package in place of the installed bundle so that, whatever happens half-way, one whole version is
// installed: the archive is unpacked into a staging folder beside the bundle (on the same file system), the installed
// tunnel service's program is linked into it unchanged, and one atomic exchange of the two folders swaps them. A
// cut, a full disk or a kill before the exchange leaves the old bundle as it was and a staging folder that the next
// start removes; after it, the new bundle is whole and the old one waits in the staging folder to be removed.
//
// The tunnel service is installed by an administrator and is never replaced: an archive that holds its program is
// refused, and the installed program moves into the new bundle as the same file (same owner, mode and capabilities).
#pragma once

#include "system/UpdateFailure.h"

#include <QString>

#include <optional>

namespace tavik {

class BundleInstaller {
public:
    static inline const QString programName = QStringLiteral("tavik-vpn");
    static inline const QString tunnelProgramName = QStringLiteral("tavik-tunnel");

    // The bundle: the folder that holds the running program, links resolved.
    explicit BundleInstaller(QString bundle);
    ~BundleInstaller();
    BundleInstaller(const BundleInstaller&) = delete;
    BundleInstaller& operator=(const BundleInstaller&) = delete;

    // Unpacks size bytes of the package from offset into a fresh staging folder.
    std::optional<UpdateError> stage(const QString& packagePath, qint64 offset, qint64 size);
    // Swaps the staged bundle in; the old one is then removed.
    std::optional<UpdateError> swap();

    const QString& stagingFolder() const { return m_staging; }
    // Removes what a staged or swapped update left beside the bundle.
    void discard();

    // Staging folders of updates that a kill interrupted.
    static void removeLeftovers(const QString& bundle);

private:
    static QString stagingPrefix(const QString& bundle);

    QString m_bundle;
    QString m_staging;
};

} // namespace tavik
