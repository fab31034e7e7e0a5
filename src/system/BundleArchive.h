// The bundle's files as a POSIX tar archive (ustar): regular files, folders and relative links, nothing else. The
// writer is the packager's; the reader unpacks into an empty staging folder and refuses, before it writes the entry,
// anything that could land outside it: an absolute name, a "..", a link that is absolute or climbs, an entry below a
// link, a name given twice, a device or a hard link. Permissions keep only the read, write and execute bits.
#pragma once

#include "system/UpdateFailure.h"

#include <QIODevice>
#include <QString>

#include <optional>

namespace tavik {

class TarWriter {
public:
    explicit TarWriter(QIODevice& out);

    // Each false when the output refused to take it. The names are written as given: the packager gives sound ones,
    // and a test may give any.
    bool addFile(const QString& name, QIODevice& content, qint64 size, int mode);
    bool addFile(const QString& name, const QByteArray& content, int mode);
    bool addDirectory(const QString& name, int mode = 0755);
    bool addSymlink(const QString& name, const QString& target);
    // The two empty blocks that end an archive.
    bool finish();

private:
    bool header(const QString& name, char type, qint64 size, int mode, const QString& link);
    bool pad(qint64 size);

    QIODevice& m_out;
};

// Unpacks exactly size bytes of in, from where it stands, into the folder, which must exist and be empty. On a
// refusal or a write that fails, the folder is left for the caller to remove.
std::optional<UpdateError> extractBundleArchive(QIODevice& in, qint64 size, const QString& folder);

} // namespace tavik
