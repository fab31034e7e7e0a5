// What a keyboard user sees of the keyboard: which control has it, whether a ring shows around that control, and
// whether a sheet or an alert holds it while it is up.
#pragma once

#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>

namespace tavik::test {

class KeyboardFocus {
public:
    explicit KeyboardFocus(QQuickWindow& window)
        : m_window(window)
    {
    }

    QQuickItem* focused() const { return m_window.activeFocusItem(); }

    // Moves the keyboard on by Tab (or back by Shift+Tab) and lets the window draw the result.
    QQuickItem* tab(bool forward = true)
    {
        QTest::keyClick(&m_window, forward ? Qt::Key_Tab : Qt::Key_Backtab);
        QCoreApplication::processEvents();
        return focused();
    }

    // Whether a ring shows around the control: the control itself, or the control it belongs to (a field's input
    // belongs to its field, a list to its rows), draws a visible focus ring over the same place on screen.
    bool showsRing(QQuickItem* control) const
    {
        if (!control)
            return false;
        const QRectF place = sceneRect(control);
        QQuickItem* owner = control;
        for (int level = 0; owner && level < 6; ++level, owner = owner->parentItem())
            if (findRing(owner, place))
                return true;
        return false;
    }

    // A name for a failure's message: what assistive technology calls the control, or its type.
    static QString describe(QQuickItem* item)
    {
        if (!item)
            return QStringLiteral("(nothing)");
        for (QQuickItem* step = item; step; step = step->parentItem()) {
            const QQmlProperty name(step, QStringLiteral("Accessible.name"), qmlContext(step));
            if (name.isValid() && !name.read().toString().isEmpty())
                return name.read().toString() + QStringLiteral(" (")
                    + QString::fromLatin1(item->metaObject()->className()) + u')';
        }
        return QString::fromLatin1(item->metaObject()->className());
    }

    // The sheet or alert that the item lies in (its panel in the window's layer of popups), if any.
    static QQuickItem* modalOf(QQuickItem* item)
    {
        for (QQuickItem* step = item; step; step = step->parentItem())
            if (step->inherits("QQuickPopupItem"))
                return step;
        return nullptr;
    }
    static bool inModal(QQuickItem* item) { return modalOf(item) != nullptr; }

    static bool shownOnScreen(QQuickItem* item)
    {
        for (QQuickItem* step = item; step; step = step->parentItem())
            if (!step->isVisible() || step->opacity() <= 0)
                return false;
        return item->width() > 0 && item->height() > 0;
    }

private:
    static QRectF sceneRect(QQuickItem* item)
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    static bool findRing(QQuickItem* item, const QRectF& place)
    {
        if (!item->isVisible())
            return false;
        if (item->objectName() == QStringLiteral("focusRing") && shownOnScreen(item)
            && sceneRect(item).intersects(place))
            return true;
        for (QQuickItem* child : item->childItems())
            if (findRing(child, place))
                return true;
        return false;
    }

    QQuickWindow& m_window;
};

} // namespace tavik::test
