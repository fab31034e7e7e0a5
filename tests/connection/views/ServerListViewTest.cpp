// The server list's view over its model and the whole session, drawn offscreen with the software renderer: it loads
// without a QML warning, in light and dark, English and Russian, on its list and on an opened group, and the keys
// move, pick and close. With TAVIK_SHOTS set to a folder, every drawing is also written there as a PNG.
#include "base/Localization.h"
#include "design/DesignModule.h"
#include "design/Theme.h"
#include "screens/connection/ServerListModel.h"
#include "vpn/ManagerFixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// Exercises the server list through a fixture on top of ManagerTest that prepares a signed-in
// session with a doctored catalogue and scripted latencies. Each call of show() puts a new
// QQuickView over the fixture's one model, draw() and keep() render and store it, and key() and
// type() send it real key events. Qt's messages reach the fixture's list through a global pointer,
// and both tests end by expecting that list to be empty. The view must be gone before the message
// handler and its list are.
Q_IMPORT_QML_PLUGIN(Tavik_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_ConnectionPlugin)

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Qt's message handler is a plain function and cannot carry the fixture, so this points to the
// current fixture's list; it is null outside a fixture's life.
QStringList* capturedWarnings = nullptr;

void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && capturedWarnings)
        capturedWarnings->append(message);
}

class ServerListViewTest : public ManagerTest {
protected:
    ServerListViewTest()
    {
        // Comes before the manager starts, so that no server list it asks for can arrive without
        // the odd server.
        addAwkwardServers();
        manager.start();
        pass(1s);
        signInAs(u"views@tavik.test"_s);
        Server wifi;
        wifi.id = u"auto-wifi"_s;
        wifi.name = u"auto"_s;
        wifi.countryCode = u"RU"_s;
        Server lte = wifi;
        lte.id = u"auto-lte"_s;
        state.setAutoServers({wifi, lte});
        // Latencies of every tone.
        int i = 0;
        for (const Server& server : catalogue.servers()) {
            const QString address = u"192.88.99.%1"_s.arg(100 + i % 100);
            resolver.answers.insert(server.ipAddress, {QHostAddress(address)});
            // The values cycle through 40, 130, 220 and 310: the sixth server has i = 5, 5 % 4 =
            // 1, and gets 40 + 90 = 130.
            connectProbe.script(address, {FakeConnectProbe::Attempt::connects(40 + 90 * (i % 4))});
            ++i;
        }
        QObject::connect(&notifications, &Notifications::dismissServerList, [this] { ++dismissals; });
        // Capturing starts last, so messages from the session's own setup above do not count
        // against the view.
        capturedWarnings = &warnings;
        previousHandler = qInstallMessageHandler(captureWarnings);
    }
    ~ServerListViewTest() override
    {
        // Reset by hand because warnings is declared after view and would otherwise be destroyed
        // first, while the dying view could still log into it.
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        qInstallMessageHandler(previousHandler);
        capturedWarnings = nullptr;
    }

