// The files of the support chat's messages, fetched by id with the account's token. Pictures are decoded on a
// worker thread, kept in memory (64 MiB of decoded pixels at most) and on disk in a folder of the user's caches;
// other files are downloaded on each open into a folder only this user can enter, under a name that cannot leave
// it, and never as a program. Sign-out forgets both, so that the next account sees nothing of the last one's.
#pragma once

#include "api/APIClient.h"
#include "base/Notifications.h"
#include "base/TaskScope.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace tavik {

class SupportAttachments : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 memoryBudget = qint64(64) * 1024 * 1024;

    struct Folders {
        // The cache of pictures, one file a picture named by its id.
        QString images;
        // Where opened documents are written.
        QString documents;
    };
    // Under the user's cache folder and the session's private folder for files handed to other programs.
    static Folders defaultFolders();

    SupportAttachments(APIClient& api, Notifications& notifications, Folders folders, QObject* parent = nullptr);

    // The picture if it is in memory; nothing is read or fetched.
    std::optional<QImage> cachedImage(qint64 id) const;
    // A picture or a document of this id is on its way.
    bool isLoading(qint64 id) const { return m_loading.contains(id); }
    // From memory, else the cache folder, else the service; changed follows when it arrives. A second call for
    // a picture on its way does nothing. Ids below 1 are never fetched.
    void loadImage(qint64 id);

    // Keeps a picture decoded elsewhere, such as a document shown as a picture.
    void remember(qint64 id, const QImage& image);

    // Downloads a document into the documents folder; its path, or none when the download or the write fails, or
    // when the same document is already on its way. It is loading meanwhile, and changed tells both ends.
    Task<std::optional<QString>> downloadDocument(qint64 id, QString name, std::stop_token stop = {});

    // A name that stays inside the folder it is written to: the part after the last slash, without control
    // characters; "attachment" for a name that leaves nothing, ".", "..".
    static QString safeFileName(const QString& name);

Q_SIGNALS:
    // The attachment's picture arrived, or it started or stopped loading.
    void changed(qint64 id);

private:
    Task<> fetchImage(qint64 id, std::stop_token stop);
    Task<std::optional<QString>> fetchDocument(qint64 id, QString name, std::stop_token stop);
    void setLoading(qint64 id, bool loading);
    void forget();
    void keep(qint64 id, const QImage& image);
    QString cacheFile(qint64 id) const;

    APIClient& m_api;
    Folders m_folders;
    QCache<qint64, QImage> m_memory {memoryBudget};
    QSet<qint64> m_loading;
    // Moves on at every sign-out: a fetch that began before it keeps nothing.
    quint64 m_account = 0;
    TaskScope m_tasks;
};

} // namespace tavik
