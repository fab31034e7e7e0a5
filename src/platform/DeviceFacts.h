// What the machine and the installed build say of themselves.
#pragma once

#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QVersionNumber>

#include <optional>

namespace tavik {

class DeviceFacts {
public:
    virtual ~DeviceFacts() = default;

    // A stable identifier of this machine for this application, in UUID form; none when the machine has no id.
    virtual std::optional<QString> platformUUID() const = 0;
    // The hardware model identifier; empty when the machine does not say.
    virtual QString modelIdentifier() const = 0;
    // Major, minor and patch of the operating system.
    virtual QVersionNumber osVersion() const = 0;
    // The system's version as the system writes it ("24.04"), when it writes one.
    virtual std::optional<QString> osVersionText() const { return std::nullopt; }
    // The version and build of the running application, as its bundle declares them.
    virtual std::optional<QString> bundleVersion() const = 0;
    virtual std::optional<QString> bundleBuild() const = 0;

    virtual QLocale locale() const = 0;
    virtual QTimeZone timeZone() const = 0;
};

} // namespace tavik
