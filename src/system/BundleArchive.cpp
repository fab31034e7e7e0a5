/*
 * Writes and reads ustar archives in blocks of 512 bytes. TarWriter sends every entry to its
 * output as a header, the body if there is one, and zero padding; it keeps no list of entries, so
 * finish has to be the last call. Extraction walks the same layout in one forward pass: run reads
 * a header, entry checks it and has its name admitted, and a file's body goes straight to disk.
 * Links are only collected on the way and made at the end block. m_left bounds what a header may
 * claim.
 */
#include "system/BundleArchive.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 block = 512;
constexpr int nameLength = 100;
constexpr int prefixLength = 155;
constexpr int permissionBits = 0777;

struct Field {
    int offset;
    int length;
};
constexpr Field nameField {0, 100};
constexpr Field modeField {100, 8};
constexpr Field uidField {108, 8};
constexpr Field gidField {116, 8};
constexpr Field sizeField {124, 12};
constexpr Field mtimeField {136, 12};
constexpr Field checksumField {148, 8};
constexpr int typeOffset = 156;
constexpr Field linkField {157, 100};
constexpr Field magicField {257, 6};
constexpr Field versionField {263, 2};
constexpr Field prefixField {345, 155};

// Copies no terminator: the header starts out all zeros, so a shorter text is followed by NULs. A
// name of exactly 100 bytes fills its field with none, and text then takes the whole field.
void putText(QByteArray& header, Field field, const QByteArray& text)
{
    std::memcpy(header.data() + field.offset, text.constData(), size_t(std::min<qsizetype>(text.size(), field.length)));
}

// In the 12-byte size field a size of 1000 becomes 00000001750: eleven octal digits, with the
// twelfth byte left as the NUL the header was filled with.
void putOctal(QByteArray& header, Field field, qint64 value)
{
    // Digits right-aligned with zeros, and a NUL at the end.
    putText(header, field, QByteArray::number(value, 8).rightJustified(field.length - 1, '0'));
}

QByteArray text(const QByteArray& header, Field field)
{
    const QByteArray raw = header.mid(field.offset, field.length);
    const qsizetype end = raw.indexOf('\0');
    return end < 0 ? raw : raw.left(end);
}

std::optional<qint64> octal(const QByteArray& header, Field field)
{
    // A blank field counts as zero, while a digit outside octal, such as 8, gives no value. A
    // blank checksum still cannot pass, since the real sum is at least 256.
    const QByteArray digits = text(header, field).trimmed();
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, 8);
    return ok && value >= 0 ? std::optional(value) : std::nullopt;
}

// The checksum field counts as eight spaces, 8 * 32 = 256, whatever it holds, so the same sum
// comes out before the field is filled in and after. Bytes are added unsigned, or a UTF-8 name
// would lower the sum where char is signed.
qint64 checksum(const QByteArray& header)
{
    qint64 sum = 0;
    for (qsizetype i = 0; i < header.size(); ++i) {
        const bool inField = i >= checksumField.offset && i < checksumField.offset + checksumField.length;
        sum += inField ? ' ' : static_cast<unsigned char>(header[i]);
    }
    return sum;
}

// A name of plain components: none empty, none "." or "..", nothing absolute.
bool isPlainRelative(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(QChar(0)))
        return false;
    const QStringList parts = name.split(u'/');
    return std::ranges::none_of(
        parts, [](const QString& part) { return part.isEmpty() || part == u"."_s || part == u".."_s; });
}

UpdateError unsafe(const QString& name, const QString& why)
{
    return {UpdateFailure::unsafeEntry, why + u": "_s + name};
}

UpdateError writeFailure(const QString& path, const QString& why)
{
    return {UpdateFailure::writeFailed, why + u": "_s + path};
}

} // namespace

TarWriter::TarWriter(QIODevice& out)
    : m_out(out)
{
}

bool TarWriter::header(const QString& name, char type, qint64 size, int mode, const QString& link)
{
    QByteArray encoded = name.toUtf8();
    QByteArray prefix;
    if (encoded.size() > nameLength) {
        // The long name is split at a slash into the prefix and the name.
        const qsizetype slash = encoded.lastIndexOf('/', prefixLength);
        // Searching backwards from byte 155 keeps the prefix within its field and leaves the
        // shortest possible rest. A 180-byte name with slashes at 60 and 120 splits into 120 and
        // 59 bytes; a 120-byte name whose only slash is at 10 leaves 109 and is refused. The
        // reader puts the dropped slash back.
        if (slash <= 0 || encoded.size() - slash - 1 > nameLength)
            return false;
        prefix = encoded.left(slash);
        encoded = encoded.mid(slash + 1);
    }
    const QByteArray target = link.toUtf8();
    if (target.size() > linkField.length)
        return false;
    QByteArray header(block, '\0');
    putText(header, nameField, encoded);
    putOctal(header, modeField, mode & permissionBits);
    putOctal(header, uidField, 0);
    putOctal(header, gidField, 0);
    putOctal(header, sizeField, size);
    putOctal(header, mtimeField, 0);
    header[typeOffset] = type;
    putText(header, linkField, target);
    putText(header, magicField, QByteArrayLiteral("ustar"));
    putText(header, versionField, QByteArrayLiteral("00"));
    putText(header, prefixField, prefix);
    // Comes after the other fields, because the sum covers them all. The length 2 is given since
    // the NUL would otherwise end the literal.
    const QByteArray sum = QByteArray::number(checksum(header), 8).rightJustified(6, '0') + QByteArray("\0 ", 2);
    putText(header, checksumField, sum);
    return m_out.write(header) == block;
}

