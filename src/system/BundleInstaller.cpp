/*
 * Unpacks a package into a hidden folder next to the bundle, then exchanges the two by name.
 * m_staging carries the state between the calls: stage sets it before it unpacks, swap needs it
 * set, and discard removes the folder and clears it. Since the destructor and each new stage
 * discard as well, a failure needs no cleanup from the caller.
 */
#include "system/BundleInstaller.h"

#include "system/BundleArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The staging folder's own entry reaches the disk before the exchange names it.
void syncFolder(const QString& folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

BundleInstaller::BundleInstaller(QString bundle)
    : m_bundle(std::move(bundle))
{
}

BundleInstaller::~BundleInstaller()
{
    discard();
}

// For /opt/tavik the prefix is /opt/.tavik.update-, which stage completes with random characters
// and removeLeftovers matches with a star.
QString BundleInstaller::stagingPrefix(const QString& bundle)
{
    const QFileInfo info(bundle);
    return info.path() + u"/."_s + info.fileName() + u".update-"_s;
}

std::optional<UpdateError> BundleInstaller::stage(const QString& packagePath, qint64 offset, qint64 size)
{
    discard();
    QTemporaryDir staging(stagingPrefix(m_bundle) + u"XXXXXX"_s);
    if (!staging.isValid())
        return UpdateError {
            UpdateFailure::writeFailed, u"no staging folder beside the bundle: "_s + staging.errorString()};
    // The folder has to outlive this call for swap. Its path is kept before the unpacking, so that
    // discard can find it after a failure.
    staging.setAutoRemove(false);
    m_staging = staging.path();
    QFile package(packagePath);
    if (!package.open(QIODevice::ReadOnly) || !package.seek(offset))
        return UpdateError {UpdateFailure::malformedPackage, package.errorString()};
    if (std::optional<UpdateError> failed = extractBundleArchive(package, size, m_staging))
        return failed;
    // exists follows a link and is false when its target is missing, so a dangling link needs the
    // second question.
    if (QFileInfo::exists(m_staging + u'/' + tunnelProgramName)
        || QFileInfo(m_staging + u'/' + tunnelProgramName).isSymLink())
        return UpdateError {UpdateFailure::replacesTunnelService, u"the archive holds the tunnel service's program"_s};
    const QFileInfo program(m_staging + u'/' + programName);
    if (program.isSymLink() || !program.isFile() || !program.isExecutable())
        return UpdateError {UpdateFailure::noProgram, u"the archive holds no program to start"_s};
    // QTemporaryDir makes its folder for the owner alone, 0700. The folder becomes the bundle, so
    // it is opened to 0755.
    if (!QFile::setPermissions(m_staging,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::ExeOther))
        return UpdateError {UpdateFailure::writeFailed, u"the staging folder's permissions cannot be set"_s};
    return std::nullopt;
}

std::optional<UpdateError> BundleInstaller::swap()
{
    if (m_staging.isEmpty())
        return UpdateError {UpdateFailure::swapFailed, u"nothing is staged"_s};
    const QString tunnel = m_bundle + u'/' + tunnelProgramName;
    if (QFileInfo(tunnel).isSymLink() || QFileInfo::exists(tunnel)) {
        // The same file, never a copy: a copy would be ours, not the administrator's.
        if (::link(QFile::encodeName(tunnel).constData(),
                QFile::encodeName(m_staging + u'/' + tunnelProgramName).constData())
            != 0)
            return UpdateError {
                UpdateFailure::swapFailed, u"the tunnel service's program cannot be kept: "_s + systemError()};
    }
    syncFolder(m_staging);
    // Both names must exist and lie on one file system. A failure leaves both where they were.
    if (::renameat2(AT_FDCWD, QFile::encodeName(m_staging).constData(), AT_FDCWD,
            QFile::encodeName(m_bundle).constData(), RENAME_EXCHANGE)
        != 0)
        return UpdateError {UpdateFailure::swapFailed, u"the bundles cannot be exchanged: "_s + systemError()};
    // Brings the exchange itself to disk before the old bundle's files are deleted.
    syncFolder(QFileInfo(m_bundle).path());
    // The staging folder now holds the old bundle; the running program goes on from its open file.
    discard();
    return std::nullopt;
}

void BundleInstaller::discard()
{
    if (m_staging.isEmpty())
        return;
    QDir(m_staging).removeRecursively();
    m_staging.clear();
}

void BundleInstaller::removeLeftovers(const QString& bundle)
{
    // Takes every folder with the prefix, also one that an update is still filling, so it belongs
    // before the first stage. Hidden is needed for the leading dot.
    const QFileInfo prefix(stagingPrefix(bundle));
    const QDir folder(prefix.path());
    for (const QString& name : folder.entryList(
             {prefix.fileName() + u"*"_s}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        QDir(folder.filePath(name)).removeRecursively();
}

} // namespace tavik
