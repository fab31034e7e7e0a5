// Links and previews through the desktop's opener (QDesktopServices, which asks the desktop portal or xdg-open).
// A preview is given only for a regular file inside one of the application's own folders, after links are
// resolved, so that a name such as "../" or a link planted in the folder leads nowhere else.
#pragma once

#include "platform/UrlOpener.h"

#include <QStringList>

#include <functional>

namespace tavik {

class DesktopUrlOpener : public UrlOpener {
public:
    // What finally hands a URL to the desktop; false when the desktop would not take it. The desktop's own needs
    // the application object of a graphical application.
    using Launcher = std::function<bool(const QUrl&)>;
    static bool desktopLauncher(const QUrl& url);

    // ownFolders: where the application writes the files that it may preview.
    explicit DesktopUrlOpener(QStringList ownFolders, Launcher launcher = desktopLauncher);

    std::optional<Error> preview(const QString& path) override;

protected:
    bool launch(const QUrl& url) override;

private:
    bool isOwnFile(const QString& canonicalPath) const;

    QStringList m_ownFolders;
    Launcher m_launcher;
};

} // namespace tavik
