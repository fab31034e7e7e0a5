/*
 * Loads the chat's pictures and documents by id and marks each id as loading while its work runs.
 * A picture goes from memory to the cache file to the service, and bytes that decode are written
 * back to the cache file; a document is downloaded and written each time. Both paths note
 * m_account at the start and compare it after waiting, because forget may have moved it on
 * meanwhile and cleared the memory and the loading marks. Views learn of progress from the changed
 * signal and then ask cachedImage and isLoading again.
 */
#include "screens/support/SupportAttachments.h"

#include "models/LogStore.h"
#include "screens/support/ImageCoding.h"
#include "screens/support/OffThread.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

// mkpath also succeeds for a folder that exists, so its permissions are set anew on every call. An
// empty path gives false, which callers use to skip writing.
bool makeOwnFolder(const QString& path)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        return false;
    // The execute bit is what lets the owner enter a folder; read and write alone would not let
    // files in it be opened.
    return QFile::setPermissions(path, ownerOnly | QFile::ExeOwner);
}

// Writes the bytes in one piece, readable and writable by the user alone and by nobody as a program. A link that
// stands where the file goes is replaced, not followed.
bool writePrivately(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Permissions are narrowed before the first byte is written, so the content is never in a file
    // with wider ones. On failure the write is cancelled and the target stays as it was.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly)) {
        file.cancelWriting();
        return false;
    }
    file.write(bytes);
    // A failed write above shows up here, since commit returns false after one.
    return file.commit();
}

} // namespace

SupportAttachments::Folders SupportAttachments::defaultFolders()
{
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const std::optional<QString> exports = privateExportFolder();
    // A location that cannot be found becomes an empty path, which the rest of the class takes as
    // "no folder": nothing is read from it, written to it or deleted.
    return {
        .images = caches.isEmpty() ? QString() : QDir(caches).filePath(u"tavik/support-attachments"_s),
        .documents = exports ? QDir(*exports).filePath(u"support"_s) : QString(),
    };
}

SupportAttachments::SupportAttachments(APIClient& api, Notifications& notifications, Folders folders, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_folders(std::move(folders))
{
    connect(&notifications, &Notifications::userLoggedOut, this, &SupportAttachments::forget);
}

std::optional<QImage> SupportAttachments::cachedImage(qint64 id) const
{
    const QImage* image = m_memory.object(id);
    // Returns a copy because the cache owns the object behind the pointer and may delete it at a
    // later insert. QImage shares its pixels, so the copy is cheap.
    return image ? std::optional(*image) : std::nullopt;
}

QString SupportAttachments::cacheFile(qint64 id) const
{
    return m_folders.images.isEmpty() ? QString() : QDir(m_folders.images).filePath(QString::number(id));
}

void SupportAttachments::keep(qint64 id, const QImage& image)
{
    // The cache takes ownership, and the cost is the size of the decoded pixels. A 4000 by 3000
    // picture at 4 bytes a pixel costs 48,000,000 of the 67,108,864 allowed, so a second one
    // pushes the first out.
    m_memory.insert(id, new QImage(image), image.sizeInBytes());
}

void SupportAttachments::remember(qint64 id, const QImage& image)
{
    keep(id, image);
    Q_EMIT changed(id);
}

void SupportAttachments::setLoading(qint64 id, bool loading)
{
    if (loading)
        m_loading.insert(id);
    else
        m_loading.remove(id);
    Q_EMIT changed(id);
}

void SupportAttachments::loadImage(qint64 id)
{
    if (id < 1 || m_memory.contains(id) || m_loading.contains(id))
        return;
    // Marked before the task is spawned, so a repeated call for the same id returns at the check
    // above.
    setLoading(id, true);
    m_tasks.spawn(u"support picture"_s, [this, id](std::stop_token stop) { return fetchImage(id, stop); });
}

Task<> SupportAttachments::fetchImage(qint64 id, std::stop_token stop)
{
    const quint64 account = m_account;
    const QString path = cacheFile(id);
    // The cache file first; one that is missing or no picture leads to a fresh download.
    std::optional<QImage> image = co_await offThread<std::optional<QImage>>([path]() -> std::optional<QImage> {
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return decodeImage(file.readAll());
    });
    if (!image) {
        const std::optional<QByteArray> data = co_await m_api.fetchSupportAttachment(id, stop);
        // Bytes that arrive after a sign-out are neither decoded nor written.
        if (data && account == m_account) {
            const QByteArray& bytes = *data;
            image = co_await offThread<std::optional<QImage>>([bytes] { return decodeImage(bytes); });
            // Only bytes that decoded are cached, and they are stored as downloaded, not encoded
            // again.
            if (image && makeOwnFolder(m_folders.images))
                writePrivately(path, bytes);
        }
    }
    if (account != m_account || stop.stop_requested())
        co_return;
    // Kept before the loading mark goes: setLoading emits changed, and whoever answers it must
    // already find the picture in memory. That one signal serves for success and failure alike.
    if (image)
        keep(id, *image);
    setLoading(id, false);
}

QString SupportAttachments::safeFileName(const QString& name)
{
    // Both kinds of slash are cut, whatever the platform: "a/b\c.txt" gives "b\c.txt" and then
    // "c.txt". A name ending in a slash leaves nothing and becomes "attachment".
    QString last = name.section(u'/', -1).section(u'\\', -1);
    // Has to come before the test for dots: two dots with a control character between them become
    // ".." only here, and are then caught below.
    last.removeIf([](QChar c) { return c.category() == QChar::Other_Control || c.isNull(); });
    last = last.trimmed();
    if (last.isEmpty() || last == u"."_s || last == u".."_s)
        return u"attachment"_s;
    return last.left(200);
}

Task<std::optional<QString>> SupportAttachments::downloadDocument(qint64 id, QString name, std::stop_token stop)
{
    if (id < 1 || m_loading.contains(id))
        co_return std::nullopt;
    const quint64 account = m_account;
    setLoading(id, true);
    std::optional<QString> path = co_await fetchDocument(id, std::move(name), stop);
    // After a sign-out the loading marks are gone already, and a new account's may stand under the same id.
    if (account != m_account)
        co_return std::nullopt;
    setLoading(id, false);
    co_return path;
}

Task<std::optional<QString>> SupportAttachments::fetchDocument(qint64 id, QString name, std::stop_token stop)
{
    const quint64 account = m_account;
    const std::optional<QByteArray> data = co_await m_api.fetchSupportAttachment(id, stop);
    // The folder is made last, so neither a failed download nor a sign-out during it creates one.
    if (!data || account != m_account || !makeOwnFolder(m_folders.documents))
        co_return std::nullopt;
    const QString path = QDir(m_folders.documents).filePath(safeFileName(name));
    const QByteArray& bytes = *data;
    const bool written = co_await offThread<bool>([path, bytes] { return writePrivately(path, bytes); });
    if (!written || account != m_account)
        co_return std::nullopt;
    co_return path;
}

void SupportAttachments::forget()
{
    // Moved on first, so a fetch that resumes later sees a different number from the one it noted.
    ++m_account;
    m_memory.clear();
    m_loading.clear();
    // The check for empty matters: QDir takes an empty path as the current directory, which would
    // then be deleted with all it holds.
    for (const QString& folder : {m_folders.images, m_folders.documents})
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
}

} // namespace tavik
