// tavik-vpn: the application's window. One runs per user; a later start hands the links it was given to it. After an
// update or a move into the applications folder it starts the bundle's program again, once it has let go of its
// claim, so that the new start is the first one.
#include "BuildSettings.h"
#include "app/Application.h"
#include "base/Console.h"
#include "base/Localization.h"
#include "platform/linux/SingleInstance.h"
#include "platform/linux/UserPreferences.h"

#include <QApplication>
#include <QIcon>
#include <QProcess>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tavik_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_SystemPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_SupportPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_ProfilePlugin)

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

struct Ended {
    int status = 0;
    QString relaunch;
};

Ended run(QApplication& application)
{
    SingleInstance instance(SingleInstance::defaultFolder());
    const QStringList links = SingleInstance::linksIn(QGuiApplication::arguments());
    switch (instance.claim(links)) {
    case SingleInstance::Role::handedOver:
    case SingleInstance::Role::unreachable:
        return {};
    case SingleInstance::Role::first:
    case SingleInstance::Role::alone:
        break;
    }

    const Localization localization(languageFor(QLocale::system()));
    std::unique_ptr<KeyValueStore> preferences = openUserPreferences();
    if (!preferences) {
        consoleLine(u"❌ The preferences cannot be opened: "_s + userPreferencesPath());
        return {1, {}};
    }
    Application app(application, std::move(preferences));
    QObject::connect(&instance, &IncomingLinks::linksReceived, &application,
        [&app](const QStringList& received) { app.open(received); });
    if (!app.start(links)) {
        consoleLine(u"❌ The window cannot be made."_s);
        return {1, {}};
    }
    const int status = QApplication::exec();
    return {status, app.relaunchProgram()};
}

} // namespace

int main(int argc, char** argv)
{
    // Widgets only for the tray item; the window is Qt Quick's.
    QApplication application(argc, argv);
    QGuiApplication::setApplicationName(u"tavik-vpn"_s);
    QGuiApplication::setApplicationDisplayName(settings::displayName);
    QGuiApplication::setApplicationVersion(settings::appVersion);
    QGuiApplication::setDesktopFileName(u"tavik-vpn"_s);
    QGuiApplication::setWindowIcon(QIcon(u":/design/icon/tavik-vpn-256.png"_s));

    const Ended ended = run(application);
    if (!ended.relaunch.isEmpty() && !QProcess::startDetached(ended.relaunch, {})) {
        consoleLine(u"❌ The new build cannot be started: "_s + ended.relaunch);
        return 1;
    }
    return ended.status;
}
