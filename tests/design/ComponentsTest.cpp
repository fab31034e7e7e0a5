#include "design/DesignModule.h"
#include "design/Theme.h"
#include "support/AccessibleTree.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace tavik::design {
namespace {

using namespace Qt::StringLiterals;

// Warnings of every kind that pass through Qt's logging while a test runs.
QStringList* capturedWarnings = nullptr;

void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && capturedWarnings)
        capturedWarnings->append(message);
}

class Components : public testing::Test {
protected:
    void SetUp() override
    {
        capturedWarnings = &m_warnings;
        m_previousHandler = qInstallMessageHandler(captureWarnings);
        view = std::make_unique<QQuickView>();
        installDesign(*view->engine());
        view->setSource(QUrl(u"qrc:/tests/design/Components.qml"_s));
        view->show();
        // Positioners and layouts settle in the polish that comes before a frame.
        view->grabWindow();
        ASSERT_TRUE(view->rootObject()) << m_warnings.join(u'\n').toStdString();
        theme = view->engine()->singletonInstance<Theme*>(qmlTypeId("Tavik.Design", 1, 0, "Theme"));
        ASSERT_TRUE(theme);
    }

    void TearDown() override
    {
        view.reset();
        // What the scene graph and the image loader let go of is deleted later, on the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        qInstallMessageHandler(m_previousHandler);
        capturedWarnings = nullptr;
    }

    QQuickItem* item(const char* name) const { return view->rootObject()->findChild<QQuickItem*>(QLatin1String(name)); }

    QStringList warnings() const { return m_warnings; }

    std::unique_ptr<QQuickView> view;
    Theme* theme = nullptr;

private:
    QStringList m_warnings;
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(Components, DrawInEveryAppearanceWithoutAWarning)
{
    for (const bool dark : {false, true})
        for (const bool stronger : {false, true}) {
            theme->setDark(dark);
            theme->setHighContrast(stronger);
            theme->setReduceTransparency(stronger);
            theme->setReduceMotion(stronger);
            const QImage frame = view->grabWindow();
            EXPECT_FALSE(frame.isNull());
            EXPECT_EQ(frame.pixelColor(2, frame.height() - 2).rgb(), theme->background().rgb()) << dark;
        }
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(Components, ACapsuleButtonHugsItsLabelOrFillsTheWidth)
{
    QQuickItem* hugging = item("primary");
    QQuickItem* full = item("primaryFull");
    ASSERT_TRUE(hugging && full);
    const auto* label = hugging->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(label);
    EXPECT_NEAR(hugging->width(), label->implicitWidth() + 48, 1);
    EXPECT_GE(hugging->height(), 52);
    EXPECT_DOUBLE_EQ(full->width(), view->rootObject()->width() - 32);
}

TEST_F(Components, AnEmptyHeaderOrFooterTakesNoRoom)
{
    QQuickItem* bare = item("bareSection");
    QQuickItem* full = item("section");
    ASSERT_TRUE(bare && full);
    const auto rows = bare->childItems();
    double visibleHeight = 0;
    int visibleChildren = 0;
    for (QQuickItem* child : rows)
        if (child->isVisible()) {
            visibleHeight += child->height();
            ++visibleChildren;
        }
    EXPECT_EQ(visibleChildren, 1);
    EXPECT_DOUBLE_EQ(bare->height(), visibleHeight);
    EXPECT_GT(full->height(), bare->height());
}

TEST_F(Components, RevealingAPasswordShowsTheSameText)
{
    QQuickItem* field = item("password");
    ASSERT_TRUE(field);
    QQuickItem* textInput = nullptr;
    for (QQuickItem* child : field->findChildren<QQuickItem*>())
        if (QByteArray(child->metaObject()->className()).startsWith("QQuickTextInput"))
            textInput = child;
    ASSERT_TRUE(textInput);
    EXPECT_EQ(textInput->property("echoMode").toInt(), 2);
    field->setProperty("isRevealed", true);
    EXPECT_EQ(textInput->property("echoMode").toInt(), 0);
    EXPECT_EQ(textInput->property("text").toString(), u"secret"_s);
    EXPECT_EQ(field->property("text").toString(), u"secret"_s);
}

// Every kind of button acts on Space, Return, Enter and the accessibility bus's Press, once each time.
TEST_F(Components, EveryButtonActsOnTheKeyboardAndOnPress)
{
    for (const char* name : {"primary", "secondary", "glass", "rowButton"}) {
        QQuickItem* button = item(name);
        ASSERT_TRUE(button) << name;
        QSignalSpy clicks(button, SIGNAL(clicked()));
        button->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasActiveFocus()) << name;
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(view.get(), key);
        EXPECT_EQ(clicks.count(), 3) << name;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(accessible && accessible->actionInterface()) << name;
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(clicks.count(), 4) << name;
    }
}

// A password field names itself and gives out no text; the button that shows it is visited on the way and does not
// keep the keyboard from the field afterwards.
TEST_F(Components, APasswordFieldKeepsItsTextAndItsKeyboard)
{
    QQuickItem* field = item("password");
    QQuickItem* email = item("email");
    ASSERT_TRUE(field && email);
    QQuickItem* input = nullptr;
    for (QQuickItem* child : field->findChildren<QQuickItem*>())
        if (QByteArray(child->metaObject()->className()).startsWith("QQuickTextInput"))
            input = child;
    ASSERT_TRUE(input);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(input);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"Password"_s);
    EXPECT_TRUE(accessible->state().passwordEdit);
    test::AccessibleTree tree({u"secret"_s});
    EXPECT_TRUE(tree.findings(*view).filter(u"password"_s).isEmpty()) << tree.findings(*view).join(u'\n').toStdString();

