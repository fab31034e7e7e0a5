// Draws every component of the design, in light and dark, in English and in Russian, into PNGs in the folder given
// on the command line: SHEET-SCHEME-LANGUAGE.png. Exits non-zero when a picture cannot be written or QML warns.
#include "base/Localization.h"
#include "design/DesignModule.h"
#include "design/Symbols.h"
#include "design/Theme.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

// Renders through one offscreen window per language: the root QML object lists its own sheets, and
// setting its sheet property picks the one to grab and save. The design goes into each view's
// engine before the QML loads, since the QML may need it while loading. From the moment the
// message handler is installed, warnings add to a counter that decides the exit code at the end,
// so a full set of pictures can still be a failure.
Q_IMPORT_QML_PLUGIN(Tavik_DesignPlugin)

using namespace Qt::StringLiterals;

namespace {

int warnings = 0;

void countWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    ++warnings;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen while QGuiApplication is constructed, so this must come first; the
    // graphics API must likewise be set before the first window exists.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavik-design-gallery FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(u"."_s)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    qInstallMessageHandler(countWarnings);

    int written = 0;
    for (const tavik::Language language : {tavik::Language::english, tavik::Language::russian}) {
        // Declared before the view, so it is destroyed after it and lasts as long as the QML does.
        const tavik::Localization localization(language);
        QQuickView view;
        tavik::design::installDesign(*view.engine());
        view.setSource(QUrl(u"qrc:/gallery/Gallery.qml"_s));
        // A qrc source loads synchronously, so no root object here means the load failed, not that
        // it is still pending.
        if (!view.rootObject())
            return 1;
        view.rootObject()->setProperty("symbolNames", tavik::design::symbolNames());
        view.rootObject()->setProperty("russian", language == tavik::Language::russian);
        view.show();
        auto* theme = view.engine()->singletonInstance<tavik::design::Theme*>(qmlTypeId("Tavik.Design", 1, 0, "Theme"));
        const QStringList sheets = view.rootObject()->property("sheets").toStringList();
        for (const bool dark : {false, true}) {
            theme->setDark(dark);
            for (const QString& sheet : sheets) {
                view.rootObject()->setProperty("sheet", sheet);
                // The layouts settle in one frame, the window takes their size in the next.
                for (int frame = 0; frame < 3; ++frame) {
                    view.grabWindow();
                    QCoreApplication::processEvents();
                }
                const QImage picture = view.grabWindow();
                // The three-argument arg() substitutes in one pass, so a percent sign in a sheet's
                // name is not taken for a placeholder.
                const QString name
                    = u"%1-%2-%3.png"_s.arg(sheet, dark ? u"dark"_s : u"light"_s, tavik::languageCode(language));
                if (picture.isNull() || !picture.save(folder.filePath(name))) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
                    return 1;
                }
                ++written;
            }
        }
    }
    std::printf("%d pictures in %s\n", written, argv[1]);
    // An empty sheet list writes nothing and raises no warning, hence the second condition. With
    // 10 sheets, a full run writes 2 x 2 x 10 = 40 pictures.
    return warnings == 0 && written > 0 ? 0 : 1;
}
