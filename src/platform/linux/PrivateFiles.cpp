/*
 * Creates owner-only folders and files through the POSIX calls directly, so that the mode is given
 * at creation and nothing is briefly open to others. Both functions accept what exists already and
 * then narrow it.
 */
#include "platform/linux/PrivateFiles.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavik {

namespace {
constexpr mode_t folderMode = S_IRWXU;
constexpr mode_t fileMode = S_IRUSR | S_IWUSR;

bool isFolder(const QByteArray& path)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}
} // namespace

bool makePrivateFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    // For "/a/b/c" the loop makes "/a" and "/a/b", and the mkdir after it makes "/a/b/c"; the
    // search starts at 1 to skip the root's slash. Parents that exist keep their mode.
    const QByteArray native = QFile::encodeName(path);
    // Each missing folder on the way is made private from the start, as the base-directory rules ask.
    for (qsizetype slash = native.indexOf('/', 1); slash != -1; slash = native.indexOf('/', slash + 1)) {
        const QByteArray parent = native.left(slash);
        if (::mkdir(parent.constData(), folderMode) != 0 && errno != EEXIST)
            return false;
    }
    if (::mkdir(native.constData(), folderMode) != 0 && errno != EEXIST)
        return false;
    // EEXIST is also what mkdir gives when a plain file has the name, hence the folder check.
    return isFolder(native) && ::chmod(native.constData(), folderMode) == 0;
}

bool makePrivateFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // Existing content stays, as nothing truncates it, and a symbolic link as the last part of the
    // path makes the open fail.
    const int descriptor = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, fileMode);
    if (descriptor < 0)
        return false;
    // The mode given to open() applies only to a new file; this narrows an existing one, through
    // the descriptor already held.
    const bool narrowed = ::fchmod(descriptor, fileMode) == 0;
    ::close(descriptor);
    return narrowed;
}

} // namespace tavik
