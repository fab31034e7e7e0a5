/*
 * Hands links and local files to a launcher, by default the desktop's own. Links go to it directly
 * through launch(), while preview() first resolves the path and checks that it is a file in one of
 * the application's folders.
 */
#include "platform/linux/DesktopUrlOpener.h"

#include "base/Console.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tavik {

using namespace Qt::StringLiterals;

bool DesktopUrlOpener::desktopLauncher(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

DesktopUrlOpener::DesktopUrlOpener(QStringList ownFolders, Launcher launcher)
    : m_ownFolders(std::move(ownFolders))
    , m_launcher(std::move(launcher))
{
}

bool DesktopUrlOpener::launch(const QUrl& url)
{
    return m_launcher(url);
}

bool DesktopUrlOpener::isOwnFile(const QString& canonicalPath) const
{
    return std::ranges::any_of(m_ownFolders, [&](const QString& folder) {
        const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
        // A folder that does not exist resolves to an empty string and must be skipped, or the "/"
        // added to it would match every absolute path. That slash also keeps /data/app from
        // covering /data/app-old/file.
        return !canonicalFolder.isEmpty() && canonicalPath.startsWith(canonicalFolder + u'/');
    });
}

std::optional<Error> DesktopUrlOpener::preview(const QString& path)
{
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile() || !isOwnFile(canonical)) {
        Error refusal(errorDomain.toString(), refused, u"Only files the application wrote itself are previewed"_s);
        consoleLine(u"⚠️ "_s + refusal.description());
        return refusal;
    }
    // The resolved path is opened, not the one passed in, so the desktop gets the very path that
    // was checked.
    if (!m_launcher(QUrl::fromLocalFile(canonical))) {
        Error failure(errorDomain.toString(), failed, u"The desktop could not show the file"_s);
        consoleLine(u"⚠️ "_s + failure.description());
        return failure;
    }
    return std::nullopt;
}

} // namespace tavik
