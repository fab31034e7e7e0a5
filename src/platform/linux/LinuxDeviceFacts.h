// What a Linux machine and this build say of themselves. The machine's identifier is never handed out as it is: the
// platform UUID is derived from it for this application alone, as systemd derives application-specific ids.
#pragma once

#include "platform/DeviceFacts.h"

namespace tavik {

class LinuxDeviceFacts : public DeviceFacts {
public:
    struct Sources {
        QString machineId = QStringLiteral("/etc/machine-id");
        QString productName = QStringLiteral("/sys/class/dmi/id/product_name");
        QString osRelease = QStringLiteral("/etc/os-release");
    };

    LinuxDeviceFacts() = default;
    explicit LinuxDeviceFacts(Sources sources);

    std::optional<QString> platformUUID() const override;
    QString modelIdentifier() const override;
    // The distribution's release (VERSION_ID of os-release, "12" on Debian 12); the kernel's where it names none.
    QVersionNumber osVersion() const override;
    std::optional<QString> bundleVersion() const override;
    std::optional<QString> bundleBuild() const override;
    QLocale locale() const override;
    QTimeZone timeZone() const override;

private:
    Sources m_sources;
};

} // namespace tavik
