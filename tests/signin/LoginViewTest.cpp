// The sign-in screen's view over its model: it loads and draws every state without a QML warning, and the form works
// from the keyboard alone.
#include "LoginFixture.h"
#include "base/Localization.h"
#include "design/DesignModule.h"
#include "design/Theme.h"
#include "screens/signin/GlobeView.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

QStringList* capturedWarnings = nullptr;

void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && capturedWarnings)
        capturedWarnings->append(message);
}

class LoginScreen : public testing::Test, protected LoginSurroundings {
protected:
    void SetUp() override
    {
        capturedWarnings = &warnings;
        previousHandler = qInstallMessageHandler(captureWarnings);
        view = std::make_unique<QQuickView>();
        design::installDesign(*view->engine());
        view->setInitialProperties({{u"model"_s, QVariant::fromValue(&model)}});
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(780, 640);
        view->setSource(QUrl(u"qrc:/qt/qml/Tavik/Screens/SignIn/LoginView.qml"_s));
        ASSERT_TRUE(view->rootObject()) << warnings.join(u'\n').toStdString();
        view->show();
        view->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        draw();
    }

    void TearDown() override
    {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        qInstallMessageHandler(previousHandler);
        capturedWarnings = nullptr;
    }

    // Types the text into the window, one key at a time.
    void type(const char* text)
    {
        for (const char* key = text; *key; ++key)
            QTest::keyClick(view.get(), *key);
    }

    QImage draw()
    {
        for (int frame = 0; frame < 2; ++frame) {
            view->grabWindow();
            QCoreApplication::processEvents();
        }
        return view->grabWindow();
    }

    std::unique_ptr<QQuickView> view;
    QStringList warnings;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(LoginScreen, DrawsEveryStateWithoutAWarning)
{
    // Sign-in with its error, registration with a rated password, both alerts, and the verification step.
    EXPECT_FALSE(draw().isNull());
    model.submitEmailForm();
    EXPECT_FALSE(draw().isNull());
    model.toggleRegistrationMode();
    model.setPassword(u"Abcdefgh1"_s);
    EXPECT_FALSE(draw().isNull());
    model.openResetPrompt();
    EXPECT_FALSE(draw().isNull());
    model.cancelResetPrompt();
    ASSERT_TRUE(registerNewAccount(u"shown@tavik.test"_s));
    model.setVerificationCode(u" "_s);
    model.confirmVerificationCode();
    model.resendVerificationCode();
    ASSERT_TRUE(settle([this] { return !model.isResendingVerificationCode(); }));
    EXPECT_FALSE(draw().isNull());
    model.leaveVerification();
    model.openResetPrompt();
    model.sendResetRequest();
    ASSERT_TRUE(settle([this] { return model.showingStatusAlert(); }));
    EXPECT_FALSE(draw().isNull());

    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(LoginScreen, TypesTabsAndSubmitsFromTheKeyboard)
{
    type("me@tavik.test");
    QTest::keyClick(view.get(), Qt::Key_Tab);
    type("short");
    QTest::keyClick(view.get(), Qt::Key_Return);

    EXPECT_EQ(model.email(), u"me@tavik.test"_s);
    EXPECT_EQ(model.password(), u"short"_s);
    EXPECT_EQ(model.errorMessage(), localized("login.password_min"));

    // The reset prompt: Escape closes it unsent; Enter in its field sends.
    model.openResetPrompt();
    draw();
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(model.showingResetAlert());
    model.openResetPrompt();
    draw();
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_FALSE(model.showingResetAlert());
    ASSERT_TRUE(settle([this] { return model.showingStatusAlert(); }));
    draw();
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(model.showingStatusAlert());

    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

} // namespace

TEST_F(LoginScreen, TheGlobeDrawsOnlyWhileItsWindowShowsItAndMotionIsAllowed)
{
    auto* globe = view->rootObject()->findChild<GlobeView*>();
    ASSERT_TRUE(globe);
    auto* theme = view->engine()->singletonInstance<design::Theme*>(qmlTypeId("Tavik.Design", 1, 0, "Theme"));
    ASSERT_TRUE(theme);
    // The pictures it asks for while the window draws, as the display would, a turn every 20 ms.
    const auto requestedOver = [&](int turns) {
        const int before = globe->framesRequested();
        for (int turn = 0; turn < turns; ++turn) {
            QTest::qWait(20);
            if (view->isVisible())
                view->grabWindow();
        }
        return globe->framesRequested() - before;
    };
    const int painted = globe->framesPainted();
    EXPECT_GT(requestedOver(5), 2) << "it turns while shown";
    EXPECT_GT(globe->framesPainted(), painted);

    // Reduced motion: one still picture, then nothing however often the window is drawn.
    theme->setReduceMotion(true);
    requestedOver(1);
    EXPECT_EQ(requestedOver(5), 0);
    const double stillAt = globe->time();
    QTest::qWait(50);
    EXPECT_EQ(globe->time(), stillAt);

    // Nothing either while the screen is not shown in a window that goes on drawing, as after a sign-in.
    theme->setReduceMotion(false);
    EXPECT_GT(requestedOver(5), 2);
    view->rootObject()->setVisible(false);
    requestedOver(1);
    EXPECT_EQ(requestedOver(5), 0);

    // Nor while the window is hidden: no timer of its own goes on asking.
    view->rootObject()->setVisible(true);
    EXPECT_GT(requestedOver(5), 2);
    view->hide();
    QCoreApplication::processEvents();
    const int hiddenAt = globe->framesRequested();
    QTest::qWait(200);
    EXPECT_EQ(globe->framesRequested(), hiddenAt) << "a hidden window asks for no frames";
}

TEST_F(LoginScreen, TheGlobeShowsUnderTheSoftwareRenderer)
{
    auto* globe = view->rootObject()->findChild<GlobeView*>();
    ASSERT_TRUE(globe);
    ASSERT_EQ(view->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    const QImage withGlobe = view->grabWindow();
    globe->setVisible(false);
    const QImage without = view->grabWindow();
    ASSERT_EQ(withGlobe.size(), without.size());
    // Its lines and nodes are faint, but there are many of them.
    qsizetype changed = 0;
    for (int y = 0; y < without.height(); ++y)
        for (int x = 0; x < without.width(); ++x)
            changed += withGlobe.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
    EXPECT_GT(changed, 1000);
}
