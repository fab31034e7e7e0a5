// Drives a window as a person does: finds what is on screen by the name it gives assistive technology, clicks it
// and types. Every wait is bounded and lets the application run meanwhile.
#pragma once

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <functional>
#include <numeric>

namespace tavik::test {

class WindowDriver {
public:
    explicit WindowDriver(QQuickWindow& window)
        : m_window(window)
    {
    }

    // Runs the application until the condition holds or the time is up; whether it holds.
    static bool waitUntil(const std::function<bool()>& condition, int milliseconds = 20000)
    {
        const QDeadlineTimer deadline(milliseconds);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    // The visible item that assistive technology knows by this name, if one is on screen.
    QQuickItem* find(const QString& name) const
    {
        return find(m_window.contentItem(), [&](const QString& given) { return given == name; });
    }
    // The visible item whose name begins with these words, as a list row's name begins with its title.
    QQuickItem* findStartingWith(const QString& words) const
    {
        return find(m_window.contentItem(), [&](const QString& given) { return given.startsWith(words); });
    }

    QQuickItem* waitFor(const QString& name, int milliseconds = 20000) const
    {
        QQuickItem* found = nullptr;
        waitUntil([&] { return (found = find(name)) != nullptr; }, milliseconds);
        return found;
    }

    // Waits until what is on screen has stopped changing for half a second, as a person waits for a list to load.
    void settle(int milliseconds = 10000) const
    {
        QStringList last = namesOnScreen();
        QDeadlineTimer quiet(500);
        waitUntil(
            [&] {
                const QStringList now = namesOnScreen();
                if (now != last) {
                    last = now;
                    quiet.setRemainingTime(500);
                }
                return quiet.hasExpired();
            },
            milliseconds);
    }

    // Clicks the middle of the item of that name; false when there is none.
    bool click(const QString& name, int milliseconds = 20000) { return click(waitFor(name, milliseconds)); }

    bool click(QQuickItem* item)
    {
        if (!item)
            return false;
        scrollIntoView(item);
        // A person waits for what is coming up to have come up, and for what was going to have gone; the middle is
        // taken again each time, since an item that has just appeared may still be moving into its place.
        const auto middleOf = [item] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); };
        waitUntil([&] { return opacityOf(item) >= 0.99 && reaches(topmostAt(middleOf()), item); }, 5000);
        QTest::mouseClick(&m_window, Qt::LeftButton, Qt::NoModifier, middleOf().toPoint());
        return true;
    }

    // Clicks the field of that name and types into it.
    bool typeInto(const QString& name, const QString& text)
    {
        if (!click(name))
            return false;
        type(text);
        return true;
    }

    // Types into whatever has the keyboard, one key at a time; the texts of these tests are plain ASCII.
    void type(const QString& text)
    {
        for (const QChar character : text)
            QTest::keyClick(&m_window, character.toLatin1());
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&m_window, key, modifiers);
    }

    // The name of what has the keyboard: the focused item's own, or that of the nearest item around it that has one.
    QString focusedName() const
    {
        for (QQuickItem* item = m_window.activeFocusItem(); item; item = item->parentItem())
            if (const QString name = accessibleName(item); !name.isEmpty())
                return name;
        return {};
    }

    // Presses Tab (or Shift+Tab) until the keyboard is on the control of that name, as a person who cannot use a
    // mouse moves through the window; false when a whole round of the window passes without it.
    bool tabTo(const QString& name, bool backwards = false, int presses = 80)
    {
        return tabUntil([&](const QString& focused) { return focused == name; }, backwards, presses);
    }
    bool tabToStartingWith(const QString& words, bool backwards = false, int presses = 80)
    {
        return tabUntil([&](const QString& focused) { return focused.startsWith(words); }, backwards, presses);
    }

    // Every accessible name on screen, for a failure's message.
    // A press at the point, moved by the distance in steps as a hand moves it, and let go.
    void drag(QPointF from, QPointF by)
    {
        QTest::mousePress(&m_window, Qt::LeftButton, Qt::NoModifier, from.toPoint());
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(&m_window, (from + by * step / 10.0).toPoint());
        QTest::mouseRelease(&m_window, Qt::LeftButton, Qt::NoModifier, (from + by).toPoint());
    }

    QStringList namesOnScreen() const
    {
        QStringList names;
        collect(m_window.contentItem(), names);
        return names;
    }