    // The catalogue also lists servers that test the drawing: a long name in markup that asks for a picture, a
    // country code without a flag, a premium server with a transport of its own.
    void addAwkwardServers()
    {
        // The earlier handler is copied into the lambda before the assignment. Reaching it through
        // http.handler inside would make the lambda call itself without end.
        http.handler = [inner = http.handler](const HttpRequest& request) {
            HttpBehaviour answer = inner(request);
            // Other requests, and answers that carry no reply, pass through unchanged.
            if (!request.url.path().endsWith(u"/servers/available"_s) || !answer.reply)
                return answer;
            QJsonObject reply = QJsonDocument::fromJson(answer.reply->body).object();
            QJsonArray servers = reply.value(u"servers"_s).toArray();
            // Starts as a copy of the first server, so fields not replaced below keep usable
            // values. Both ids are replaced to keep it distinct from its source.
            QJsonObject odd = servers.first().toObject();
            odd.insert(u"id"_s, 9001);
            odd.insert(u"node_id"_s, 9001);
            odd.insert(u"name"_s, u"<b>Nuevo</b><img src=\"https://192.88.99.99/x.png\">"_s);
            odd.insert(u"city"_s, u"Санкт-Петербург-на-Очень-Длинной-Реке <i>Центральный узел</i>"_s);
            // The copied translation belongs to the first server's city and would contradict the
            // new one.
            odd.remove(u"translated_city"_s);
            odd.insert(u"country"_s, u"Atlantis"_s);
            odd.insert(u"translated_country"_s, u"Atlantis"_s);
            odd.insert(u"country_code"_s, u"QQ"_s);
            odd.insert(u"premium"_s, true);
            odd.insert(u"transport_label"_s, u"Hysteria2"_s);
            servers.prepend(odd);
            reply.insert(u"servers"_s, servers);
            answer.reply->body = QJsonDocument(reply).toJson(QJsonDocument::Compact);
            return answer;
        };
    }

    // Returns void because the ASSERT macros leave with a bare return. Calling it again replaces
    // the view and its engine but keeps the model, with whatever state the model is in.
    void show(QSize size)
    {
        view = std::make_unique<QQuickView>();
        design::installDesign(*view->engine());
        view->setInitialProperties({{u"model"_s, QVariant::fromValue(&model)}});
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(size);
        view->setSource(QUrl(u"qrc:/qt/qml/Tavik/Screens/Connection/ServerListView.qml"_s));
        ASSERT_TRUE(view->rootObject()) << warnings.join(u'\n').toStdString();
        view->show();
        view->requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        view->rootObject()->forceActiveFocus();
        pass(3s);
        // The theme belongs to the view's engine, so it is fetched again for each view; the
        // pointer from an earlier one is no longer valid.
        theme = view->engine()->singletonInstance<design::Theme*>(qmlTypeId("Tavik.Design", 1, 0, "Theme"));
        ASSERT_TRUE(theme);
    }
    QImage draw()
    {
        // Three frames with event handling in between let layouts and queued changes settle; the
        // fourth is the one returned.
        for (int frame = 0; frame < 3; ++frame) {
            view->grabWindow();
            QCoreApplication::processEvents();
        }
        return view->grabWindow();
    }
    void keep(const QImage& picture, const QString& name)
    {
        // An unset variable and an empty one both mean that nothing is written. A folder that
        // cannot be made skips the picture without failing the test.
        const QString folder = qEnvironmentVariable("TAVIK_SHOTS");
        if (!folder.isEmpty() && QDir().mkpath(folder))
            picture.save(QDir(folder).filePath(name + u".png"_s));
    }
    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view.get(), Qt::Key(code), modifiers);
        QCoreApplication::processEvents();
    }

    // Sends one key click per byte, which suits ASCII only; the Cyrillic search in the drawing
    // test is set on the model instead.
    void type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(view.get(), *c);
        QCoreApplication::processEvents();
    }

    // Built from the base fixture's objects before the constructor's body runs, so it already
    // exists when the manager starts and the user signs in.
    ServerListModel model {{manager, access, catalogue, pings, displayNames, api, notifications, clock}};
    std::unique_ptr<QQuickView> view;
    design::Theme* theme = nullptr;
    QStringList warnings;
    QtMessageHandler previousHandler = nullptr;
    int dismissals = 0;
};

