// What a Linux machine and this build say of themselves. The machine's identifier is never handed out as it is: the
// platform UUID is derived from it for this application alone, as systemd derives application-specific ids. The
// version and build are the bundle's: those the packager stamped into its "bundle.json" beside the program, else the
// build's own settings.
#pragma once

#include "platform/DeviceFacts.h"

namespace tavik {

class LinuxDeviceFacts : public DeviceFacts {
public:
    struct Sources {
        QString machineId = QStringLiteral("/etc/machine-id");
        QString productName = QStringLiteral("/sys/class/dmi/id/product_name");
        QString osRelease = QStringLiteral("/etc/os-release");
        QString bundleInfo = runningBundleInfo();
    };

    // {"version": "1.0.0", "build": "42"}, written by the packager.
    static inline const QString bundleInfoName = QStringLiteral("bundle.json");
    // The stamp beside the running program; nothing outside an application.
    static QString runningBundleInfo();

    LinuxDeviceFacts() = default;
    explicit LinuxDeviceFacts(Sources sources);

    std::optional<QString> platformUUID() const override;
    QString modelIdentifier() const override;
    // The distribution's release (VERSION_ID of os-release, "12" on Debian 12); the kernel's where it names none.
    QVersionNumber osVersion() const override;
    std::optional<QString> osVersionText() const override;
    std::optional<QString> bundleVersion() const override;
    std::optional<QString> bundleBuild() const override;
    QLocale locale() const override;
    QTimeZone timeZone() const override;

private:
    Sources m_sources;
};

} // namespace tavik
