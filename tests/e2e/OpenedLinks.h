// The person's browser and messenger, played by a window test: every link the window hands to the desktop for the
// given schemes is kept, in order, instead of being opened.
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace tavik::e2e {

class OpenedLinks : public QObject {
    Q_OBJECT

public:
    explicit OpenedLinks(QStringList schemes = {QStringLiteral("https"), QStringLiteral("tg")})
        : m_schemes(std::move(schemes))
    {
        for (const QString& scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~OpenedLinks() override
    {
        for (const QString& scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    OpenedLinks(const OpenedLinks&) = delete;
    OpenedLinks& operator=(const OpenedLinks&) = delete;

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }

private:
    QStringList m_schemes;
};

} // namespace tavik::e2e