bool TarWriter::pad(qint64 size)
{
    // The outer remainder turns a full block into none: 700 bytes need 512 - 188 = 324 of padding,
    // 1024 need 512 % 512 = 0.
    const qint64 rest = (block - size % block) % block;
    return rest == 0 || m_out.write(QByteArray(rest, '\0')) == rest;
}

bool TarWriter::addFile(const QString& name, QIODevice& content, qint64 size, int mode)
{
    if (!header(name, '0', size, mode, {}))
        return false;
    // The header has already promised size bytes, so a content that ends early gives false, and a
    // longer one is read only up to size.
    qint64 left = size;
    while (left > 0) {
        const QByteArray chunk = content.read(std::min<qint64>(left, qint64(1) << 20));
        if (chunk.isEmpty() || m_out.write(chunk) != chunk.size())
            return false;
        left -= chunk.size();
    }
    return pad(size);
}

bool TarWriter::addFile(const QString& name, const QByteArray& content, int mode)
{
    if (!header(name, '0', content.size(), mode, {}) || m_out.write(content) != content.size())
        return false;
    return pad(content.size());
}

bool TarWriter::addDirectory(const QString& name, int mode)
{
    return header(name, '5', 0, mode, {});
}

bool TarWriter::addSymlink(const QString& name, const QString& target)
{
    return header(name, '2', 0, 0777, target);
}

bool TarWriter::finish()
{
    return m_out.write(QByteArray(2 * block, '\0')) == 2 * block;
}

namespace {

class Extraction {
public:
    Extraction(QIODevice& in, qint64 size, const QString& folder)
        : m_in(in)
        , m_left(size)
        , m_folder(folder)
    {
    }

    std::optional<UpdateError> run()
    {
        if (!QDir(m_folder).isEmpty())
            return writeFailure(m_folder, u"the staging folder is not empty"_s);
        while (m_left >= block) {
            const QByteArray header = m_in.read(block);
            m_left -= block;
            if (header.size() != block)
                return UpdateError {UpdateFailure::malformedPackage, u"the archive ends inside a header"_s};
            // One zero block is taken as the end, tested before entry because its checksum would
            // fail there. Running out of blocks without it is an error, so the links of a cut
            // archive are never made.
            if (header.count('\0') == block)
                return createLinks();
            if (std::optional<UpdateError> failed = entry(header))
                return failed;
        }
        return UpdateError {UpdateFailure::malformedPackage, u"the archive has no end"_s};
    }

private:
    struct Link {
        QString name;
        QString target;
    };

    // The order matters: the other fields are not used until checksum and magic agree, and admit
    // runs before the switch, so a refused name has touched no disk.
    std::optional<UpdateError> entry(const QByteArray& header)
    {
        const std::optional<qint64> sum = octal(header, checksumField);
        if (!sum || *sum != checksum(header) || text(header, magicField) != "ustar")
            return UpdateError {UpdateFailure::malformedPackage, u"a header's checksum or magic is wrong"_s};
        const QByteArray prefix = text(header, prefixField);
        const QString name
            = QString::fromUtf8(prefix.isEmpty() ? text(header, nameField) : prefix + '/' + text(header, nameField));
        const std::optional<qint64> mode = octal(header, modeField);
        const std::optional<qint64> size = octal(header, sizeField);
        if (!mode || !size || *size > m_left)
            return UpdateError {UpdateFailure::malformedPackage, u"an entry's size is wrong: "_s + name};
        if (std::optional<UpdateError> refused = admit(name))
            return refused;
        const char type = header[typeOffset];
        switch (type) {
        case '0':
        case '\0':
            return file(name, *size, int(*mode));
        case '5':
            if (*size != 0)
                return UpdateError {UpdateFailure::malformedPackage, u"a folder with a body: "_s + name};
            // Succeeds as well when a file below the folder has already made it. The header's mode
            // is not applied to folders.
            if (!QDir().mkpath(path(name)))
                return writeFailure(name, u"the folder cannot be made"_s);
            return std::nullopt;
        case '2':
            return link(name, QString::fromUtf8(text(header, linkField)), *size);
        default:
            return unsafe(name, u"an entry of a kind the bundle never holds"_s);
        }
    }