private:
    bool tabUntil(const std::function<bool(const QString&)>& reached, bool backwards, int presses)
    {
        for (int press = 0; press < presses; ++press) {
            if (reached(focusedName()))
                return true;
            QTest::keyClick(
                &m_window, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            QCoreApplication::processEvents();
        }
        return reached(focusedName());
    }

    // What lies below the fold is scrolled to first, as a person scrolls to it: each scrolling area around the item
    // moves just far enough to show it whole, or its top when it is taller.
    static void scrollIntoView(QQuickItem* item)
    {
        for (QQuickItem* area = item->parentItem(); area; area = area->parentItem()) {
            if (!area->inherits("QQuickFlickable"))
                continue;
            const double contentY = area->property("contentY").toDouble();
            const double contentHeight = area->property("contentHeight").toDouble();
            const QRectF rect = item->mapRectToItem(area, QRectF(0, 0, item->width(), item->height()));
            double target = contentY;
            if (rect.bottom() > area->height())
                target = contentY + rect.bottom() - area->height();
            if (rect.top() + (target - contentY) < 0 || rect.height() > area->height())
                target = contentY + rect.top();
            // The content begins at its origin, which a list moves as it measures the rows that it makes, and the
            // margins extend it: a place outside those bounds would throw the list far from what it shows.
            const double top = area->property("originY").toDouble() - area->property("topMargin").toDouble();
            const double bottom = top + area->property("topMargin").toDouble() + contentHeight
                + area->property("bottomMargin").toDouble() - area->height();
            target = std::clamp(target, top, std::max(top, bottom));
            if (target != contentY)
                area->setProperty("contentY", target);
        }
        QCoreApplication::processEvents();
    }

    // An item that assistive technology is told to pass over has no name for it.
    static QString accessibleName(QQuickItem* item)
    {
        const QQmlProperty ignored(item, QStringLiteral("Accessible.ignored"), qmlContext(item));
        if (ignored.isValid() && ignored.read().toBool())
            return {};
        const QQmlProperty property(item, QStringLiteral("Accessible.name"), qmlContext(item));
        return property.isValid() ? property.read().toString() : QString();
    }

    // The item that a press at the point reaches first: the last drawn of those that take presses there.
    QQuickItem* topmostAt(QPointF point) const
    {
        QQuickItem* topmost = nullptr;
        const std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            if (!item->isVisible() || item->opacity() <= 0)
                return;
            if (item->isEnabled() && item->contains(item->mapFromScene(point))
                && (item->acceptedMouseButtons() != Qt::NoButton || item->acceptTouchEvents()))
                topmost = item;
            // Drawn in the order of their z, and of their place among equals.
            const QList<QQuickItem*> children = item->childItems();
            QList<qsizetype> order(children.size());
            std::iota(order.begin(), order.end(), 0);
            std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
                return children[a]->z() != children[b]->z() ? children[a]->z() < children[b]->z() : a < b;
            });
            for (const qsizetype index : order)
                visit(children[index]);
        };
        visit(m_window.contentItem());
        return topmost;
    }

    // A press on the first reaches the second: it is the item itself or lies inside it.
    static bool reaches(QQuickItem* first, QQuickItem* item)
    {
        for (QQuickItem* step = first; step; step = step->parentItem())
            if (step == item)
                return true;
        return false;
    }

    static double opacityOf(QQuickItem* item)
    {
        double opacity = 1;
        for (QQuickItem* step = item; step; step = step->parentItem())
            opacity *= step->opacity();
        return opacity;
    }

    static bool shown(QQuickItem* item)
    {
        for (QQuickItem* step = item; step; step = step->parentItem())
            if (!step->isVisible() || step->opacity() <= 0)
                return false;
        return item->width() > 0 && item->height() > 0 && item->isEnabled();
    }

    static QQuickItem* find(QQuickItem* item, const std::function<bool(const QString&)>& matches)
    {
        if (!item || !item->isVisible())
            return nullptr;
        // The latest drawn first: an alert above the screen wins over what it covers, also where it is drawn above
        // by its z, as the window's sheets and alerts are.
        const QList<QQuickItem*> children = item->childItems();
        QList<qsizetype> order(children.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return children[a]->z() != children[b]->z() ? children[a]->z() > children[b]->z() : a > b;
        });
        for (const qsizetype index : order)
            if (QQuickItem* found = find(children[index], matches))
                return found;
        const QString name = accessibleName(item);
        return !name.isEmpty() && matches(name) && shown(item) ? item : nullptr;
    }

    static void collect(QQuickItem* item, QStringList& names)
    {
        if (!item || !item->isVisible())
            return;
        if (const QString name = accessibleName(item); !name.isEmpty() && shown(item))
            names.append(name);
        for (QQuickItem* child : item->childItems())
            collect(child, names);
    }

    QQuickWindow& m_window;
};

} // namespace tavik::test
