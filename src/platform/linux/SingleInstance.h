// One running application per user. The first start holds a lock in the user's runtime folder and listens on a
// local socket beside it; a later start hands the links it was given over to the first and ends. The folder is
// private to the user, and the first start takes links only from a peer that the kernel names as the same user.
//
// A message is one line of JSON, {"links": ["tavikvpnapp://servers", …]}, of at most maxMessageBytes. A message
// that is malformed, too long, or holds anything but absolute links does nothing.
//
// Being started with a link at all needs the desktop to know the application as the handler of its schemes; that
// registration comes with installing the application into the applications folder, not from here.
#pragma once

#include "platform/IncomingLinks.h"

#include <QLocalServer>
#include <QStringList>

#include <memory>

namespace tavik {

class SingleInstance : public IncomingLinks {
    Q_OBJECT

public:
    static constexpr qsizetype maxMessageBytes = 65536;

    enum class Role {
        // This is the first start: links from later ones arrive as linksReceived(); its own are the caller's.
        first,
        // The links went to the start that runs already; this one should end.
        handedOver,
        // Another start runs but did not take the links; this one should end all the same.
        unreachable,
        // The runtime folder could not be used: this start runs on its own, without receiving links.
        alone,
    };

    // folder: the runtime folder that the lock and the socket live in; made private to the user when missing.
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Role claim(const QStringList& links);

    QString socketPath() const;

    // $XDG_RUNTIME_DIR/tavik, or Qt's fallback runtime folder when the variable is unset.
    static QString defaultFolder();
    // The arguments of a start that are absolute links, in order.
    static QStringList linksIn(const QStringList& arguments);

private:
    void accept();
    bool handOver(const QStringList& links) const;

    QString m_folder;
    int m_lock = -1;
    QLocalServer m_server;
};

} // namespace tavik
