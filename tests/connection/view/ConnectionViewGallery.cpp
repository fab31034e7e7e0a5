// Draws the connection screen over its model in its main states, in light and dark, English and Russian, at the
// window's sizes, into PNGs in the folder given on the command line: STATE-WIDTHxHEIGHT-SCHEME-LANGUAGE.png.
// Exits non-zero when QML warns, when an item is missing, or when a picture cannot be written: it is the view's
// smoke test as well as its gallery.
#include "connection/ConnectionFixture.h"
#include "design/DesignModule.h"
#include "design/Theme.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <functional>

// Renders the connection screen once for each scene and language: a new ConnectionWorld is
// arranged, makes its model, receives the scene's act, and a QQuickView draws it at each size in
// light and then dark. Initial properties carry the model into the QML root, so the order arrange,
// makeModel, act, load has to hold. After the pictures, a separate check clicks a row of the
// region picker and looks at the model and the state. Failures to load, find or write return at
// once, while counted messages only decide the exit code at the end.
Q_IMPORT_QML_PLUGIN(Tavik_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_ConnectionPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace tavik;
using namespace tavik::test;

namespace {

// Read once, at the end of main: a single counted message makes the run exit with 1 even when all
// pictures were written.
int warnings = 0;

void countWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    // The session's own console lines are not the view's.
    if (message.startsWith(u"test.tavik") || message.contains(u"tavik.console"))
        return;
    ++warnings;
    // This handler replaces Qt's own output, so a message not printed here would be counted but
    // lost.
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

struct Scene {
    // First part of the picture's file name, so it must be unique: a second scene of the same name
    // would overwrite the first one's pictures.
    QString name;
    // The world before the model is made, which reads the cached status then.
    std::function<void(ConnectionWorld&)> arrange;
    // What happens on the screen afterwards.
    std::function<void(ConnectionWorld&, ConnectionModel&)> act = [](ConnectionWorld&, ConnectionModel&) { };
};

// Skips the entries whose id starts with "auto-", so that the scene gets a concrete server. The
// result is empty when no server matches, and the caller passes it on as it is.
std::optional<Server> bypassServer(const ConnectionWorld& world)
{
    return world.firstServer(
        [](const Server& server) { return server.isMobileBypass() && !server.id.startsWith(u"auto-"); });
}

// The lambdas capture nothing and work on the world they are given, so the same scenes can run
// again for the next language without carrying anything over.
QList<Scene> scenes()
{
    return {
        {u"fresh"_s,
            [](ConnectionWorld& world) {
                // No server comes by itself here.
                world.service.fail({"GET", u"/servers/available"_s}, 500);
            }},
        {u"selected"_s,
            [](ConnectionWorld& world) {
                world.cacheStatus(u"trial"_s);
                world.state.setConnectedServer(world.regular(u"DE"_s));
            }},
        {u"connected"_s,
            [](ConnectionWorld& world) {
                world.cacheStatus(u"active"_s);
                world.state.setConnectedServer(world.regular(u"NL"_s));
                world.state.setDirectRouting(true, DirectRoutingRegion::russia);
                world.state.setStatus(VPNStatus::connected);
                world.state.setConnectionTime(3725);
                // Shifting by 20 multiplies by 1048576, so these are 7 MiB (7340032 bytes) and 181
                // MiB (189792256 bytes).
                world.state.setBytes(qint64(7) << 20, qint64(181) << 20);
                V2TrafficData traffic;
                traffic.totalUploadMb = 312;
                traffic.totalDownloadMb = 2870;
                // The total is set by hand and must follow the two figures above: 312 + 2870 =
                // 3182.
                traffic.totalMb = 3182;
                world.state.setServerTraffic(traffic);
            }},
        {u"switching"_s,
            [](ConnectionWorld& world) {
                world.cacheStatus(u"active"_s);
                world.state.setConnectedServer(world.regular(u"FI"_s));
                world.state.setStatus(VPNStatus::connected);
                // The status stays connected while the switching flag is set; the scene is the
                // combination of the two.
                world.state.setSwitchingServer(true);
            }},
        {u"lte-error"_s,
            [](ConnectionWorld& world) {
                world.cacheStatus(u"expired"_s);
                world.state.setConnectedServer(bypassServer(world));
                world.state.setStatus(VPNStatus::error);
            }},
        {u"subscription-alert"_s, [](ConnectionWorld& world) { world.cacheStatus(u"expired"_s); },
            [](ConnectionWorld&, ConnectionModel& model) { model.pressPower(); }},
        {u"explainer"_s,
            [](ConnectionWorld& world) {
                // The act is the same pressPower call as in subscription-alert; what differs is
                // the arranged state, here an active status and a chosen server.
                world.cacheStatus(u"active"_s);
                world.state.setConnectedServer(world.regular(u"DE"_s));
            },
            [](ConnectionWorld&, ConnectionModel& model) { model.pressPower(); }},
        {u"failure-alert"_s,
            [](ConnectionWorld& world) {
                world.cacheStatus(u"trial"_s);
                world.state.setConnectedServer(world.regular(u"DE"_s));
            },
            [](ConnectionWorld& world, ConnectionModel&) {
                // Sent from act and not from arrange, because in arrange there is no model yet to
                // hear it.
                world.notifications.vpnConnectionFailed(u"serverUnreachable"_s, QString(), QString());
            }},
        {u"region-picker"_s,
            [](ConnectionWorld& world) {
                world.cacheStatus(u"trial"_s);
                world.state.setConnectedServer(world.regular(u"DE"_s));
                world.state.setDirectRouting(true, DirectRoutingRegion::kazakhstan);
            },
            [](ConnectionWorld&, ConnectionModel& model) { model.selectSplitMode(); }},
        {u"server-list"_s, [](ConnectionWorld& world) { world.cacheStatus(u"trial"_s); },
            [](ConnectionWorld&, ConnectionModel& model) { model.openServerSheet(); }},
    };
}

} // namespace

// A click on a row of the region picker reaches the model: the region is taken and the picker closes.
bool pickingARegionWorks()
{
    // Declared before the view and so destroyed after it: the QML holds a pointer to the model
    // that this world hands out.
    ConnectionWorld world;
    world.signIn();
    world.cacheStatus(u"trial"_s);
    ConnectionModel& model = world.makeModel();
    model.selectSplitMode();
    QQuickView view;
    design::installDesign(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{u"model"_s, QVariant::fromValue(&model)}});
    view.setSource(QUrl(u"qrc:/qt/qml/Tavik/Screens/Connection/ConnectionView.qml"_s));
    view.resize(780, 640);
    view.show();
    world.pass(std::chrono::milliseconds(400));
    // A list view hands out only rows it has already created, so a frame is drawn before
    // itemAtIndex asks for one.
    view.grabWindow();
    auto* list = view.rootObject() ? view.rootObject()->findChild<QQuickItem*>(u"regionList"_s) : nullptr;
    QQuickItem* row = nullptr;
    if (list)
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, 2));
    // The row stays null when the root, the list or the row itself is missing, so this one check
    // covers all three cases.
    if (!row) {
        std::fprintf(stderr, "the region picker shows no rows\n");
        return false;
    }
    // The row's own click, as a press and release on it give it.
    QMetaObject::invokeMethod(row, "clicked");
    world.pass(std::chrono::milliseconds(400));
    // The clicked row has index 2, the third one, and must stand for belarus. A change in the
    // order of the regions needs the index or this expectation changed too.
    if (model.regionPickerShown() || world.state.directRoutingRegion() != DirectRoutingRegion::belarus) {
        std::fprintf(stderr, "a click on a region did not pick it\n");
        return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    // The platform is chosen when QGuiApplication is constructed, and the graphics API must be set
    // before the first window is drawn, so both come first. Offscreen and software rendering need
    // neither a display nor a GPU.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    // QGuiApplication takes the options it knows out of argc, so the count is checked after it: 2
    // means the program's name and the folder.
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavik-connection-gallery FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The path "." stands for the folder itself: it is created with its missing parents, and one
    // that already exists is no failure.
    if (!folder.mkpath(u"."_s))
        return 1;
    qInstallMessageHandler(countWarnings);

    // With ten scenes, two languages and two schemes, these three sizes give 10 * 2 * 2 * 3 = 120
    // pictures in a full run.
    const QList<QSize> sizes {{780, 640}, {980, 720}, {560, 640}};
    int written = 0;
    for (const Language language : {Language::english, Language::russian}) {
        for (const Scene& scene : scenes()) {
            ConnectionWorld world;
            world.localization.emplace(language);
            world.signIn();
            // The screen shows the status that the scene caches, not the service's.
            world.service.fail({"GET", u"/user/profile"_s}, 500);
            scene.arrange(world);
            ConnectionModel* model = &world.makeModel();
            scene.act(world, *model);

            QQuickView view;
            design::installDesign(*view.engine());
            view.setResizeMode(QQuickView::SizeRootObjectToView);
            // Stands in for the server list, so the gallery needs no list model. It is made with
            // this view's engine, as a component belongs to one engine, and it is declared after
            // the view so that it goes before that engine does.
            QQmlComponent placeholder(view.engine());
            placeholder.setData("import QtQuick\nimport Tavik.Design\nItem {\n"
                                "Text { anchors.centerIn: parent; text: \"Server list\"; color: Theme.textSecondary; "
                                "font: Theme.body } }",
                QUrl(u"qrc:/gallery/Placeholder.qml"_s));
            if (!placeholder.isReady()) {
                std::fprintf(stderr, "%s\n", qPrintable(placeholder.errorString()));
                return 1;
            }
            // Initial properties have to be set before setSource, which creates the root object
            // with them.
            view.setInitialProperties({{u"model"_s, QVariant::fromValue(model)},
                {u"serverListComponent"_s, QVariant::fromValue(&placeholder)}});
            view.setSource(QUrl(u"qrc:/qt/qml/Tavik/Screens/Connection/ConnectionView.qml"_s));
            if (!view.rootObject()) {
                std::fprintf(stderr, "ConnectionView did not load\n");
                return 1;
            }
            // A QML singleton lives once per engine, so each scene's new view has its own theme to
            // fetch and set.
            auto* theme = view.engine()->singletonInstance<design::Theme*>(qmlTypeId("Tavik.Design", 1, 0, "Theme"));
            theme->setReduceMotion(true);
            view.show();
            for (const QSize size : sizes) {
                view.resize(size);
                for (const bool dark : {false, true}) {
                    // The scheme changes on the living view, without a reload, so the pictures
                    // also depend on the bindings following the theme.
                    theme->setDark(dark);
                    // Animations of 0.2 s settle; the layouts need a frame or two more.
                    for (int frame = 0; frame < 4; ++frame) {
                        // Each grab polishes the layouts and renders a frame, and processEvents
                        // then delivers what that frame queued, so the next grab sees it.
                        view.grabWindow();
                        QCoreApplication::processEvents();
                    }
                    world.pass(400ms);
                    const QImage picture = view.grabWindow();
                    // The single arguments fill the lowest free marker in turn and the last call
                    // fills two at once: connected at 780 by 640 in dark starts with
                    // "connected-780x640-dark-", followed by the language code.
                    const QString name = u"%1-%2x%3-%4-%5.png"_s.arg(scene.name)
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(dark ? u"dark"_s : u"light"_s, languageCode(language));
                    if (picture.isNull() || !picture.save(folder.filePath(name))) {
                        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
                        return 1;
                    }
                    ++written;
                }
            }
        }
    }
    // Runs with the counting handler still installed, so QML messages from this view count towards
    // the exit code as well.
    if (!pickingARegionWorks())
        return 1;
    std::printf("%d pictures in %s\n", written, argv[1]);
    // The test on written keeps a run that drew nothing, for example with an empty scene list,
    // from passing.
    return warnings == 0 && written > 0 ? 0 : 1;
}