// Two languages, two sizes and two schemes make eight rounds of five drawings: the top, the end,
// an opened group, the odd server's search and an empty search. With a folder set that is 40
// pictures.
TEST_F(ServerListViewTest, DrawsTheListAndAnOpenedGroupInEveryAppearanceWithoutAWarning)
{
    for (const Language language : {Language::english, Language::russian}) {
        const Localization localization(language);
        device.systemLocale = QLocale(language == Language::russian ? QLocale::Russian : QLocale::English);
        // The language and the device's locale have both changed, so the catalogue is loaded again
        // under them before anything is drawn.
        drive(catalogue.refresh());
        // The panel of the connection screen's overlay, in a small and a large window.
        for (const QSize size : {QSize(420, 580), QSize(520, 660)}) {
            show(size);
            ASSERT_EQ(model.content(), u"list"_s);
            for (const bool dark : {false, true}) {
                theme->setDark(dark);
                // The overlay's panel lies on the screen's background.
                view->setColor(theme->background());
                const QString suffix
                    = u"-%1-%2-%3"_s.arg(dark ? u"dark"_s : u"light"_s, languageCode(language)).arg(size.width());
                const QImage list = draw();
                EXPECT_FALSE(list.isNull());
                keep(list, u"servers"_s + suffix);
                auto* rows = view->rootObject()->findChild<QQuickItem*>(u"serverRows"_s);
                ASSERT_TRUE(rows);
                QMetaObject::invokeMethod(rows, "positionViewAtEnd");
                keep(draw(), u"servers-end"_s + suffix);
                QMetaObject::invokeMethod(rows, "positionViewAtBeginning");

                for (int row = 0; row < model.rows()->count(); ++row) {
                    // The comparison works as an exclusive or. At width 420 the right side is
                    // false, so a key starting with "lte:" is wanted; at 520 it is true, so one
                    // without that prefix is. Both sorts of group get drawn this way.
                    const ServerRow& candidate = model.rows()->at(row);
                    if (candidate.kind == ServerRow::Kind::group && candidate.servers.size() > 1
                        && candidate.key.startsWith(u"lte:"_s) != (size.width() > 450)) {
                        // Opening a group may change the rows, and candidate refers into them, so
                        // the loop ends here.
                        model.activate(row);
                        break;
                    }
                }
                // Catches the case where no row matched, in which the next picture would show the
                // plain list under the group's name.
                EXPECT_TRUE(model.isGroupOpen());
                keep(draw(), u"servers-group"_s + suffix);
                model.goBack();

                model.setSearchText(u"Санкт"_s);
                keep(draw(), u"servers-awkward"_s + suffix);
                model.setSearchText(u"zzzz"_s);
                keep(draw(), u"servers-nothing"_s + suffix);
                // The model is shared by all rounds, so the search is cleared for the next scheme
                // to start from the full list.
                model.setSearchText(QString());
            }
            view.reset();
            model.disappear();
        }
    }
    // Warnings add up over all rounds and are checked once, so a failure lists them together.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(ServerListViewTest, TheKeysSearchMovePickAndClose)
{
    const Localization english(Language::english);
    show(QSize(420, 580));
    // The search has the focus at first: typing filters.
    type("zzzz");
    EXPECT_EQ(model.searchText(), u"zzzz"_s);
    EXPECT_EQ(model.content(), u"nothingFound"_s);
    model.setSearchText(QString());

    // Down leaves the search field for the rows, and Return picks the row it arrives at.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    // The first row is the automatic Wi-Fi entry: picked, the list asks to be closed.
    EXPECT_EQ(dismissals, 1);
    // Asserted and not merely expected, since the next line dereferences it.
    ASSERT_TRUE(state.connectedServer());
    EXPECT_EQ(state.connectedServer()->id, u"auto-wifi"_s);

    // The keyboard was on the rows after Down, so the typed letter reaches the search only if
    // Ctrl+F brought the focus back.
    key(Qt::Key_F, Qt::ControlModifier);
    type("a");
    EXPECT_EQ(model.searchText(), u"a"_s);

    key(Qt::Key_Escape);
    // The search still holds "a" here, so one Escape has to close the list without first being
    // spent on clearing the text: the count goes from 1 to 2.
    EXPECT_EQ(dismissals, 2);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The fixtures create windows, which need a living application, so it is made here and
    // outlasts all the tests.
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