    // The name is plain, new, and lies below no link of the archive; links come last, so nothing is written
    // through one.
    std::optional<UpdateError> admit(const QString& name)
    {
        // lib and lib/ are the same name here, so the second counts as given twice.
        QString normalized = name;
        if (normalized.endsWith(u'/'))
            normalized.chop(1);
        if (!isPlainRelative(normalized))
            return unsafe(name, u"a name that is absolute or climbs"_s);
        if (m_names.contains(normalized))
            return unsafe(name, u"a name given twice"_s);
        // The slash in the comparison lets library through beside a link named lib, and refuses
        // lib/a.
        for (const Link& link : m_links)
            if (normalized.startsWith(link.name + u'/'))
                return unsafe(name, u"an entry below a link"_s);
        m_names.insert(normalized);
        return std::nullopt;
    }

    QString path(const QString& name) const { return m_folder + u'/' + name; }

    // Writes the body in chunks of up to 1 MiB, so memory use does not grow with the file. Group
    // and others lose the write bit, 0777 becoming 0755, and the process's umask may take more.
    std::optional<UpdateError> file(const QString& name, qint64 size, int mode)
    {
        const QString target = path(name);
        if (!QDir().mkpath(QFileInfo(target).path()))
            return writeFailure(name, u"the folder cannot be made"_s);
        // Never through an existing file or link: the name is new, and O_EXCL with O_NOFOLLOW says so again.
        const int descriptor = ::open(QFile::encodeName(target).constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode & permissionBits & ~022));
        if (descriptor < 0)
            return writeFailure(name, QString::fromLocal8Bit(std::strerror(errno)));
        QFile out;
        // Until QFile has taken the descriptor it has to be closed by hand; afterwards
        // AutoCloseHandle closes it on every return.
        if (!out.open(descriptor, QIODevice::WriteOnly, QFile::AutoCloseHandle)) {
            ::close(descriptor);
            return writeFailure(name, out.errorString());
        }
        qint64 left = size;
        while (left > 0) {
            const QByteArray chunk = m_in.read(std::min<qint64>(left, qint64(1) << 20));
            if (chunk.isEmpty())
                return UpdateError {UpdateFailure::malformedPackage, u"the archive ends inside a file: "_s + name};
            if (out.write(chunk) != chunk.size())
                return writeFailure(name, out.errorString());
            left -= chunk.size();
        }
        // flush hands QFile's own buffer to the system first; fsync alone would miss what is still
        // in it.
        if (!out.flush() || ::fsync(out.handle()) != 0)
            return writeFailure(name, out.errorString());
        m_left -= size;
        return skipPadding(size);
    }

    std::optional<UpdateError> link(const QString& name, const QString& target, qint64 size)
    {
        if (size != 0)
            return UpdateError {UpdateFailure::malformedPackage, u"a link with a body: "_s + name};
        // Only down the bundle's own folders: no absolute target and no "..", so that no chain of links leaves it.
        if (!isPlainRelative(target))
            return unsafe(name, u"a link out of the bundle"_s);
        // The other half of admit's check: with lib/a already there, a link named lib would need
        // the folder's place. The link's own name is in m_names by now, but the added slash keeps
        // it from matching itself.
        for (const QString& known : std::as_const(m_names))
            if (known.startsWith(name + u'/'))
                return unsafe(name, u"a link over a folder of the archive"_s);
        m_links.append({name, target});
        return std::nullopt;
    }

    std::optional<UpdateError> createLinks()
    {
        // The files are all written by now. symlink does not replace what exists, and a failure
        // leaves the links made so far.
        for (const Link& link : std::as_const(m_links)) {
            const QString at = path(link.name);
            if (!QDir().mkpath(QFileInfo(at).path())
                || ::symlink(QFile::encodeName(link.target).constData(), QFile::encodeName(at).constData()) != 0)
                return writeFailure(link.name, QString::fromLocal8Bit(std::strerror(errno)));
        }
        return std::nullopt;
    }

    std::optional<UpdateError> skipPadding(qint64 size)
    {
        const qint64 rest = (block - size % block) % block;
        if (rest > m_left || m_in.read(rest).size() != rest)
            return UpdateError {UpdateFailure::malformedPackage, u"the archive ends inside its padding"_s};
        m_left -= rest;
        return std::nullopt;
    }

    QIODevice& m_in;
    qint64 m_left;
    QString m_folder;
    QSet<QString> m_names;
    QList<Link> m_links;
};

} // namespace

std::optional<UpdateError> extractBundleArchive(QIODevice& in, qint64 size, const QString& folder)
{
    return Extraction(in, size, folder).run();
}

} // namespace tavik
