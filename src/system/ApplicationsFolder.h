// Moving the bundle into the applications folder and making it the desktop's application: its desktop entry, which
// starts it for the links of its URL schemes. Paths go to the system as they are, never through a shell, and the
// entry quotes the program as the desktop entry format asks, so that spaces, quotes and backslashes survive.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tavik {

struct BundleMove {
    // Set when the bundle could not be moved; it is then where it was.
    std::optional<QString> error;
    // The bundle's new folder.
    QString bundle;
};

// Moves the bundle folder into the applications folder (made when missing) under its own name. A bundle of that
// name already there is left alone and the move refused.
BundleMove moveBundle(const QString& bundle, const QString& applicationsFolder);

struct DesktopEntry {
    QString fileName; // "tavik-vpn.desktop"
    QString name; // the product's display name
    QString program; // the program the entry starts
    QString icon; // an icon name or a path
    QStringList schemes; // "tavikvpnapp", "vpn"
};

// The entry's text. The program is quoted for the Exec key, then escaped as every string value is.
QString desktopEntryText(const DesktopEntry& entry);
// The program quoted as one argument of an Exec key, before a string value's escapes.
QString quotedExecArgument(const QString& program);

struct DesktopFolders {
    QString applications; // $XDG_DATA_HOME/applications
    QString mimeAppsList; // $XDG_CONFIG_HOME/mimeapps.list
    QString xdgMime; // the xdg-mime tool, empty when there is none
};
DesktopFolders defaultDesktopFolders();

// Writes the entry and makes it the handler of its schemes: through xdg-mime where it is installed, else in the
// user's mimeapps.list, keeping every other line of it. The error's text when it cannot.
std::optional<QString> registerDesktopEntry(const DesktopEntry& entry, const DesktopFolders& folders);

} // namespace tavik