    // Into the field, on to its button, and out; back into the field from the address, by Tab and by a form's
    // Return, the keyboard reaches the input each time.
    email->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_TRUE(input->hasActiveFocus());
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_TRUE(!input->hasActiveFocus() && field->isAncestorOf(view->activeFocusItem()));
    QTest::keyClick(view.get(), Qt::Key_Tab);
    email->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_TRUE(input->hasActiveFocus());
    email->forceActiveFocus(Qt::TabFocusReason);
    field->forceActiveFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(input->hasActiveFocus());
    // And back: from the button to the input, and from the input to the address.
    QTest::keyClick(view.get(), Qt::Key_Tab);
    ASSERT_TRUE(!input->hasActiveFocus() && field->isAncestorOf(view->activeFocusItem()));
    QTest::keyClick(view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(input->hasActiveFocus());
    QTest::keyClick(view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(email->isAncestorOf(view->activeFocusItem()));
}

TEST_F(Components, PremiumBadgesStayPremiumWhateverTheirTone)
{
    QQuickItem* badge = item("premiumBadge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->property("color").value<QColor>(), theme->fill());
    EXPECT_EQ(badge->property("shownText").toString(), u"PREMIUM"_s);
}

TEST_F(Components, FiguresKeepTheirWidthWhateverTheirDigits)
{
    QQuickItem* narrow = item("narrowFigure");
    QQuickItem* wide = item("wideFigure");
    ASSERT_TRUE(narrow && wide);
    // The face's own digits differ in width, so plain texts of the same figures do not line up.
    EXPECT_LT(item("narrowPlain")->implicitWidth() + 4, item("widePlain")->implicitWidth());
    EXPECT_GT(narrow->implicitWidth(), 0);
    EXPECT_DOUBLE_EQ(narrow->implicitWidth(), wide->implicitWidth());
    EXPECT_EQ(narrow->property("text").toString(), u"11:11 · 1.1 MB"_s);
}

TEST_F(Components, AGlowThatGoesFadesInItsOwnColour)
{
    QQuickItem* background = item("background");
    ASSERT_TRUE(background);
    QQuickItem* glow = nullptr;
    for (QQuickItem* layer : background->childItems())
        if (layer->inherits("tavik::design::RadialGlow") && layer->property("startRadius").toDouble() == 40)
            glow = layer;
    ASSERT_TRUE(glow);
    const QColor positive = theme->positive();
    const auto hue = [](const QColor& color) { return std::tuple {color.red(), color.green(), color.blue()}; };
    EXPECT_EQ(hue(glow->property("color").value<QColor>()), hue(positive));

    // The tunnel goes down: the glow fades out, and all the way it is the colour it was, never black.
    background->setProperty("glow", QColor(Qt::transparent));
    QTest::qWait(50);
    EXPECT_GT(glow->opacity(), 0);
    EXPECT_EQ(hue(glow->property("color").value<QColor>()), hue(positive));
    EXPECT_TRUE(QTest::qWaitFor([&] { return glow->opacity() == 0; }, 5000));
    EXPECT_EQ(hue(glow->property("color").value<QColor>()), hue(positive));

    // A glow of another colour shows in that one.
    background->setProperty("glow", QColor(Qt::red));
    EXPECT_EQ(hue(glow->property("color").value<QColor>()), hue(QColor(Qt::red)));
}

} // namespace
} // namespace tavik::design
