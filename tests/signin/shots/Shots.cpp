// Draws the sign-in screen over its model, in each state, at 780 × 640 and 980 × 720, in the language given ("en" or
// "ru"), into PNGs in the folder given: STATE-WIDTHxHEIGHT-LANGUAGE.png. One language a process: Qt's text layout
// does not survive a second language's engine in the same process under the sanitizers. The model talks to the
// stand-in account service under the virtual clock. Exits non-zero when a picture cannot be written or QML warns.
#include "../LoginFixture.h"
#include "base/Localization.h"
#include "design/DesignModule.h"
#include "design/Theme.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <functional>
#include <memory>

// Each picture comes from one entry of a table. One window stays open throughout: for each size
// and entry its root item is handed a fresh model, the entry's function drives that model into its
// state, and the window is drawn and saved. The message handler counts warnings along the way, and
// the exit code depends on that count. The first failure to load, reach a state or save ends the
// run.
Q_IMPORT_QML_PLUGIN(Tavik_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_SignInPlugin)

using namespace Qt::StringLiterals;
using tavik::test::LoginSurroundings;

namespace {

int warnings = 0;

void countWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Debug and info messages are dropped unprinted; everything graver is counted and so fails the
    // run, even if all the pictures are written.
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    ++warnings;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

struct State {
    const char* name;
    // Returns false when the state was not reached, which stops the whole run. It acts on a model
    // that the window already shows.
    std::function<bool(LoginSurroundings&)> reach;
};

const State states[] = {
    {"signin", [](LoginSurroundings&) { return true; }},
    {"signin-error", [](LoginSurroundings& s) { return s.submit(u"demo@tavik.test"_s, u"wrong password"_s); }},
    {"register",
        [](LoginSurroundings& s) {
            s.model.toggleRegistrationMode();
            s.model.setEmail(u"new@tavik.test"_s);
            s.model.setPassword(u"Abcdefgh1"_s);
            return true;
        }},
    {"reset",
        [](LoginSurroundings& s) {
            s.model.setEmail(u"demo@tavik.test"_s);
            s.model.openResetPrompt();
            return true;
        }},
    {"reset-sent",
        [](LoginSurroundings& s) {
            s.model.setResetEmail(u"demo@tavik.test"_s);
            s.model.sendResetRequest();
            // The answer arrives through the event loop, so the picture has to wait until the
            // alert is up.
            return s.settle([&s] { return s.model.showingStatusAlert(); });
        }},
    {"verify",
        [](LoginSurroundings& s) {
            if (!s.registerNewAccount(u"new.customer@tavik.test"_s))
                return false;
            s.model.setVerificationCode(u"123"_s);
            s.model.confirmVerificationCode();
            // Waiting for both conditions means the picture shows the refused code, not the check
            // still in progress.
            return s.settle([&s] { return !s.model.isVerifying() && s.model.showError(); });
        }},
    {"verify-resent",
        [](LoginSurroundings& s) {
            if (!s.registerNewAccount(u"new.customer@tavik.test"_s))
                return false;
            s.clock.advance(std::chrono::minutes(2));
            s.model.resendVerificationCode();
            return s.settle([&s] { return !s.model.verificationNotice().isEmpty(); });
        }},
};

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the application object is built, since Qt picks its platform plugin
    // there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    // With any other number of arguments the code stays empty and fails the language check below,
    // so argv[1] is read only when it exists.
    const QString code = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (code != u"en"_s && code != u"ru"_s) {
        std::fprintf(stderr, "usage: tavik-signin-shots FOLDER en|ru\n");
        return 2;
    }
    const tavik::Language language = code == u"ru"_s ? tavik::Language::russian : tavik::Language::english;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(u"."_s)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    qInstallMessageHandler(countWarnings);
    int written = 0;
    {
        const tavik::Localization localization(language);
        // One window for every picture of a language: each state gets a fresh model over a fresh service.
        auto surroundings = std::make_unique<LoginSurroundings>();
        // Declared after the localization and the surroundings, so it is destroyed before them and
        // its bindings never outlive the model.
        QQuickView view;
        tavik::design::installDesign(*view.engine());
        // The window draws the sign-in screen dark, whatever the desktop's scheme.
        view.engine()->singletonInstance<tavik::design::Theme*>(qmlTypeId("Tavik.Design", 1, 0, "Theme"))->setDark(true);
        // Has to come before setSource, which creates the root item with these values.
        view.setInitialProperties({{u"model"_s, QVariant::fromValue(&surroundings->model)}});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(u"qrc:/qt/qml/Tavik/Screens/SignIn/LoginView.qml"_s));
        if (!view.rootObject())
            return 1;
        view.show();
        for (const QSize size : {QSize(780, 640), QSize(980, 720)}) {
            view.resize(size);
            for (const State& state : states) {
                auto next = std::make_unique<LoginSurroundings>();
                view.rootObject()->setProperty("model", QVariant::fromValue(&next->model));
                // The assignment frees the previous surroundings, so it must follow the switch to
                // the new model; the other way round, the view would hold a deleted one.
                surroundings = std::move(next);
                if (!state.reach(*surroundings)) {
                    std::fprintf(stderr, "cannot reach %s\n", state.name);
                    return 1;
                }
                // Drawing and turning the event loop a few times lets posted events and the layout
                // they cause take effect before the picture that is kept.
                for (int frame = 0; frame < 3; ++frame) {
                    view.grabWindow();
                    QCoreApplication::processEvents();
                }
                const QImage picture = view.grabWindow();
                const QString name = u"%1-%2x%3-%4.png"_s.arg(QString::fromLatin1(state.name))
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(tavik::languageCode(language));
                if (picture.isNull() || !picture.save(folder.filePath(name))) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
                    return 1;
                }
                ++written;
            }
        }
    }
    std::printf("%d pictures in %s\n", written, argv[1]);
    // Two sizes of seven states give 14 pictures in a full run. The view is already destroyed
    // here, so warnings from its teardown count too.
    return warnings == 0 && written > 0 ? 0 : 1;
}
