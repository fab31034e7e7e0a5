// Where the application is installed: the system runs its VPN service for an application only from the
// applications folder.
#pragma once

namespace tavik {

class ApplicationLocation {
public:
    virtual ~ApplicationLocation() = default;

    // The application's bundle, with links resolved, lies in the applications folder.
    virtual bool isInApplicationsFolder() const = 0;
};

} // namespace tavik
