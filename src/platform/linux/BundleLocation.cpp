/*
 * Answers whether the running program's folder lies below the applications folder, by expanding
 * the home sign, resolving both paths on disk and comparing their components from the root.
 */
#include "platform/linux/BundleLocation.h"

#include "BuildSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

QStringList components(const QString& canonicalPath)
{
    return canonicalPath.split(u'/', Qt::SkipEmptyParts);
}

} // namespace

BundleLocation::BundleLocation()
    : BundleLocation(QCoreApplication::applicationFilePath(), settings::applicationsDir, QDir::homePath())
{
}

BundleLocation::BundleLocation(QString program, QString applicationsFolder, QString home)
    : m_program(std::move(program))
    , m_applicationsFolder(std::move(applicationsFolder))
    , m_home(std::move(home))
{
}

bool BundleLocation::isInApplicationsFolder() const
{
    // Only a lone "~" or a leading "~/" stands for the home folder; a name such as "~apps" is left
    // as it is.
    QString folder = m_applicationsFolder;
    if (folder == u"~" || folder.startsWith(u"~/"_s))
        folder.replace(0, 1, m_home);
    // A path that does not exist resolves to nothing, and nothing lies inside nothing.
    const QString program = QFileInfo(m_program).canonicalFilePath();
    const QString applications = QFileInfo(folder).canonicalFilePath();
    if (program.isEmpty() || applications.isEmpty())
        return false;
    const QStringList bundle = components(QFileInfo(program).path());
    const QStringList inside = components(applications);
    // The bundle must be strictly deeper: /opt/apps/vpn/program gives opt, apps, vpn against opt,
    // apps and passes, while /opt/apps/program gives two equal lists and fails. Comparing whole
    // components keeps /opt/apps2 from matching /opt/apps.
    return bundle.size() > inside.size() && std::equal(inside.begin(), inside.end(), bundle.begin());
}

} // namespace tavik
