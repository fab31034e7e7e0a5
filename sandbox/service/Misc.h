// The smaller endpoints the client calls: remote configuration, the version check, the push token, connection
// reports, session ends and usage statistics, and the question which mobile carrier the service sees.
#pragma once

#include "base/Clock.h"
#include "sandbox/service/Accounts.h"
#include "sandbox/service/Catalogue.h"

#include <QHash>
#include <QList>

#include <map>

namespace tavik::sandbox {

struct Release {
    QString version = QStringLiteral("1.0.0");
    qint64 build = 1;
    bool required = false;
    QString downloadUrl;
    QString sha256;
    qint64 size = 0;
    QString notes;
    // The package itself, served under "/downloads/" and its file name, for a build in the sandbox to update from.
    QString packageName;
    QByteArray package;
};

class Misc {
public:
    Misc(Clock& clock, const Catalogue& catalogue);

    void addRoutes(Router& router);
    // The release the version check offers; builds below it are told an update exists.
    void setRelease(Release release) { m_release = std::move(release); }
    void reset();

private:
    struct Session {
        qint64 id = 0;
        QDateTime endedAt;
        double uploadedMb = 0;
        double downloadedMb = 0;
    };

    Reply appConfig(Call& call);
    Reply versionCheck(Call& call);
    Reply download(Call& call);
    Reply pushToken(Call& call);
    Reply sessionEnd(Call& call);
    Reply whoami(Call& call);
    Reply stats(Call& call);

    QJsonObject sessionJson(const Session& session) const;

    Clock& m_clock;
    const Catalogue& m_catalogue;
    Release m_release;
    std::map<qint64, QList<Session>> m_sessions;
};

} // namespace tavik::sandbox
