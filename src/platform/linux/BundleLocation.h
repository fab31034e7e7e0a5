// Where the application is installed on this machine: its bundle is the folder that holds the running tavik-vpn
// program, and the applications folder is the build's setting, in which "~" stands for the home folder. Links are
// resolved on both sides, and the bundle must lie inside the folder, path component by path component.
#pragma once

#include "platform/ApplicationLocation.h"

#include <QString>

namespace tavik {

class BundleLocation : public ApplicationLocation {
public:
    // The running program, the build's applications folder and the user's home folder.
    BundleLocation();
    BundleLocation(QString program, QString applicationsFolder, QString home);

    // Read afresh each time, since the application may have been moved meanwhile.
    bool isInApplicationsFolder() const override;

private:
    QString m_program;
    QString m_applicationsFolder;
    QString m_home;
};

} // namespace tavik
